// Hierarchical names as @Name sees them: "CN=Jane Doe/OU=Sales/O=Acme" is
// the canonical form of "Jane Doe/Sales/Acme". A flat name ("Jane Doe",
// "jane@acme.example") is the same in every form.
#ifndef XRQ_PLATFORM_FORMULA_NAMES_H
#define XRQ_PLATFORM_FORMULA_NAMES_H

#include <string>

namespace xrq::formula {

std::string NameCanonicalize(const std::string& name);
std::string NameAbbreviate(const std::string& name);
// The common name: "Jane Doe" of either form.
std::string NameCommon(const std::string& name);
// The organisation: "Acme" of either form; "" for a flat name.
std::string NameOrganization(const std::string& name);

}  // namespace xrq::formula

#endif
