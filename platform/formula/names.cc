/*
 * Derives the @Name forms of a hierarchical name by passing it to the directory's CanonicalName
 * and AbbreviatedName, then picking out the '/'-separated components it needs.
 */
#include "platform/formula/names.h"

#include "platform/directory/dn.h"
#include "util/fwtext.h"

namespace xrq::formula {

std::string NameCanonicalize(const std::string& name) { return CanonicalName(name); }

std::string NameAbbreviate(const std::string& name) { return AbbreviatedName(name); }

std::string NameCommon(const std::string& name) {
  std::string abbreviated = AbbreviatedName(name);
  // For a flat name find returns npos, and substr(0, npos) keeps the whole text; "Jane
  // Doe/Sales/Acme" gives "Jane Doe".
  return abbreviated.substr(0, abbreviated.find('/'));
}

std::string NameOrganization(const std::string& name) {
  std::string canonical = CanonicalName(name);
  size_t start = 0;
  while (start < canonical.size()) {
    size_t end = canonical.find('/', start);
    if (end == std::string::npos) end = canonical.size();
    // The first component whose first two bytes match "O=" under fw_ncasecmp wins, so "CN=Jane
    // Doe/OU=Sales/O=Acme" yields "Acme".
    if (end - start >= 2 && fw_ncasecmp(canonical.c_str() + start, "O=", 2) == 0)
      return canonical.substr(start + 2, end - start - 2);
    start = end + 1;
  }
  return "";
}

}  // namespace xrq::formula
