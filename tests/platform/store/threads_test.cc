// Threads writing and reading one database at the same time.
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "tests/platform/store/store_helpers.h"

namespace {

using ThreadsTest = StoreTest;

// Checks that two writer threads and one reader thread on a single database lose no note and never
// see a half-written one, run once with the writers sharing a handle and once with a handle per
// thread. Each note carries its writer and sequence numbers plus a payload derived from them, so
// the reader can rebuild the expected payload and compare. Failures keeps the first failure from
// any thread; a writer decrements writersLeft when done, and the reader keeps re-listing until
// that count reaches zero. After joining, the note count and the set of distinct writer and
// sequence pairs must both equal every write.
std::string Payload(int writer, int seq) {
  std::string p;
  while (p.size() < 2000) p += std::to_string(writer) + ":" + std::to_string(seq) + ";";
  return p;
}

// Records the first failure of any thread.
struct Failures {
  std::mutex mu;
  std::string first;
  void Add(const std::string& what) {
    std::lock_guard<std::mutex> lock(mu);
    // Only the first failure is kept; later ones are dropped.
    if (first.empty()) first = what;
  }
};

TEST_F(ThreadsTest, TwoWritersAndAReaderLoseNothing) {
  const int kPerWriter = 120;
  struct Case {
    const char* name;
    bool sharedHandle;
  } cases[] = {{"writers share one handle", true}, {"each thread has its own handle", false}};
  for (const Case& c : cases) {
    // A separate file per case, so the second case's counts are not mixed with the first.
    std::string file = std::string(c.sharedHandle ? "shared" : "own") + ".nsf";
    ASSERT_EQ(NOERROR, NSFDbCreate(file.c_str())) << c.name;
    DBHANDLE shared;
    ASSERT_EQ(NOERROR, NSFDbOpen(file.c_str(), &shared)) << c.name;
    Failures fail;
    std::atomic<int> writersLeft{2};
    std::atomic<int> readsChecked{0};

    auto writer = [&](int w) {
      // The writer uses the shared handle unless this case gives each thread its own.
      DBHANDLE db = shared;
      if (!c.sharedHandle && NSFDbOpen(file.c_str(), &db) != NOERROR) fail.Add("open");
      for (int i = 0; i < kPerWriter; i++) {
        NOTEHANDLE n;
        std::string p = Payload(w, i);
        NUMBER wn = w, in = i;
        STATUS st = NSFNoteCreate(db, &n);
        if (st == NOERROR) st = NSFItemSetNumber(n, "Writer", &wn);
        if (st == NOERROR) st = NSFItemSetNumber(n, "Seq", &in);
        if (st == NOERROR) st = NSFItemSetText(n, "Payload", p.c_str(), (WORD)p.size());
        if (st == NOERROR) st = NSFNoteUpdate(n, 0);
        NSFNoteClose(n);
        if (st != NOERROR)
          fail.Add("writer " + std::to_string(w) + " note " + std::to_string(i) + ": status " + std::to_string(st));
      }
      if (!c.sharedHandle) NSFDbClose(db);
      writersLeft--;
    };
    auto reader = [&]() {
      DBHANDLE db;
      if (NSFDbOpen(file.c_str(), &db) != NOERROR) return fail.Add("reader open");
      // Re-lists the note ids on every pass, so notes committed during the read are also checked.
      while (writersLeft > 0) {
        HANDLE ids;
        DWORD count = 0;
        if (NSFDbGetNoteIDs(db, NOTE_CLASS_DOCUMENT, &ids, &count) != NOERROR) return fail.Add("reader list");
        std::vector<NOTEID> v(count);
        // The ids are copied out so the list handle can be freed before any note is opened.
        if (count) memcpy(v.data(), OSLockObject(ids), count * sizeof(NOTEID));
        if (ids) OSMemFree(ids);
        for (NOTEID id : v) {
          NOTEHANDLE n;
          if (NSFNoteOpen(db, id, 0, &n) != NOERROR) return fail.Add("reader open note " + std::to_string(id));
          NUMBER w = -1, i = -1;
          char p[2100];
          NSFItemGetNumber(n, "Writer", &w);
          NSFItemGetNumber(n, "Seq", &i);
          NSFItemGetText(n, "Payload", p, sizeof p);
          NSFNoteClose(n);
          // A note whose items come from different states would not match the payload rebuilt from
          // its own numbers.
          if (Payload((int)w, (int)i) != p) return fail.Add("reader saw a partial note " + std::to_string(id));
          readsChecked++;
        }
      }
      NSFDbClose(db);
    };
    std::thread r(reader), w1(writer, 1), w2(writer, 2);
    w1.join();
    w2.join();
    r.join();
    EXPECT_EQ("", fail.first) << c.name;

    std::set<std::pair<int, int>> found;
    HANDLE ids;
    DWORD count = 0;
    ASSERT_EQ(NOERROR, NSFDbGetNoteIDs(shared, NOTE_CLASS_DOCUMENT, &ids, &count)) << c.name;
    for (DWORD k = 0; k < count; k++) {
      NOTEHANDLE n;
      ASSERT_EQ(NOERROR, NSFNoteOpen(shared, ((NOTEID*)OSLockObject(ids))[k], 0, &n)) << c.name;
      NUMBER w = 0, i = 0;
      NSFItemGetNumber(n, "Writer", &w);
      NSFItemGetNumber(n, "Seq", &i);
      found.insert({(int)w, (int)i});
      NSFNoteClose(n);
    }
    OSMemFree(ids);
    EXPECT_EQ(2u * kPerWriter, count) << c.name;
    // Checked apart from the count, so a duplicated note cannot hide a lost one.
    EXPECT_EQ(2u * kPerWriter, found.size()) << c.name;
    NSFDbClose(shared);
  }
}

}  // namespace
