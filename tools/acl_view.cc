/*
 * Reads a database's access control list into an AclView and turns levels, flags and roles into
 * readable names. ReadAcl first collects the role names the ACL defines, stored by privilege
 * index. It then enumerates the entries through the AddEntry callback. The callback receives a
 * Walk holding the view and those names, so each set privilege bit of an entry becomes a role
 * name. AclLevelName, AclFlagNames and AclEntryJson only format an entry already read.
 */
#include "tools/acl_view.h"

#include "notesapi/nsfdb.h"

namespace admin {
namespace {

// ReadAcl sizes roleNames to ACL_PRIVCOUNT before the walk, so AddEntry can index it by any
// privilege number.
struct Walk {
  AclView* view;
  std::vector<std::string> roleNames;  // by privilege index, "" when unused
};

STATUS AddEntry(void* ctx, const char* name, WORD level, const ACL_PRIVILEGES* roles, WORD flags) {
  auto* w = static_cast<Walk*>(ctx);
  AclEntryView e{name != nullptr ? name : "", level, flags, {}};
  // A null roles pointer gives an entry with no roles; a set bit with no defined name shows as
  // "role <i>", e.g. "role 5".
  for (WORD i = 0; roles != nullptr && i < ACL_PRIVCOUNT; i++) {
    if (!ACLIsPrivSet(roles, i)) continue;
    e.roles.push_back(w->roleNames[i].empty() ? "role " + std::to_string(i) : w->roleNames[i]);
  }
  w->view->entries.push_back(std::move(e));
  return NOERROR;
}

}  // namespace

AclView ReadAcl(const OpenDb& db) {
  OwnedMemory acl;
  Check(NSFDbReadACL(db.get(), acl.out()), "cannot read the ACL of " + db.path());
  AclView view;
  Walk walk{&view, std::vector<std::string>(ACL_PRIVCOUNT)};
  for (WORD i = 0; i < ACL_PRIVCOUNT; i++) {
    char name[128] = "";
    if (ACLGetPrivName(acl.get(), i, name, sizeof name) == NOERROR && name[0] != '\0') {
      walk.roleNames[i] = name;
      view.roles.push_back(name);
    }
  }
  Check(ACLEnumEntries(acl.get(), AddEntry, &walk), "cannot read the ACL of " + db.path());
  return view;
}

std::string AclLevelName(WORD level) {
  static const char* const kNames[] = {"No Access", "Depositor", "Reader",  "Author",
                                       "Editor",    "Designer",  "Manager"};
  // A level past the table, e.g. 7, prints as "level 7" instead of indexing out of range.
  return level < sizeof kNames / sizeof kNames[0] ? kNames[level] : "level " + std::to_string(level);
}

std::vector<std::string> AclFlagNames(WORD flags) {
  static const struct {
    WORD flag;
    const char* name;
  } kNames[] = {
      {ACL_FLAG_PERSON, "person"},
      {ACL_FLAG_GROUP, "group"},
      {ACL_FLAG_SERVER, "server"},
      {ACL_FLAG_ADMIN_SERVER, "admin server"},
      {ACL_FLAG_NODELETE, "no delete"},
      {ACL_FLAG_AUTHOR_NOCREATE, "no create"},
      {ACL_FLAG_CREATE_PRAGENT, "personal agents"},
      {ACL_FLAG_PUBLICREADER, "public reader"},
  };
  std::vector<std::string> out;
  for (const auto& n : kNames) {
    if (flags & n.flag) out.push_back(n.name);
  }
  return out;
}

Json AclEntryJson(const AclEntryView& e) {
  return Json{{"name", e.name},   {"level", e.level}, {"levelName", AclLevelName(e.level)},
              {"flags", e.flags}, {"flagNames", AclFlagNames(e.flags)}, {"roles", e.roles}};
}

}  // namespace admin
