// group add / members: Group documents of the primary directory.
#include <cstdio>

#include "notesapi/status.h"
#include "platform/directory/directory_admin.h"
#include "tools/admin.h"
#include "tools/output.h"

namespace admin {

int CmdGroupAdd(Context& ctx) {
  // The first positional word is the group name and every later word is a member to add; words[0]
  // depends on Positionals returning at least the one word it is asked for.
  std::vector<std::string> words = ctx.args.Positionals(1, 1000);
  std::string name = words[0];
  std::vector<std::string> members(words.begin() + 1, words.end());
  bool created = false;
  // AddGroup reports through created whether the group was new, which picks "created" or "updated"
  // below; the two specific codes are mapped to messages before Check handles any other failure.
  STATUS s = xrq::AddGroup(name, members, &created);
  if (ERR(s) == ERR_TOO_MANY) throw Failure("the group \"" + name + "\" is listed more than once");
  if (ERR(s) == ERR_INVALID_ARG) throw Failure("not a usable group or member name");
  Check(s, "cannot write the group \"" + name + "\"");
  std::vector<std::string> now;
  // The group is read back so the printed count is what the directory holds after the write, not
  // the number of members given on the command line.
  Check(xrq::GroupMembers(name, &now), "cannot read the group \"" + name + "\" back");
  printf("%s group %s: %zu member%s\n", created ? "created" : "updated", name.c_str(), now.size(),
         now.size() == 1 ? "" : "s");
  return 0;
}

int CmdGroupMembers(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  std::string name = ctx.args.Positionals(1, 1)[0];
  std::vector<std::string> members;
  // ERR_NOT_FOUND and ERR_TOO_MANY are tested before Check so that a missing or duplicated group
  // gets its own message instead of the generic one.
  STATUS s = xrq::GroupMembers(name, &members);
  if (ERR(s) == ERR_NOT_FOUND) throw Failure("no group \"" + name + "\" in the directory");
  if (ERR(s) == ERR_TOO_MANY) throw Failure("the group \"" + name + "\" is listed more than once");
  Check(s, "cannot read the group \"" + name + "\"");
  if (json) {
    PrintJson(Json(members));
    return 0;
  }
  for (const std::string& m : members) printf("%s\n", m.c_str());
  return 0;
}

}  // namespace admin
