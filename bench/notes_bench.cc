// Notes written per second (create, four items, update: one transaction
// each) and read per second (open, read the four items, close).
//
//   notes_bench [notes, default 5000] [scratch folder, default /tmp]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/env.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Any status other than NOERROR ends the process with code 1 after naming the step, so timings are
// printed only for runs in which every call succeeded.
void Check(STATUS st, const char* what) {
  if (st == NOERROR) return;
  fprintf(stderr, "notes_bench: %s failed (status %u)\n", what, (unsigned)st);
  exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? atoi(argv[1]) : 5000;
  std::string scratch = argc > 2 ? argv[2] : "/tmp";
  std::string tmpl = scratch + "/notes-bench-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // Without a scratch folder there is nothing to measure, so the program exits with 1 without
  // printing anything.
  if (mkdtemp(buf.data()) == nullptr) return 1;
  std::string dir = buf.data();
  xrq::SetDataDirectory(dir);

  DBHANDLE db;
  Check(NSFDbCreate("bench.nsf"), "NSFDbCreate");
  Check(NSFDbOpen("bench.nsf", &db), "NSFDbOpen");
  // The ids are kept so that the read loop opens exactly the notes written, in the order they were
  // written.
  std::vector<NOTEID> ids;
  auto t = Clock::now();
  // Each note is updated and closed before the next one is created, so each note costs one
  // transaction.
  for (int i = 0; i < count; i++) {
    NOTEHANDLE n;
    Check(NSFNoteCreate(db, &n), "NSFNoteCreate");
    std::string name = "asset-" + std::to_string(i) + ".html";
    NUMBER num = i;
    // Each note gets a distinct time value, one unit after the previous note's.
    TIMEDATE now = {1700000000000000LL + i};
    Check(NSFItemSetText(n, "Form", "MediaAsset", MAXWORD), "NSFItemSetText");
    Check(NSFItemSetText(n, "AssetName", name.c_str(), MAXWORD), "NSFItemSetText");
    Check(NSFItemSetNumber(n, "Seq", &num), "NSFItemSetNumber");
    Check(NSFItemSetTime(n, "When", &now), "NSFItemSetTime");
    Check(NSFNoteUpdate(n, 0), "NSFNoteUpdate");
    NOTEID id;
    NSFNoteGetInfo(n, _NOTE_ID, &id);
    ids.push_back(id);
    NSFNoteClose(n);
  }
  double writeSec = Seconds(t);

  t = Clock::now();
  size_t bytes = 0;
  for (NOTEID id : ids) {
    NOTEHANDLE n;
    Check(NSFNoteOpen(db, id, 0, &n), "NSFNoteOpen");
    char text[256];
    NUMBER num;
    TIMEDATE when;
    // The returned lengths are summed and printed, so the reads are used.
    bytes += NSFItemGetText(n, "Form", text, sizeof text);
    bytes += NSFItemGetText(n, "AssetName", text, sizeof text);
    // Check(1, ...) takes the failure path when either the number item or the time item cannot be
    // read.
    if (!NSFItemGetNumber(n, "Seq", &num) || !NSFItemGetTime(n, "When", &when)) Check(1, "reading items");
    NSFNoteClose(n);
  }
  double readSec = Seconds(t);
  NSFDbClose(db);

  printf("notes                %d\n", count);
  printf("written              %8.2f s  %10.0f notes/s\n", writeSec, count / writeSec);
  printf("read                 %8.2f s  %10.0f notes/s  (%zu text bytes)\n", readSec, count / readSec, bytes);
  // The database's -wal and -shm side files are removed along with it; rmdir succeeds only when
  // the folder is empty.
  for (const char* f : {"/bench.nsf", "/bench.nsf-wal", "/bench.nsf-shm"}) unlink((dir + f).c_str());
  rmdir(dir.c_str());
  return 0;
}
