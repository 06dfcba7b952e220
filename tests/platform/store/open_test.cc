// Opening files that are not (our) databases, handles, information text.
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "tests/platform/store/store_helpers.h"

namespace {

using OpenTest = StoreTest;

// Checks that the store refuses to open files that are not its databases, that handles of the
// wrong kind or already closed are refused, and that a database's information text survives a
// close and reopen. The first test builds each bad file with a per-case maker and snapshots the
// data directory listing and the file's bytes. It then requires NSFDbOpen to fail with the
// expected status, reset the handle, and leave both snapshots unchanged. MakeSqlite writes plain
// SQLite files through the SQLite library directly, so the store meets databases it did not make.
void MakeSqlite(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
  sqlite3_close(db);
}

TEST_F(OpenTest, FilesThatAreNotOurDatabasesAreRefusedAndLeftUntouched) {
  struct Case {
    const char* name;
    const char* file;
    // Builds the file at its full path; null for the missing case, where nothing is made and the
    // create check is skipped.
    std::function<void(const std::string&)> make;
    STATUS want;
  } cases[] = {
      {"text file", "text.nsf", [](const std::string& p) { WriteFile(p, "just some text, not a database\n"); },
       ERR_NOT_NSF},
      {"empty file", "empty.nsf", [](const std::string& p) { WriteFile(p, ""); }, ERR_NOT_NSF},
      {"short SQLite magic", "short.nsf",
       [](const std::string& p) { WriteFile(p, std::string("SQLite format 3\0", 16)); }, ERR_NOT_NSF},
      {"folder", "folder.nsf", [](const std::string& p) { mkdir(p.c_str(), 0777); }, ERR_NOT_NSF},
      {"foreign SQLite file", "foreign.nsf",
       [](const std::string& p) { MakeSqlite(p, "CREATE TABLE t(x); INSERT INTO t VALUES (1);"); }, ERR_DB_VERSION},
      {"foreign SQLite file with a hot journal", "hot.nsf",
       [](const std::string& p) {
         // A real SQLite file with a leftover -journal beside it; the later byte and listing
         // checks require that opening neither replays nor deletes that journal.
         MakeSqlite(p, "CREATE TABLE t(x);");
         WriteFile(p + "-journal", std::string(512, 'j'));
       },
       ERR_DB_VERSION},
      {"ours, newer version", "newer.nsf",
       [](const std::string& p) {
         // NSFDbCreate takes a name relative to the data directory, so the base name is cut from
         // the full path, e.g. "/tmp/xrq-store-data-Ab12Cd/newer.nsf" gives "newer.nsf".
         std::string rel = p.substr(p.find_last_of('/') + 1);
         ASSERT_EQ(NOERROR, NSFDbCreate(rel.c_str()));
         // Raises the SQLite user_version of a genuine store database so that only its version
         // marks it as unsupported.
         MakeSqlite(p, "PRAGMA user_version = 99;");
       },
       ERR_DB_VERSION},
      {"missing", "missing.nsf", nullptr, ERR_NOEXIST},
  };
  for (const Case& c : cases) {
    std::string p = Path(c.file);
    if (c.make) c.make(p);
    std::vector<std::string> files = ListDir(dir());
    std::string bytes = ReadFile(p);
    // Preset to a non-null value so the check below proves a failed open resets the handle to
    // NULLHANDLE.
    DBHANDLE db = 1234;
    EXPECT_EQ(c.want, NSFDbOpen(c.file, &db)) << c.name;
    EXPECT_EQ(NULLHANDLE, db) << c.name;
    // An existing file must make create report ERR_EXISTS rather than overwrite it; for the
    // missing case create would succeed and change the listing.
    if (c.make) {
      EXPECT_EQ(ERR_EXISTS, NSFDbCreate(c.file)) << c.name;
    }
    EXPECT_EQ(bytes, ReadFile(p)) << c.name;
    // Compared against the listing taken before the open, so any file created or removed beside
    // the target, such as a journal, shows up here.
    EXPECT_EQ(files, ListDir(dir())) << c.name << ": a file was added or removed";
  }
}

TEST_F(OpenTest, StaleAndWrongKindHandlesAreRefused) {
  ASSERT_EQ(NOERROR, NSFDbCreate("h.nsf"));
  DBHANDLE db;
  ASSERT_EQ(NOERROR, NSFDbOpen("h.nsf", &db));
  NOTEHANDLE note;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db, &note));
  char info[NSF_INFO_SIZE];

  // Each call gets a live handle of the wrong kind, so a refusal here comes from the kind check
  // rather than from a stale handle.
  EXPECT_EQ(ERR_INVALID_HANDLE, NSFDbInfoGet(note, info)) << "note handle used as a database";
  EXPECT_EQ(ERR_INVALID_HANDLE, NSFItemSetText(db, "A", "x", MAXWORD)) << "database handle used as a note";
  EXPECT_EQ(ERR_INVALID_HANDLE, OSMemFree(db)) << "OSMemFree on a database";
  HANDLE acl;
  EXPECT_EQ(ERR_INVALID_HANDLE, NSFDbReadACL(note, &acl)) << "note handle used for an ACL";

  // A note outlives the close of its database handle; the handle does not.
  ASSERT_EQ(NOERROR, NSFDbClose(db));
  // Once closed, the database handle is dead: a second close and any use must fail.
  EXPECT_EQ(ERR_INVALID_HANDLE, NSFDbClose(db));
  EXPECT_EQ(ERR_INVALID_HANDLE, NSFDbInfoGet(db, info));
  NOTEHANDLE other;
  EXPECT_EQ(ERR_INVALID_HANDLE, NSFNoteCreate(db, &other));
  // The note opened through the closed database can still be changed and stored.
  ASSERT_EQ(NOERROR, NSFItemSetText(note, "A", "x", MAXWORD));
  EXPECT_EQ(NOERROR, NSFNoteUpdate(note, 0));
  ASSERT_EQ(NOERROR, NSFNoteClose(note));
  EXPECT_EQ(ERR_INVALID_HANDLE, NSFNoteClose(note));
  EXPECT_EQ(ERR_INVALID_HANDLE, NSFNoteUpdate(note, 0));
  // Reading from a closed note handle yields a length of zero.
  EXPECT_EQ(0, NSFItemGetText(note, "A", info, sizeof info));
}

TEST_F(OpenTest, InformationTextAndBuildNumber) {
  ASSERT_EQ(NOERROR, NSFDbCreate("info.nsf"));
  DBHANDLE db;
  ASSERT_EQ(NOERROR, NSFDbOpen("info.nsf", &db));
  WORD build = 0;
  ASSERT_EQ(NOERROR, NSFDbGetBuildVersion(db, &build));
  EXPECT_EQ(kBuild, build);

  char info[NSF_INFO_SIZE];
  ASSERT_EQ(NOERROR, NSFDbInfoGet(db, info));
  // A new database starts with empty information text.
  EXPECT_STREQ("", info);
  NSFDbInfoModify(info, INFOPARSE_DESIGN_CLASS, "Design");
  NSFDbInfoModify(info, INFOPARSE_TITLE, "My Site");
  // Fields are separated by newlines; title is first and design class fourth, so the unset middle
  // fields stay empty.
  EXPECT_STREQ("My Site\n\n\nDesign", info);
  NSFDbInfoModify(info, INFOPARSE_DESIGN_CLASS, nullptr);
  // Clearing the last field also drops the separators that only led up to it.
  EXPECT_STREQ("My Site", info);
  NSFDbInfoModify(info, INFOPARSE_CATEGORIES, "Cats");
  ASSERT_EQ(NOERROR, NSFDbInfoSet(db, info));
  ASSERT_EQ(NOERROR, NSFDbClose(db));

  ASSERT_EQ(NOERROR, NSFDbOpen("info.nsf", &db));
  char again[NSF_INFO_SIZE];
  ASSERT_EQ(NOERROR, NSFDbInfoGet(db, again));
  struct Field {
    WORD what;
    const char* want;
  } fields[] = {{INFOPARSE_TITLE, "My Site"},
                {INFOPARSE_CATEGORIES, "Cats"},
                {INFOPARSE_CLASS, ""},
                {INFOPARSE_DESIGN_CLASS, ""}};
  for (const Field& f : fields) {
    char buf[64];
    NSFDbInfoParse(again, f.what, buf, sizeof buf);
    EXPECT_STREQ(f.want, buf) << "field " << f.what;
  }

  // A title too long for the text is cut; the other fields survive.
  NSFDbInfoModify(again, INFOPARSE_TITLE, std::string(300, 'T').c_str());
  // The oversized title fills the text to one below NSF_INFO_SIZE, leaving room for the
  // terminator, and the later categories field is kept.
  EXPECT_EQ(NSF_INFO_SIZE - 1, (int)strlen(again));
  char cats[16];
  NSFDbInfoParse(again, INFOPARSE_CATEGORIES, cats, sizeof cats);
  EXPECT_STREQ("Cats", cats);
  NSFDbClose(db);
}

}  // namespace
