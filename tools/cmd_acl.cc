// xrq-admin acl DB
#include "tools/acl_view.h"
#include "tools/admin.h"
#include "tools/output.h"

namespace admin {

// The flag is taken before Positionals, which rejects leftover options. JSON output gives the
// path, every entry with level and flag names, and the ACL's roles. Text output prints one row per
// entry, plus a roles line only when the ACL defines roles.
int CmdAcl(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  std::string path = ctx.args.Positionals(1, 1)[0];
  OpenDb db(path);
  AclView acl = ReadAcl(db);
  if (json) {
    Json entries = Json::array();
    for (const AclEntryView& e : acl.entries) entries.push_back(AclEntryJson(e));
    PrintJson(Json{{"database", path}, {"entries", entries}, {"roles", acl.roles}});
    return 0;
  }
  TextTable table({"NAME", "LEVEL", "FLAGS", "ROLES"});
  for (const AclEntryView& e : acl.entries) {
    table.Row({e.name, AclLevelName(e.level), Join(AclFlagNames(e.flags), ","), Join(e.roles, " ")});
  }
  table.Print();
  if (!acl.roles.empty()) printf("\nroles: %s\n", Join(acl.roles, " ").c_str());
  return 0;
}

}  // namespace admin
