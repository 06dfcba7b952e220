// user add / passwd / check / list: Person documents of the directory.
#include <string.h>

#include <cstdio>

#include "notesapi/status.h"
#include "platform/directory/directory_admin.h"
#include "tools/admin.h"
#include "tools/output.h"

namespace admin {
namespace {

// The password lives only as long as the command needs it.
class Password {
 public:
  // The password is read from standard input at construction; the destructor overwrites the buffer
  // with explicit_bzero, which the compiler may not remove, and copying is deleted so only one
  // buffer ever holds the text.
  Password() : text_(ReadPasswordFromStdin()) {}
  ~Password() { explicit_bzero(text_.data(), text_.size()); }
  Password(const Password&) = delete;
  Password& operator=(const Password&) = delete;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Callers run this before constructing a Password, so a missing --password-stdin fails before
// anything is read from standard input.
void RequirePasswordStdin(Args& args) {
  if (!args.Flag("--password-stdin")) {
    throw UsageError("the password is read from standard input only: give --password-stdin");
  }
}

// {"a", "b"} gives "a, b"; an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& v : values) out += (out.empty() ? "" : ", ") + v;
  return out;
}

// A missing or ambiguous name gets its own message; any other failure goes to Check.
void CheckPersonStatus(STATUS s, const std::string& name) {
  if (ERR(s) == ERR_NOT_FOUND) throw Failure("no person \"" + name + "\" in the directory");
  if (ERR(s) == ERR_TOO_MANY) throw Failure("\"" + name + "\" names more than one person");
  Check(s, "cannot read the directory for \"" + name + "\"");
}

}  // namespace

int CmdUserAdd(Context& ctx) {
  xrq::NewPerson person;
  person.shortName = ctx.args.Option("--short").value_or("");
  person.internetAddress = ctx.args.Option("--email").value_or("");
  RequirePasswordStdin(ctx.args);
  person.fullName = ctx.args.Positionals(1, 1)[0];
  Password password;
  // An empty password is rejected here, before AddPerson is called.
  if (password.text().empty()) throw Failure("the password must not be empty");
  NOTEID id = 0;
  STATUS s = xrq::AddPerson(person, password.text(), &id);
  // ERR_EXISTS and ERR_INVALID_ARG are mapped to messages naming the person before Check handles
  // any other failure.
  if (ERR(s) == ERR_EXISTS) throw Failure("a person named \"" + person.fullName + "\" exists already");
  if (ERR(s) == ERR_INVALID_ARG) throw Failure("not a usable person name: \"" + person.fullName + "\"");
  Check(s, "cannot add \"" + person.fullName + "\"");
  printf("added %s (note %u)\n", person.fullName.c_str(), (unsigned)id);
  return 0;
}

int CmdUserPasswd(Context& ctx) {
  RequirePasswordStdin(ctx.args);
  std::string name = ctx.args.Positionals(1, 1)[0];
  Password password;
  // As in user add, an empty password is refused before the directory is touched.
  if (password.text().empty()) throw Failure("the password must not be empty");
  CheckPersonStatus(xrq::SetPersonPassword(name, password.text()), name);
  printf("password of %s changed\n", name.c_str());
  return 0;
}

int CmdUserCheck(Context& ctx) {
  RequirePasswordStdin(ctx.args);
  std::string name = ctx.args.Positionals(1, 1)[0];
  Password password;
  bool matches = false;
  // A lookup failure throws through CheckPersonStatus, while a mismatch is reported on standard
  // error with exit status 1, so scripts can tell the two apart.
  CheckPersonStatus(xrq::CheckPersonPassword(name, password.text(), &matches), name);
  if (!matches) {
    fprintf(stderr, "xrq-admin: the password of %s does not match\n", name.c_str());
    return 1;
  }
  printf("the password of %s matches\n", name.c_str());
  return 0;
}

int CmdUserList(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  ctx.args.Positionals(0, 0);
  std::vector<xrq::PersonInfo> persons;
  Check(xrq::ListPersons(&persons), "cannot read the directory");
  if (json) {
    Json out = Json::array();
    for (const xrq::PersonInfo& p : persons) {
      out.push_back({{"directory", p.directory},
                     {"noteid", p.noteId},
                     {"fullname", p.fullName},
                     {"shortname", p.shortName},
                     {"internetaddress", p.internetAddress},
                     {"password", p.hasPassword}});
    }
    PrintJson(out);
    return 0;
  }
  TextTable table({"NAME", "SHORT NAME", "INTERNET ADDRESS", "PASSWORD", "DIRECTORY"});
  for (const xrq::PersonInfo& p : persons) {
    // fullName is a list; the table shows its last entry, or nothing when it is empty, while the
    // JSON form keeps the whole list.
    std::string name = p.fullName.empty() ? "" : p.fullName.back();
    table.Row({name, Joined(p.shortName), Joined(p.internetAddress), p.hasPassword ? "set" : "none", p.directory});
  }
  table.Print();
  return 0;
}

}  // namespace admin
