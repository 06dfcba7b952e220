// xrq-admin [--data DIR] <command> ...: set-up and inspection of a data
// directory. The data directory is --data, else $XRQ_DATA, else ./data.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"
#include "tools/admin.h"

namespace {

using admin::Command;

// The first loop finds the widest "words usage" head, measured exactly as head is built below
// (words, one blank, usage), so every summary starts in the same column.
void PrintHelp(FILE* out) {
  fprintf(out, "usage: xrq-admin [--data DIR] <command> ...\n\ncommands:\n");
  size_t width = 0;
  for (size_t i = 0; i < admin::kCommandCount; i++) {
    width = std::max(width, strlen(admin::kCommands[i].words) + 1 + strlen(admin::kCommands[i].usage));
  }
  for (size_t i = 0; i < admin::kCommandCount; i++) {
    const Command& c = admin::kCommands[i];
    std::string head = std::string(c.words) + " " + c.usage;
    fprintf(out, "  %-*s  %s\n", (int)width, head.c_str(), c.summary);
  }
  fprintf(out, "\nThe data directory is --data DIR, else $XRQ_DATA, else ./data.\n");
}

// Splits on runs of whitespace, so leading, trailing or doubled blanks in a table row's words
// yield no empty words.
std::vector<std::string> SplitWords(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The row whose words begin the command line; the longest one wins.
const Command* FindCommand(const std::vector<std::string>& words, size_t* used) {
  const Command* best = nullptr;
  *used = 0;
  for (size_t i = 0; i < admin::kCommandCount; i++) {
    std::vector<std::string> w = SplitWords(admin::kCommands[i].words);
    // A row replaces best only when it has more words than the current best and no more than the
    // command line has. Among rows of equal length, the first in table order wins. For example,
    // with rows "user" and "user add" and the line "user add x", the result is "user add", used is
    // 2, and the arguments begin at "x".
    if (w.size() <= *used || w.size() > words.size()) continue;
    if (std::equal(w.begin(), w.end(), words.begin())) {
      best = &admin::kCommands[i];
      *used = w.size();
    }
  }
  return best;
}

// The directory and its notes.ini are checked before the runtime starts, so a missing or
// unprepared directory gets a message that names the init command instead of a bare runtime
// status.
void OpenRuntime(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw admin::Failure("data directory " + dir + " does not exist (run xrq-admin --data " + dir +
                         " init --server NAME)");
  }
  if (stat((dir + "/notes.ini").c_str(), &st) != 0) {
    throw admin::Failure("data directory " + dir + " is not set up: no notes.ini (run xrq-admin --data " + dir +
                         " init --server NAME)");
  }
  admin::Check(OSRuntimeInit(dir.c_str()), "cannot open the runtime on " + dir);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::optional<std::string> dataOpt;
  bool help = false;
  // The global options may stand anywhere before "--".
  for (size_t i = 0; i < words.size();) {
    // Scanning stops at "--", which stays in words together with everything after it.
    if (words[i] == "--") break;
    // After an erase, i is not advanced, because the next word has moved into position i. A
    // trailing "--data" with no value falls through to the last branch and stays in words as an
    // ordinary word.
    if (words[i] == "--data" && i + 1 < words.size()) {
      dataOpt = words[i + 1];
      words.erase(words.begin() + (long)i, words.begin() + (long)i + 2);
    } else if (words[i].rfind("--data=", 0) == 0) {
      dataOpt = words[i].substr(7);
      words.erase(words.begin() + (long)i);
    } else if (words[i] == "--help" || words[i] == "-h" || (i == 0 && words[i] == "help")) {
      help = true;
      words.erase(words.begin() + (long)i);
    } else {
      i++;
    }
  }
  // A requested help text goes to stdout with status 0. An empty command line prints the same text
  // to stderr with status 2.
  if (help || words.empty()) {
    PrintHelp(help ? stdout : stderr);
    return help ? 0 : 2;
  }
  size_t used;
  const Command* cmd = FindCommand(words, &used);
  if (cmd == nullptr) {
    fprintf(stderr, "xrq-admin: unknown command \"%s\"\n", words[0].c_str());
    PrintHelp(stderr);
    return 2;
  }

  // An empty --data value, or an empty $XRQ_DATA, produces an empty dir, which is reported as a
  // usage error inside the try.
  std::string dir = dataOpt ? *dataOpt : (getenv("XRQ_DATA") != nullptr ? getenv("XRQ_DATA") : "./data");
  int rc = 1;
  OSLogToStdout(FALSE);  // standard output carries the command's own output only
  try {
    if (dir.empty()) throw admin::UsageError("--data needs a directory");
    // The path is made absolute and lexically normal so commands see a single spelling; trailing
    // slashes are then stripped, and the size check keeps a bare "/".
    admin::Context ctx{std::filesystem::absolute(dir).lexically_normal().string(),
                       admin::Args(std::vector<std::string>(words.begin() + (long)used, words.end()))};
    while (ctx.dataDir.size() > 1 && ctx.dataDir.back() == '/') ctx.dataDir.pop_back();
    // A kRuntime command needs a prepared directory and an open runtime. A kDataDir command only
    // needs the directory to exist. Any other needs value runs with no check.
    if (cmd->needs == admin::Needs::kRuntime) OpenRuntime(ctx.dataDir);
    if (cmd->needs == admin::Needs::kDataDir && !std::filesystem::is_directory(ctx.dataDir)) {
      throw admin::Failure("data directory " + ctx.dataDir + " does not exist");
    }
    rc = cmd->run(ctx);
  } catch (const admin::UsageError& e) {
    // cmd is never null here, because an unknown command has already returned.
    fprintf(stderr, "xrq-admin: %s\nusage: xrq-admin [--data DIR] %s %s\n", e.what(), cmd->words, cmd->usage);
    rc = 2;
  } catch (const admin::Failure& e) {
    fprintf(stderr, "xrq-admin: %s\n", e.what());
    rc = 1;
  } catch (const std::exception& e) {
    fprintf(stderr, "xrq-admin: %s\n", e.what());
    rc = 1;
  }
  // stdout is flushed and the runtime is terminated on every path out of the try, failures
  // included.
  fflush(stdout);
  OSRuntimeTerm();
  return rc;
}
