// The command table of xrq-admin.
//
// Adding a command:
//   1. Write `int CmdSomething(admin::Context& ctx)` in a file of its own,
//      tools/cmd_<topic>.cc. Read options with ctx.args.Flag / Option, then
//      ctx.args.Positionals(min, max); print with tools/output.h (offer
//      --json for anything that shows data); throw admin::Failure on a
//      runtime failure (admin::Check does it for a STATUS) and
//      admin::UsageError on bad arguments. Return the exit status.
//   2. Declare it below and add one row to kCommands: the command words,
//      the usage after them, a one-line summary and what it needs set up.
// main.cc matches the longest row whose words begin the command line, so
// "user add" and "user list" are separate rows.
#include "tools/admin.h"

namespace admin {

int CmdInit(Context& ctx);
int CmdDbList(Context& ctx);
int CmdDbShow(Context& ctx);
int CmdNotes(Context& ctx);
int CmdNote(Context& ctx);
int CmdAcl(Context& ctx);
int CmdAttachment(Context& ctx);
int CmdMailList(Context& ctx);
int CmdStatus(Context& ctx);
int CmdUserAdd(Context& ctx);
int CmdUserPasswd(Context& ctx);
int CmdUserCheck(Context& ctx);
int CmdUserList(Context& ctx);
int CmdGroupAdd(Context& ctx);
int CmdGroupMembers(Context& ctx);
int CmdView(Context& ctx);
int CmdConfigShow(Context& ctx);
int CmdConfigSet(Context& ctx);
int CmdConfigUnset(Context& ctx);

const Command kCommands[] = {
    {"init", "--server NAME [--build N]", "set up the data directory (completes what is missing)", Needs::kNothing,
     CmdInit},
    {"db list", "[--json]", "every database and template with its title", Needs::kRuntime, CmdDbList},
    {"db show", "DB [--json]", "information, build, note counts and ACL summary", Needs::kRuntime, CmdDbShow},
    {"notes", "DB [--form FORM] [--json]", "the notes of a database", Needs::kRuntime, CmdNotes},
    {"note", "DB NOTEID [--json]", "every item of one note", Needs::kRuntime, CmdNote},
    {"acl", "DB [--json]", "the access control list of a database", Needs::kRuntime, CmdAcl},
    {"attachment", "DB NOTEID NAME --out FILE", "write an attached file out", Needs::kRuntime, CmdAttachment},
    {"mail list", "[--json]", "the memos waiting in mail.box", Needs::kRuntime, CmdMailList},
    {"status", "[--json]", "the status lines of the running server", Needs::kDataDir, CmdStatus},
    {"user add", "FULLNAME [--short S] [--email E] --password-stdin", "add a person (password read from stdin)",
     Needs::kRuntime, CmdUserAdd},
    {"user passwd", "NAME --password-stdin", "set a person's internet password (read from stdin)", Needs::kRuntime,
     CmdUserPasswd},
    {"user check", "NAME --password-stdin", "test a password the way a login does (exit 1: no match)",
     Needs::kRuntime, CmdUserCheck},
    {"user list", "[--json]", "every person of the directories", Needs::kRuntime, CmdUserList},
    {"group add", "NAME [MEMBER...]", "create a group or add members to it", Needs::kRuntime, CmdGroupAdd},
    {"group members", "NAME [--json]", "the members of a group, in order", Needs::kRuntime, CmdGroupMembers},
    {"view", "DB VIEW [--json]", "the entries of a view", Needs::kRuntime, CmdView},
    {"config show", "[--json]", "this server's document in xrqcfg.nsf (created when missing)", Needs::kRuntime,
     CmdConfigShow},
    {"config set", "ITEM VALUE [VALUE...]", "set an item of the server document (several values: a text list)",
     Needs::kRuntime, CmdConfigSet},
    {"config unset", "ITEM", "remove an item from the server document", Needs::kRuntime, CmdConfigUnset},
};
const size_t kCommandCount = sizeof kCommands / sizeof kCommands[0];

}  // namespace admin
