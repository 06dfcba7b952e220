// Database paths stay inside the data directory.
#include <unistd.h>

#include <functional>

#include "notesapi/nsfdb.h"
#include "notesapi/status.h"
#include "platform/env.h"
#include "tests/platform/store/store_helpers.h"

namespace {

// Checks that database paths which resolve outside the data directory are refused by create, open
// and create-and-copy, and that accepted spellings map to files inside it. The fixture adds a
// second temporary folder beside the data directory and places a genuine database in it, so a
// refusal cannot be confused with a not-a-database error. It also creates a template inside the
// data directory for the create-and-copy calls. Symlinks made during a test stay in the data
// directory and are removed with it; the fixture deletes the outside folder first.
class PathTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    outside_ = MakeTempDir("outside");
    // A real database outside, so that "refused" can not be mistaken for
    // "not a database".
    xrq::SetDataDirectory(outside_);
    // The data directory is pointed at the outside folder only for this create and switched back
    // on the next line.
    ASSERT_EQ(NOERROR, NSFDbCreate("real.nsf"));
    xrq::SetDataDirectory(dir());
    ASSERT_EQ(NOERROR, NSFDbCreate("tmpl.ntf"));
  }
  void TearDown() override {
    RemoveTree(outside_);
    StoreTest::TearDown();
  }
  std::string outside_;
};

TEST_F(PathTest, PathsLeavingTheDataDirectoryAreRefusedAndNothingIsCreatedOutside) {
  std::string out = outside_;
  // Both temporary folders sit in /tmp, so "../" plus this base name reaches the outside folder,
  // e.g. "/tmp/xrq-store-outside-Ab12Cd" gives "xrq-store-outside-Ab12Cd".
  std::string outBase = out.substr(out.find_last_of('/') + 1);
  struct Case {
    const char* name;
    std::function<void(const std::string& data)> setup;
    // Spelling handed to all three calls; it is relative to the data directory unless absolute.
    std::string path;
  } cases[] = {
      {"dot-dot", nullptr, "../" + outBase + "/a.nsf"},
      {"dot-dot after a folder", nullptr, "sub/../../" + outBase + "/b.nsf"},
      {"backslashes", nullptr, "..\\" + outBase + "\\c.nsf"},
      {"absolute elsewhere", nullptr, out + "/d.nsf"},
      {"absolute elsewhere, new folder", nullptr, out + "/newdir/e.nsf"},
      {"symlinked file, existing database",
       [&](const std::string& d) { symlink((out + "/real.nsf").c_str(), (d + "/f.nsf").c_str()); }, "f.nsf"},
      {"symlinked file, dangling",
       [&](const std::string& d) { symlink((out + "/g.nsf").c_str(), (d + "/g.nsf").c_str()); }, "g.nsf"},
      {"symlinked parent folder", [&](const std::string& d) { symlink(out.c_str(), (d + "/linked").c_str()); },
       "linked/h.nsf"},
      {"symlinked parent, new subfolder",
       [&](const std::string& d) {
         mkdir((d + "/deep").c_str(), 0777);
         symlink(out.c_str(), (d + "/deep/link").c_str());
       },
       "deep/link/newsub/i.nsf"},
  };
  // Snapshot of the outside folder, compared after every case, so a folder such as newdir created
  // along the way is caught.
  std::vector<std::string> before = ListDir(out);
  std::string realBytes = ReadFile(out + "/real.nsf");
  for (const Case& c : cases) {
    // Setup links stay in place for later cases; every case uses its own link name, so they do not
    // collide.
    if (c.setup) c.setup(dir());
    DBHANDLE db = NULLHANDLE;
    EXPECT_EQ(ERR_PATH_REFUSED, NSFDbCreate(c.path.c_str())) << c.name;
    EXPECT_EQ(ERR_PATH_REFUSED, NSFDbOpen(c.path.c_str(), &db)) << c.name;
    EXPECT_EQ(ERR_PATH_REFUSED, NSFDbCreateAndCopy("tmpl.ntf", c.path.c_str(), NOTE_CLASS_ALLNONDATA, &db)) << c.name;
    // Preset to NULLHANDLE, so this only shows that no refused call handed back a handle.
    EXPECT_EQ(NULLHANDLE, db) << c.name;
    EXPECT_EQ(before, ListDir(out)) << c.name;
  }
  // The symlinked case pointing at real.nsf must not have changed it.
  EXPECT_EQ(realBytes, ReadFile(out + "/real.nsf"));
  // The first case must not have produced a.nsf in the data directory's parent either.
  EXPECT_FALSE(Exists(dir() + "/../a.nsf"));
}

TEST_F(PathTest, AcceptedSpellingsLandInsideTheDataDirectory) {
  // A real folder plus a symlink to it, both inside the data directory, for the last case.
  mkdir(Path("real").c_str(), 0777);
  symlink(Path("real").c_str(), Path("alias").c_str());
  struct Case {
    const char* name;
    std::string path;
    const char* rel;   // what NSFDbPathGet gives
    const char* file;  // where the file is, relative to the data directory
  } cases[] = {
      {"leading slash", "/lead.nsf", "lead.nsf", "lead.nsf"},
      {"backslashes", "\\win\\style.nsf", "win/style.nsf", "win/style.nsf"},
      {"dot segments", "a/./b/../c.nsf", "a/c.nsf", "a/c.nsf"},
      {"new nested folders", "x/y/z/d.nsf", "x/y/z/d.nsf", "x/y/z/d.nsf"},
      {"absolute inside", dir() + "/abs/e.nsf", "abs/e.nsf", "abs/e.nsf"},
      {"symlinked folder inside", "alias/f.nsf", "alias/f.nsf", "real/f.nsf"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(NOERROR, NSFDbCreate(c.path.c_str())) << c.name;
    // Backslashes count as separators, and dot segments are resolved by name, so "a/./b/../c.nsf"
    // becomes a/c.nsf even though folder b was never made.
    EXPECT_TRUE(Exists(Path(c.file))) << c.name;
    DBHANDLE db = NULLHANDLE;
    ASSERT_EQ(NOERROR, NSFDbOpen(c.path.c_str(), &db)) << c.name;
    char rel[MAXPATH];
    EXPECT_EQ(NOERROR, NSFDbPathGet(db, rel, sizeof rel)) << c.name;
    // The reported path keeps the symlink spelling, "alias/f.nsf", although the file sits under
    // real.
    EXPECT_STREQ(c.rel, rel) << c.name;
    EXPECT_EQ(NOERROR, NSFDbClose(db)) << c.name;
    // A second create through the same spelling must see the file it just made.
    EXPECT_EQ(ERR_EXISTS, NSFDbCreate(c.path.c_str())) << c.name;
  }
}

}  // namespace
