// A database's access control list as the admin tool shows it.
#ifndef XRQ_TOOLS_ACL_VIEW_H
#define XRQ_TOOLS_ACL_VIEW_H

#include <string>
#include <vector>

#include "notesapi/global.h"
#include "tools/output.h"
#include "tools/scoped.h"

namespace admin {

struct AclEntryView {
  std::string name;
  WORD level;
  WORD flags;
  std::vector<std::string> roles;
};

struct AclView {
  std::vector<AclEntryView> entries;  // -Default- first
  std::vector<std::string> roles;     // every role the ACL defines
};

AclView ReadAcl(const OpenDb& db);
std::string AclLevelName(WORD level);
std::vector<std::string> AclFlagNames(WORD flags);
Json AclEntryJson(const AclEntryView& e);

}  // namespace admin

#endif
