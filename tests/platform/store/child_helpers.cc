/*
 * This lets the test binary run as the child process in multi-process store tests. StartChild
 * forks, points the child's standard output at a pipe, passes the role, data folder and arguments
 * as XRQ_STORE_CHILD* environment variables, and re-executes this binary. In the new process, the
 * static initializer kChildHook sees XRQ_STORE_CHILD before main runs, calls RunChild to dispatch
 * to the write or loop role, and exits with that role's code, so no tests run there. The child
 * reports back by writing lines to standard output. FillNote and CheckWhole share one layout:
 * every item encodes the same generation, so a note with items from two generations is detected.
 */
#include "tests/platform/store/child_helpers.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "platform/env.h"

namespace {

constexpr int kTexts = 20;
constexpr int kListEntries = 40;
constexpr size_t kBigSize = 256 * 1024;

std::string TextOf(int gen, int i) { return "gen-" + std::to_string(gen) + "-item-" + std::to_string(i); }

void Emit(const std::string& line) {
  std::string l = line + "\n";
  // The line goes out with a single write to descriptor 1 rather than through stdio. It reaches
  // the pipe at once, and nothing is left in a buffer for _exit to discard. If the write fails,
  // the child exits with code 3.
  if (write(1, l.data(), l.size()) < 0) _exit(3);
}

// write DB: one note of generation 7; prints its id.
int RunWrite(const char* db) {
  DBHANDLE h;
  NOTEHANDLE n;
  if (NSFDbOpen(db, &h) != NOERROR || NSFNoteCreate(h, &n) != NOERROR) return 1;
  FillNote(n, 7);
  if (NSFNoteUpdate(n, 0) != NOERROR) return 2;
  NOTEID id = 0;
  NSFNoteGetInfo(n, _NOTE_ID, &id);
  Emit(std::to_string(id));
  return 0;
}

// loop DB N: rewrites notes 1..N with ever higher generations, printing a
// line after each update, until killed.
int RunLoop(const char* db, int notes) {
  DBHANDLE h;
  if (NSFDbOpen(db, &h) != NOERROR) return 1;
  for (;;) {
    for (NOTEID id = 1; id <= (NOTEID)notes; id++) {
      NOTEHANDLE n;
      int gen = 0;
      // The notes with ids 1 to N must already exist and be whole. Each pass reads a note's
      // generation g and writes generation g+1. The exit codes are 2 when a note cannot be opened,
      // 3 when it is not whole, and 4 when the update fails.
      if (NSFNoteOpen(h, id, 0, &n) != NOERROR) return 2;
      if (!CheckWhole(n, &gen).empty()) return 3;
      FillNote(n, gen + 1);
      if (NSFNoteUpdate(n, 0) != NOERROR) return 4;
      NSFNoteClose(n);
      Emit("u");
    }
  }
}

int RunChild() {
  const char* role = getenv("XRQ_STORE_CHILD");
  const char* dir = getenv("XRQ_STORE_CHILD_DATA");
  const char* a1 = getenv("XRQ_STORE_CHILD_ARG1");
  const char* a2 = getenv("XRQ_STORE_CHILD_ARG2");
  // The exit code is 9 when the data folder or the first argument is missing, and also for an
  // unknown role.
  if (dir == nullptr || a1 == nullptr) return 9;
  // The data folder is set before any database call, so paths such as the db argument resolve
  // inside it.
  xrq::SetDataDirectory(dir);
  if (strcmp(role, "write") == 0) return RunWrite(a1);
  if (strcmp(role, "loop") == 0 && a2 != nullptr) return RunLoop(a1, atoi(a2));
  return 9;
}

const int kChildHook = [] {
  // This runs during static initialization, before main. In a child it exits with the role's
  // result, so no test runs there; in a normal run it does nothing.
  if (getenv("XRQ_STORE_CHILD") != nullptr) _exit(RunChild());
  return 0;
}();

}  // namespace

void FillNote(NOTEHANDLE note, int gen) {
  NUMBER g = gen;
  NSFItemSetNumber(note, "Gen", &g);
  for (int i = 0; i < kTexts; i++) {
    std::string t = TextOf(gen, i);
    NSFItemSetText(note, ("T" + std::to_string(i)).c_str(), t.c_str(), (WORD)t.size());
  }
  // L and Big are deleted first because appending would add to the previous generation's items.
  // The T items need no delete, since NSFItemSetText replaces them.
  NSFItemDelete(note, "L", 1);
  for (int i = 0; i < kListEntries; i++) {
    std::string t = TextOf(gen, i);
    NSFItemAppendTextList(note, "L", t.c_str(), (WORD)t.size(), TRUE);
  }
  NSFItemDelete(note, "Big", 3);
  // Big holds 262144 copies of the letter 'a' + gen % 26. For example, generation 7 gives 'h' and
  // generation 27 gives 'b'.
  std::string big(kBigSize, (char)('a' + gen % 26));
  NSFItemAppend(note, 0, "Big", 3, TYPE_COMPOSITE, big.data(), (DWORD)big.size());
}

// This returns a description of the first item that does not match, or "" when all do. *gen is set
// from Gen before the other items are checked, so a failure message can report it.
std::string CheckWhole(NOTEHANDLE note, int* gen) {
  NUMBER g;
  if (!NSFItemGetNumber(note, "Gen", &g)) return "no Gen item";
  *gen = (int)g;
  for (int i = 0; i < kTexts; i++) {
    char buf[64];
    NSFItemGetText(note, ("T" + std::to_string(i)).c_str(), buf, sizeof buf);
    if (TextOf(*gen, i) != buf)
      return "T" + std::to_string(i) + " is " + buf + " in generation " + std::to_string(*gen);
  }
  if (NSFItemGetTextListEntries(note, "L") != kListEntries) return "L has the wrong number of entries";
  for (int i = 0; i < kListEntries; i++) {
    char buf[64];
    NSFItemGetTextListEntry(note, "L", (WORD)i, buf, sizeof buf);
    if (TextOf(*gen, i) != buf) return "L entry " + std::to_string(i) + " is " + buf;
  }
  const void* v;
  DWORD len;
  if (NSFItemInfo(note, "Big", 3, nullptr, nullptr, &v, &len) != NOERROR || len != kBigSize) return "Big missing";
  if (std::string((const char*)v, len) != std::string(kBigSize, (char)('a' + *gen % 26))) return "Big mixed";
  return "";
}

pid_t StartChild(const std::string& dataDir, const std::vector<std::string>& args, int* out) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the re-executed binary. The dup2 copy on descriptor 1
  // does not carry that flag, so it survives the exec.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    setenv("XRQ_STORE_CHILD", args[0].c_str(), 1);
    setenv("XRQ_STORE_CHILD_DATA", dataDir.c_str(), 1);
    for (size_t i = 1; i < args.size(); i++)
      setenv(("XRQ_STORE_CHILD_ARG" + std::to_string(i)).c_str(), args[i].c_str(), 1);
    execl("/proc/self/exe", "store-child", (char*)nullptr);
    // The child reaches this only if execl fails.
    _exit(127);
  }
  // The parent closes its copy of the write end so that reading from *out reaches end of file once
  // the child exits.
  close(fds[1]);
  *out = fds[0];
  return pid;
}
