// The built-in templates: databases made from them carry every design note
// the add-in looks for, and writing them never harms an existing file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "notesapi/compoundtext.h"
#include "notesapi/nif.h"
#include "notesapi/ods.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"
#include "notesapi/status.h"
#include "platform/templates/builtin_templates.h"

namespace {

// Checks the built-in templates: databases made from them contain every design note looked up by
// name or alias, the design fits the documents it is meant to find, the log template's ACL copies,
// and writing templates keeps existing files. Each test runs in a fresh canonicalised temporary
// data directory with a notes.ini and the runtime started on it. Logging to stdout is off for the
// test and restored at teardown. CreateFrom copies all non-data notes of a template into a new
// database, AddDoc stores a text-only document, and Entries reads a view's first column in
// collection order.
class TemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/xrq-templates-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = std::filesystem::canonical(tmpl).string();
    std::ofstream(dir_ + "/notes.ini") << "ServerName=CN=xrq/O=Local\n";
    OSLogToStdout(FALSE);
    // The runtime is started on the temporary directory after notes.ini exists, and stopped in
    // TearDown before the directory is removed.
    ASSERT_EQ(0, OSRuntimeInit(dir_.c_str()));
  }
  void TearDown() override {
    OSRuntimeTerm();
    OSLogToStdout(TRUE);
    std::filesystem::remove_all(dir_);
  }

  DBHANDLE CreateFrom(const char* tmpl, const char* path) {
    DBHANDLE db = NULLHANDLE;
    EXPECT_EQ(0, NSFDbCreateAndCopy(tmpl, path, NOTE_CLASS_ALLNONDATA, &db)) << tmpl;
    return db;
  }

  NOTEID AddDoc(DBHANDLE db, std::vector<std::pair<const char*, const char*>> items) {
    NOTEHANDLE note;
    EXPECT_EQ(0, NSFNoteCreate(db, &note));
    for (auto& [k, v] : items) NSFItemSetText(note, k, v, MAXWORD);
    EXPECT_EQ(0, NSFNoteUpdate(note, 0));
    NOTEID id = 0;
    NSFNoteGetInfo(note, _NOTE_ID, &id);
    NSFNoteClose(note);
    return id;
  }

  // Column 1 text of every entry of a view, in collection order.
  std::vector<std::string> Entries(DBHANDLE db, const char* view) {
    std::vector<std::string> out;
    NOTEID id;
    EXPECT_EQ(0, NIFFindDesignNote(db, view, NOTE_CLASS_VIEW, &id)) << view;
    HCOLLECTION coll;
    EXPECT_EQ(0, NIFOpenCollection(db, db, id, 0, NULLHANDLE, &coll, nullptr, nullptr, nullptr, nullptr));
    DWORD n = 0;
    WORD cols = 0;
    NIFGetCollectionInfo(coll, &n, &cols);
    // Entry positions are used as 1 to n.
    for (DWORD i = 1; i <= n; i++) {
      char buf[512];
      EXPECT_EQ(0, NIFGetEntryText(coll, i, buf, sizeof buf));
      std::string s = buf;
      // Only the text up to the first newline is kept, i.e. the first column.
      out.push_back(s.substr(0, s.find('\n')));
    }
    NIFCloseCollection(coll);
    return out;
  }

  std::string dir_;
};

TEST_F(TemplatesTest, EveryDesignNoteUnderEveryAlias) {
  std::vector<std::string> done;
  ASSERT_EQ(0, xrq::WriteBuiltinTemplates(&done));
  // Three templates are written into an empty data directory.
  EXPECT_EQ(done.size(), 3u);
  struct Case {
    const char* tmpl;
    const char* name;
    WORD noteClass;
  } cases[] = {
      {"xrqcfg.ntf", "XRQServerConfiguration", NOTE_CLASS_FORM},
      {"xrqcfg.ntf", "($Servers)", NOTE_CLASS_VIEW},
      {"xrqlog.ntf", "Session", NOTE_CLASS_FORM},
      {"xrqlog.ntf", "Sessions", NOTE_CLASS_VIEW},
      {"xrqdb.ntf", "(media)", NOTE_CLASS_VIEW},
      {"xrqdb.ntf", "htmlmedia", NOTE_CLASS_VIEW},
      {"xrqdb.ntf", "HTMLMEDIA", NOTE_CLASS_VIEW},
      {"xrqdb.ntf", "(jumpstart)", NOTE_CLASS_VIEW},
      {"xrqdb.ntf", "HTMLAsset", NOTE_CLASS_FORM},
      {"xrqdb.ntf", "MediaAsset", NOTE_CLASS_FORM},
      {"xrqdb.ntf", "ViewAsset", NOTE_CLASS_FORM},
      {"xrqdb.ntf", "ExtendedViewAsset", NOTE_CLASS_FORM},
      {"xrqdb.ntf", "HTMLSearchForm", NOTE_CLASS_FORM},
      {"xrqdb.ntf", "$$ViewTemplate for (media)", NOTE_CLASS_FORM},
      {"xrqdb.ntf", "$$ViewTemplate for (jumpstart)", NOTE_CLASS_FORM},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own new database under made/, so no case sees notes left by another.
    std::string path = "made/db" + std::to_string(n++) + ".nsf";
    DBHANDLE db = CreateFrom(c.tmpl, path.c_str());
    NOTEID id = 0;
    EXPECT_EQ(0, NIFFindDesignNote(db, c.name, c.noteClass, &id)) << c.tmpl << " " << c.name;
    NOTEHANDLE note;
    if (id != 0 && NSFNoteOpen(db, id, 0, &note) == 0) {
      // The design note must carry a $Flags item; the failure message names what that protects.
      EXPECT_TRUE(NSFItemIsPresent(note, "$Flags", 6)) << c.name << ": design the add-in must not re-create";
      NSFNoteClose(note);
    }
    NSFDbClose(db);
  }
}

// The fields a form's $Body lays out, in order: name and data type.
STATUS CollectField(const void* record, WORD recordType, DWORD, void* ctx) {
  // Field records are accepted under the full CDSIG_FIELD signature or its low byte alone.
  if (recordType != (CDSIG_FIELD & 0xFF) && recordType != CDSIG_FIELD) return NOERROR;
  const void* p = record;
  CDFIELD f;
  if (ODSReadMemory(&p, ODS_CDFIELD, &f, 1) != NOERROR) return ERR_BAD_RECORD;
  // The name follows the fixed part and three variable blocks of DVLength, ITLength and IVLength
  // bytes.
  const char* name = (const char*)record + ODS_CDFIELD_SIZE + f.DVLength + f.ITLength + f.IVLength;
  ((std::vector<std::pair<std::string, WORD>>*)ctx)->push_back({std::string(name, f.NameLength), f.DataType});
  return NOERROR;
}

TEST_F(TemplatesTest, SearchFormHasItsFields) {
  ASSERT_EQ(0, xrq::WriteBuiltinTemplates(nullptr));
  DBHANDLE db = CreateFrom("xrqdb.ntf", "site.nsf");
  NOTEID id;
  ASSERT_EQ(0, NIFFindDesignNote(db, "HTMLSearchForm", NOTE_CLASS_FORM, &id));
  NOTEHANDLE note;
  ASSERT_EQ(0, NSFNoteOpen(db, id, 0, &note));
  // Exactly two names listed in $FIELDS, View then QUERY, which must match the order laid out in
  // $Body.
  ASSERT_EQ(NSFItemGetTextListEntries(note, "$FIELDS"), 2);
  char buf[32];
  NSFItemGetTextListEntry(note, "$FIELDS", 0, buf, sizeof buf);
  EXPECT_STREQ(buf, "View");
  NSFItemGetTextListEntry(note, "$FIELDS", 1, buf, sizeof buf);
  EXPECT_STREQ(buf, "QUERY");
  const void* body = nullptr;
  DWORD length = 0;
  // 5 is the length of "$Body".
  ASSERT_EQ(0, NSFItemInfo(note, "$Body", 5, nullptr, nullptr, &body, &length));
  std::vector<std::pair<std::string, WORD>> fields;
  ASSERT_EQ(0, EnumCompositeBuffer(body, length, CollectField, &fields));
  EXPECT_EQ(fields, (std::vector<std::pair<std::string, WORD>>{{"View", TYPE_TEXT}, {"QUERY", TYPE_TEXT}}));
  NSFNoteClose(note);
  NSFDbClose(db);
}

TEST_F(TemplatesTest, ServersViewFindsTheServerDocument) {
  ASSERT_EQ(0, xrq::WriteBuiltinTemplates(nullptr));
  DBHANDLE db = CreateFrom("xrqcfg.ntf", "xrqcfg.nsf");
  // Same form with a different server name, and below the right name under another form, so only
  // one document should match.
  AddDoc(db, {{"Form", "XRQServerConfiguration"}, {"DominoServerName", "CN=zeta/O=Local"}});
  NOTEID mine = AddDoc(db, {{"Form", "XRQServerConfiguration"}, {"DominoServerName", "CN=xrq/O=Local"}});
  AddDoc(db, {{"Form", "Other"}, {"DominoServerName", "CN=xrq/O=Local"}});
  NOTEID id;
  ASSERT_EQ(0, NIFFindDesignNote(db, "($Servers)", NOTE_CLASS_VIEW, &id));
  HCOLLECTION coll;
  ASSERT_EQ(0, NIFOpenCollection(db, db, id, 0, NULLHANDLE, &coll, nullptr, nullptr, nullptr, nullptr));
  COLLECTIONPOSITION pos{};
  DWORD matches = 0;
  // The lookup spells the name in other cases than stored, so it relies on FIND_CASE_INSENSITIVE.
  ASSERT_EQ(0, NIFFindByName(coll, "cn=XRQ/o=local", FIND_CASE_INSENSITIVE, &pos, &matches));
  EXPECT_EQ(matches, 1u) << "only server documents are in the view";
  HANDLE buf;
  DWORD got = 0;
  // Reads the one entry at the found position and asks only for its note id.
  ASSERT_EQ(0, NIFReadEntries(coll, &pos, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, 1, READ_MASK_NOTEID, &buf, nullptr,
                              nullptr, &got, nullptr));
  ASSERT_EQ(got, 1u);
  EXPECT_EQ(*(NOTEID*)OSLockObject(buf), mine);
  OSMemFree(buf);
  NIFCloseCollection(coll);
  NSFDbClose(db);
}

TEST_F(TemplatesTest, MediaViewListsTheAssetsByName) {
  ASSERT_EQ(0, xrq::WriteBuiltinTemplates(nullptr));
  DBHANDLE db = CreateFrom("xrqdb.ntf", "site.nsf");
  AddDoc(db, {{"Form", "MediaAsset"}, {"AssetName", "logo.gif"}});
  AddDoc(db, {{"Form", "HTMLAsset"}, {"AssetName", "index.html"}});
  AddDoc(db, {{"Form", "ViewAsset"}, {"AssetName", "list.html"}});
  AddDoc(db, {{"Form", "ExtendedViewAsset"}, {"AssetName", "a.html"}});
  AddDoc(db, {{"Form", "OrderForm"}, {"AssetName", "b.html"}});
  // The OrderForm document is left out, and the view is sorted by name, not insertion order.
  EXPECT_EQ(Entries(db, "htmlmedia"), (std::vector<std::string>{"a.html", "index.html", "list.html", "logo.gif"}));
  // Same as htmlmedia minus the MediaAsset document.
  EXPECT_EQ(Entries(db, "(jumpstart)"), (std::vector<std::string>{"a.html", "index.html", "list.html"}));
  NSFDbClose(db);
}

TEST_F(TemplatesTest, LogTemplateAclReachesTheNewLog) {
  ASSERT_EQ(0, xrq::WriteBuiltinTemplates(nullptr));
  DBHANDLE tmpl, log;
  ASSERT_EQ(0, NSFDbOpen("xrqlog.ntf", &tmpl));
  log = CreateFrom("xrqlog.ntf", "xrqlog.nsf");
  // The new database gets its ACL from the template here; CreateFrom alone is not relied on for
  // it.
  ASSERT_EQ(0, NSFDbCopyACL(tmpl, log));
  HANDLE acl;
  ASSERT_EQ(0, NSFDbReadACL(log, &acl));
  WORD level = 99;
  // A name appearing nowhere in this test must fall back to reader access.
  ASSERT_EQ(0, ACLLookupAccess(acl, "CN=Anyone/O=Else", &level, nullptr, nullptr));
  EXPECT_EQ(level, ACL_LEVEL_READER);
  bool found = false;
  // Looks through every privilege slot for the role's name.
  for (WORD i = 0; i < ACL_PRIVCOUNT; i++) {
    char name[64] = "";
    if (ACLGetPrivName(acl, i, name, sizeof name) == 0 && std::string(name) == "[AllDocReaders]") found = true;
  }
  EXPECT_TRUE(found);
  OSMemFree(acl);
  NSFDbClose(log);
  NSFDbClose(tmpl);
}

TEST_F(TemplatesTest, ExistingFilesAreNeverReplaced) {
  // A non-database file already sitting where the xrqdb.ntf template goes.
  std::ofstream(dir_ + "/xrqdb.ntf") << "not a database";
  // A real template with a note of its own.
  ASSERT_EQ(0, xrq::WriteTemplate(xrq::BuiltinTemplates()[0], nullptr));
  DBHANDLE db;
  ASSERT_EQ(0, NSFDbOpen("xrqcfg.ntf", &db));
  // A note of its own, so replacing the file would make this note disappear.
  NOTEID extra = AddDoc(db, {{"Form", "Keep"}});
  NSFDbClose(db);

  std::vector<std::string> done;
  ASSERT_EQ(0, xrq::WriteBuiltinTemplates(&done));
  // Only the log template is written; both existing files are left as they are.
  EXPECT_EQ(done, std::vector<std::string>{"xrqlog.ntf"});
  std::stringstream junk;
  junk << std::ifstream(dir_ + "/xrqdb.ntf").rdbuf();
  EXPECT_EQ(junk.str(), "not a database");
  ASSERT_EQ(0, NSFDbOpen("xrqcfg.ntf", &db));
  NOTEHANDLE note;
  EXPECT_EQ(0, NSFNoteOpen(db, extra, 0, &note));
  NSFNoteClose(note);
  NSFDbClose(db);
  // No file with "partial" in its name may be left behind in the data directory.
  for (auto& e : std::filesystem::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find("partial"), std::string::npos) << e.path();
  }
}

}  // namespace
