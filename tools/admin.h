// What every xrq-admin command shares: the command table, the argument
// reader, the context a command runs in and the two ways a command fails.
#ifndef XRQ_TOOLS_ADMIN_H
#define XRQ_TOOLS_ADMIN_H

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "notesapi/global.h"

namespace admin {

// A runtime or file failure: printed as "xrq-admin: <message>", exit 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Wrong arguments: printed with the command's usage, exit 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text of a status code.
std::string StatusText(STATUS status);
// Throws Failure("<what>: <status text>") when status is not 0.
void Check(STATUS status, const std::string& what);

// The words after the command. Options are taken first, by name, in either
// form "--name VALUE" or "--name=VALUE"; what is left are the positional
// words. Everything after "--" is positional.
class Args {
 public:
  explicit Args(std::vector<std::string> words);
  bool Flag(const std::string& name);
  std::optional<std::string> Option(const std::string& name);
  // The positional words; an option nobody took or a count outside
  // [min, max] is a UsageError.
  std::vector<std::string> Positionals(size_t min, size_t max);

 private:
  std::vector<std::string> words_;
  size_t end_;  // index of "--", or words_.size()
};

struct Context {
  std::string dataDir;  // absolute
  Args args;
};

// What main sets up before a command runs.
enum class Needs {
  kNothing,   // the command handles the data directory itself (init)
  kDataDir,   // the data directory must exist (status)
  kRuntime,   // the runtime is open on a set-up data directory
};

using CommandFn = int (*)(Context& ctx);

struct Command {
  const char* words;    // "db list": one or more words
  const char* usage;    // what follows the words
  const char* summary;  // one line for the help text
  Needs needs;
  CommandFn run;
};

extern const Command kCommands[];
extern const size_t kCommandCount;

// A password, read as one line from standard input (never from the command
// line, where other users could see it).
std::string ReadPasswordFromStdin();

// A note id given as decimal or as 0x-hex; UsageError otherwise.
NOTEID ParseNoteId(const std::string& text);

}  // namespace admin

#endif
