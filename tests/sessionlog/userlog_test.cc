/*
 * These tests check the import session log. It is a database, xrqlog.nsf, that openuserlog opens
 * or creates in a fresh data directory already holding the built-in templates. Each site import
 * gets one session note: opensessionnote attaches it to the Site, addsessionlog and htmlerror
 * append text-list entries, savesessionnote stores it, and closesessionnote finishes it with its
 * status and URL. The shared userLogDb handle is read back through OnlyNote, so the checks see
 * what was actually stored rather than the handle the code under test held.
 */
#include "sessionlog/userlog.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/site.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"
#include "notesapi/status.h"
#include "platform/templates/builtin_templates.h"

namespace {

// A real runtime on a fresh data directory holding the built-in templates.
class UserLog : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/xrq-userlog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(OSRuntimeInit(dir_.c_str()), NOERROR);
    OSLogToStdout(FALSE);
    // The templates are written right after the runtime starts and before any test runs, so
    // openuserlog has a template to create the log from.
    ASSERT_EQ(xrq::WriteBuiltinTemplates(nullptr), NOERROR);
  }
  void TearDown() override {
    // closeuserlog runs before the runtime ends, even when a test left the log open.
    closeuserlog();
    OSRuntimeTerm();
    std::filesystem::remove_all(dir_);
  }

  // The one session note of the log, opened afresh from the database.
  NOTEHANDLE OnlyNote() {
    HANDLE ids = NULLHANDLE;
    DWORD count = 0;
    EXPECT_EQ(NSFDbGetNoteIDs(userLogDb, NOTE_CLASS_DOCUMENT, &ids, &count), NOERROR);
    EXPECT_EQ(count, 1u);
    if (count != 1) return NULLHANDLE;
    NOTEID id = ((NOTEID*)OSLockObject(ids))[0];
    OSMemFree(ids);
    NOTEHANDLE note = NULLHANDLE;
    EXPECT_EQ(NSFNoteOpen(userLogDb, id, 0, &note), NOERROR);
    return note;
  }

  static std::string Text(NOTEHANDLE note, const char* item) {
    char buf[512];
    NSFItemGetText(note, item, buf, sizeof buf);
    return buf;
  }
  // The SessionLog entries are returned in stored order.
  static std::vector<std::string> Entries(NOTEHANDLE note) {
    std::vector<std::string> out;
    WORD n = NSFItemGetTextListEntries(note, "SessionLog");
    for (WORD i = 0; i < n; i++) {
      char buf[512];
      NSFItemGetTextListEntry(note, "SessionLog", i, buf, sizeof buf);
      out.push_back(buf);
    }
    return out;
  }

  std::string dir_;
};

TEST_F(UserLog, FirstImportCreatesTheLogWithTheTemplatesAcl) {
  ASSERT_FALSE(std::filesystem::exists(dir_ + "/xrqlog.nsf"));
  ASSERT_NE(openuserlog(), NULLHANDLE);
  HANDLE acl = NULLHANDLE;
  ASSERT_EQ(NSFDbReadACL(userLogDb, &acl), NOERROR);
  // level starts at Manager, so the lookup must overwrite it with Reader.
  WORD level = ACL_LEVEL_MANAGER;
  EXPECT_EQ(ACLLookupAccess(acl, "CN=Somebody Else/O=Local", &level, nullptr, nullptr), NOERROR);
  EXPECT_EQ(level, ACL_LEVEL_READER) << "the template's -Default-, not a new database's No Access";
  OSMemFree(acl);
  closeuserlog();
  // The second open must find the file created above.
  EXPECT_NE(openuserlog(), NULLHANDLE) << "opened again, not created";
}

TEST_F(UserLog, AFileThatIsNoDatabaseIsLeftAloneAndNothingIsRecorded) {
  // A file that is not a database makes openuserlog fail. Every later call then works without a
  // log note, and the file stays byte-for-byte unchanged.
  std::ofstream(dir_ + "/xrqlog.nsf") << "not a database";
  EXPECT_EQ(openuserlog(), NULLHANDLE);
  Site* site = createsite("000000000009");
  opensessionnote(site);
  EXPECT_EQ(site->logNote, NULLHANDLE);
  htmlerror(site);
  savesessionnote(site);
  destroysite(site);
  std::ifstream in(dir_ + "/xrqlog.nsf");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "not a database");
}

TEST_F(UserLog, SessionNoteHoldsTheSessionItsEntriesInOrderAndItsEnd) {
  ASSERT_NE(openuserlog(), NULLHANDLE);
  Site* site = createsite("000000000042");
  strcpy(site->user, "CN=John Doe/O=Local");
  opensessionnote(site);
  ASSERT_NE(site->logNote, NULLHANDLE);
  // Entries must appear in call order. Each htmlerror adds the same fixed message.
  htmlerror(site);
  addsessionlog(site, "NO HTML PAGES UPLOADED!");
  htmlerror(site);
  htmlerror(site);
  savesessionnote(site);
  NOTEHANDLE note = site->logNote;
  // The note handle is taken out of the site before destroysite. The rest of the session is
  // written through the bare handle.
  site->logNote = NULLHANDLE;
  destroysite(site);
  addsessionlognote(note, "SITE IMPORT DONE");
  // The spaces in the URL are stored as '+' in HomePageURL.
  closesessionnote(note, "http://host/my site/a b.nsf");

  NOTEHANDLE stored = OnlyNote();
  ASSERT_NE(stored, NULLHANDLE);
  const char* err = "HTML Processing error encountered, refer to Notes Log for Details";
  EXPECT_EQ(Entries(stored),
            (std::vector<std::string>{err, "NO HTML PAGES UPLOADED!", err, err, "SITE IMPORT DONE"}));
  struct Item {
    const char* name;
    const char* value;
  };
  const Item items[] = {
      {"Form", "Session"},
      {"User", "CN=John Doe/O=Local"},
      {"Readers", "CN=John Doe/O=Local"},
      {"AdditionalReaders", "[AllDocReaders]"},
      {"SessionNumber", "000000000042"},
      {"SessionStatus", "Closed"},
      {"HomePageURL", "http://host/my+site/a+b.nsf"},
  };
  for (const Item& i : items) EXPECT_EQ(Text(stored, i.name), i.value) << i.name;
  for (const char* readers : {"Readers", "AdditionalReaders"}) {
    WORD type = 0, flags = 0;
    ASSERT_EQ(NSFItemInfo(stored, readers, (WORD)strlen(readers), &type, &flags, nullptr, nullptr), NOERROR);
    EXPECT_EQ(type, TYPE_TEXT) << readers;
    // Both reader items must carry all three flag bits of the mask.
    EXPECT_EQ(flags & 0x0444, 0x0444) << readers << ": summary, readers and names";
  }
  TIMEDATE when{};
  // The session date must be set to a non-zero time.
  EXPECT_TRUE(NSFItemGetTime(stored, "SessionDate", &when));
  EXPECT_GT(when.usec, 0);
  NSFNoteClose(stored);
}

TEST_F(UserLog, AnInterruptedImportLeavesItsNoteOpen) {
  ASSERT_NE(openuserlog(), NULLHANDLE);
  Site* site = createsite("000000000043");
  opensessionnote(site);
  // The note is saved but never closed through closesessionnote. The stored status stays "Open",
  // and the note keeps its single entry.
  addsessionlog(site, "No HotSauce MCF or sitemapper located, running site linearly");
  savesessionnote(site);
  NSFNoteClose(site->logNote);  // the import stops here
  site->logNote = NULLHANDLE;
  destroysite(site);
  NOTEHANDLE stored = OnlyNote();
  EXPECT_EQ(Text(stored, "SessionStatus"), "Open");
  EXPECT_EQ(Entries(stored).size(), 1u);
  NSFNoteClose(stored);
}

}  // namespace
