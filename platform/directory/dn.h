// Distinguished names: "Jane Doe/Sales/Acme" and "CN=Jane Doe/OU=Sales/O=Acme".
#ifndef XRQ_PLATFORM_DIRECTORY_DN_H
#define XRQ_PLATFORM_DIRECTORY_DN_H

#include <string>

namespace xrq {

// The canonical form. A name that already carries keys ("CN=", "OU=", "O=",
// "C=", any case) and a name of one part ("LocalDomainServers") are
// returned as they are. Otherwise the first part is the common name, the
// last the organisation (or, with three parts or more and two letters, the
// country, with the organisation before it) and those between are units.
std::string CanonicalName(const std::string& name);
// The parts without their keys; a name without keys is returned as it is.
std::string AbbreviatedName(const std::string& name);

}  // namespace xrq

#endif
