// Several processes on one database, and a process killed mid-update.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "tests/platform/store/child_helpers.h"
#include "tests/platform/store/store_helpers.h"

namespace {

using ProcessTest = StoreTest;

// Checks two cross-process guarantees with a helper child process started by StartChild, whose
// output arrives on a pipe descriptor. In the first test the parent opens the database before the
// child writes and then reads the note whose id the child printed. In the second test a child
// loops over updates and is killed with SIGKILL at a seeded random point; afterwards every note
// must pass CheckWhole, and the summed generations must cover every update the child reported.
// ReadAllFrom drains a descriptor until end of file or an error.
std::string ReadAllFrom(int fd) {
  std::string s;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, (size_t)n);
  return s;
}

TEST_F(ProcessTest, NoteWrittenByAnotherProcessIsReadWhole) {
  ASSERT_EQ(NOERROR, NSFDbCreate("shared.nsf"));
  DBHANDLE db;
  // Opened before the child writes: an open connection must see the commit.
  ASSERT_EQ(NOERROR, NSFDbOpen("shared.nsf", &db));
  int out;
  pid_t pid = StartChild(dir(), {"write", "shared.nsf"}, &out);
  ASSERT_GT(pid, 0);
  // Blocks until the child closes its end, so the note id is complete before it is parsed.
  std::string printed = ReadAllFrom(out);
  close(out);
  int status;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  NOTEHANDLE n;
  // The child's output is the new note id as decimal text.
  ASSERT_EQ(NOERROR, NSFNoteOpen(db, (NOTEID)std::stoul(printed), 0, &n));
  int gen = -1;
  EXPECT_EQ("", CheckWhole(n, &gen));
  EXPECT_EQ(7, gen);
  NSFNoteClose(n);
  NSFDbClose(db);
}

TEST_F(ProcessTest, KilledWriterLeavesEveryNoteWhollyOldOrWhollyNew) {
  const int kNotes = 6;
  ASSERT_EQ(NOERROR, NSFDbCreate("crash.nsf"));
  DBHANDLE db;
  ASSERT_EQ(NOERROR, NSFDbOpen("crash.nsf", &db));
  // The loop below opens ids 1 to kNotes, so this relies on the first notes of a new database
  // taking those ids.
  for (int i = 0; i < kNotes; i++) {
    NOTEHANDLE n;
    ASSERT_EQ(NOERROR, NSFNoteCreate(db, &n));
    FillNote(n, 0);
    ASSERT_EQ(NOERROR, NSFNoteUpdate(n, 0));
    NSFNoteClose(n);
  }
  NSFDbClose(db);

  // Fixed seed, so every run kills the children at the same update counts and delays.
  std::mt19937 rng(42);
  int lastTotal = 0;
  for (int round = 0; round < 4; round++) {
    int out;
    pid_t pid = StartChild(dir(), {"loop", "crash.nsf", std::to_string(kNotes)}, &out);
    ASSERT_GT(pid, 0);
    // Let it complete some updates, then kill it at an arbitrary moment.
    int wanted = 5 + (int)(rng() % 20), seen = 0;
    char c;
    while (seen < wanted && read(out, &c, 1) == 1) seen += c == 'u';
    usleep(rng() % 20000);
    kill(pid, SIGKILL);
    int status;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    close(out);
    // A child that exits on its own was never interrupted, so the round proves nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself, status " << status;

    ASSERT_EQ(NOERROR, NSFDbOpen("crash.nsf", &db)) << "round " << round;
    int total = 0;
    for (NOTEID id = 1; id <= kNotes; id++) {
      NOTEHANDLE n;
      ASSERT_EQ(NOERROR, NSFNoteOpen(db, id, 0, &n)) << "round " << round << " note " << id;
      int gen = -1;
      EXPECT_EQ("", CheckWhole(n, &gen)) << "round " << round << " note " << id;
      total += gen;
      NSFNoteClose(n);
    }
    // Every reported update must be visible, e.g. with lastTotal 10 and seen 7 the total must be
    // at least 17.
    EXPECT_GE(total, lastTotal + seen) << "round " << round << ": reported updates are lost";
    lastTotal = total;
    // And the database takes writes again.
    EXPECT_NE(0u, AddNote(db, NOTE_CLASS_DOCUMENT, {{"After", "crash"}})) << "round " << round;
    NSFDbClose(db);
  }
}

}  // namespace
