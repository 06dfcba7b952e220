// Hierarchical names as @Name sees them: "CN=Jane Doe/OU=Sales/O=Acme" is
// the canonical form of "Jane Doe/Sales/Acme". The forms follow the
// directory's rules (platform/directory/dn.h), so a view keyed with @Name
// finds what a directory lookup asks for.
#ifndef XRQ_PLATFORM_FORMULA_NAMES_H
#define XRQ_PLATFORM_FORMULA_NAMES_H

#include <string>

namespace xrq::formula {

std::string NameCanonicalize(const std::string& name);
std::string NameAbbreviate(const std::string& name);
// The common name: "Jane Doe" of either form; a flat name as it is.
std::string NameCommon(const std::string& name);
// The organisation: "Acme" of either form; "" for a flat name.
std::string NameOrganization(const std::string& name);

}  // namespace xrq::formula

#endif
