// Design notes by title alias; databases created from a template.
#include <cstring>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "tests/platform/store/store_helpers.h"

namespace {

class DesignTest : public StoreTest {
 protected:
  // The template holds a document whose $TITLE looks like a view alias, a view with two aliases
  // separated by "|", a second view, and a form. It also gets a title and design class in its info
  // and a -Default- of Reader. The tests use these to check what a copy takes from the template
  // and what it leaves behind.
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(NOERROR, NSFDbCreate("tmpl.ntf"));
    ASSERT_EQ(NOERROR, NSFDbOpen("tmpl.ntf", &tmpl_));
    doc_ = AddNote(tmpl_, NOTE_CLASS_DOCUMENT, {{"Form", "Doc"}, {"$TITLE", "(media)"}});
    media_ = AddNote(tmpl_, NOTE_CLASS_VIEW, {{"$TITLE", "(media)|htmlmedia"}});
    jump_ = AddNote(tmpl_, NOTE_CLASS_VIEW, {{"$TITLE", "(jumpstart)"}});
    form_ = AddNote(tmpl_, NOTE_CLASS_FORM, {{"$TITLE", "HTMLAsset"}});
    // A zero id for the form fails the setup.
    ASSERT_NE(0u, form_);
    // The info string starts empty and is filled field by field by NSFDbInfoModify.
    char info[NSF_INFO_SIZE] = "";
    NSFDbInfoModify(info, INFOPARSE_TITLE, "Template");
    NSFDbInfoModify(info, INFOPARSE_DESIGN_CLASS, "XRQ Template");
    ASSERT_EQ(NOERROR, NSFDbInfoSet(tmpl_, info));
    HANDLE acl;
    ASSERT_EQ(NOERROR, NSFDbReadACL(tmpl_, &acl));
    ACLUpdateEntry(acl, nullptr, ACL_UPDATE_LEVEL, nullptr, ACL_LEVEL_READER, nullptr, 0);
    ASSERT_EQ(NOERROR, NSFDbStoreACL(tmpl_, acl));
    OSMemFree(acl);
  }
  void TearDown() override {
    NSFDbClose(tmpl_);
    StoreTest::TearDown();
  }
  // The note ids are copied out of the locked table before the handle is freed. When the count is
  // 0, the lock is skipped.
  std::vector<NOTEID> Ids(DBHANDLE db, WORD mask) {
    HANDLE h = NULLHANDLE;
    DWORD count = 0;
    EXPECT_EQ(NOERROR, NSFDbGetNoteIDs(db, mask, &h, &count));
    std::vector<NOTEID> ids(count);
    if (count) memcpy(ids.data(), OSLockObject(h), count * sizeof(NOTEID));
    if (h) OSMemFree(h);
    return ids;
  }
  std::string Title(DBHANDLE db, NOTEID id) {
    NOTEHANDLE n;
    // "?" marks a note that could not be opened. Otherwise the first text of $TITLE is returned.
    if (NSFNoteOpen(db, id, 0, &n) != NOERROR) return "?";
    char buf[64];
    NSFItemGetText(n, "$TITLE", buf, sizeof buf);
    NSFNoteClose(n);
    return buf;
  }
  DBHANDLE tmpl_ = NULLHANDLE;
  NOTEID doc_ = 0, media_ = 0, jump_ = 0, form_ = 0;
};

TEST_F(DesignTest, FindByAnyAliasIgnoringCase) {
  NOTEID list = AddNote(tmpl_, NOTE_CLASS_VIEW, {});
  NOTEHANDLE n;
  ASSERT_EQ(NOERROR, NSFNoteOpen(tmpl_, list, 0, &n));
  // The title is a text list. Its first entry splits on "|" into "Listed" and "one", and its
  // second entry, "two", counts as another alias.
  NSFItemCreateTextList(n, "$TITLE", "Listed|one", MAXWORD);
  NSFItemAppendTextList(n, "$TITLE", "two", MAXWORD, FALSE);
  ASSERT_EQ(NOERROR, NSFNoteUpdate(n, 0));
  NSFNoteClose(n);

  struct Case {
    const char* name;
    WORD cls;
    STATUS st;
    NOTEID id;
  } cases[] = {
      {"(media)", NOTE_CLASS_VIEW, NOERROR, media_},   {"htmlmedia", NOTE_CLASS_VIEW, NOERROR, media_},
      {"HTMLMEDIA", NOTE_CLASS_VIEW, NOERROR, media_}, {"(Jumpstart)", NOTE_CLASS_VIEW, NOERROR, jump_},
      {"htmlasset", NOTE_CLASS_FORM, NOERROR, form_},  {"two", NOTE_CLASS_VIEW, NOERROR, list},
      {"one", NOTE_CLASS_VIEW, NOERROR, list},         {"HTMLAsset", NOTE_CLASS_VIEW, ERR_NOT_FOUND, 0},
      {"media", NOTE_CLASS_VIEW, ERR_NOT_FOUND, 0},    {"(media)|htmlmedia", NOTE_CLASS_VIEW, ERR_NOT_FOUND, 0},
      {"", NOTE_CLASS_VIEW, ERR_NOT_FOUND, 0},
  };
  for (const Case& c : cases) {
    NOTEID id = 12345;
    EXPECT_EQ(c.st, NIFFindDesignNote(tmpl_, c.name, c.cls, &id)) << c.name;
    EXPECT_EQ(c.id, id) << c.name;
  }
}

TEST_F(DesignTest, CreateAndCopyTakesTheClassMaskAndNotTheAcl) {
  struct Case {
    const char* path;
    WORD mask;
    std::vector<std::string> titles;
  } cases[] = {
      {"site/new.nsf", NOTE_CLASS_ALLNONDATA, {"(media)|htmlmedia", "(jumpstart)", "HTMLAsset"}},
      {"views.nsf", NOTE_CLASS_VIEW, {"(media)|htmlmedia", "(jumpstart)"}},
      {"all.nsf", NOTE_CLASS_ALL, {"(media)", "(media)|htmlmedia", "(jumpstart)", "HTMLAsset"}},
  };
  for (const Case& c : cases) {
    DBHANDLE db = NULLHANDLE;
    ASSERT_EQ(NOERROR, NSFDbCreateAndCopy("tmpl.ntf", c.path, c.mask, &db)) << c.path;
    std::vector<std::string> titles;
    for (NOTEID id : Ids(db, NOTE_CLASS_ALL)) titles.push_back(Title(db, id));
    EXPECT_EQ(c.titles, titles) << c.path;

    char info[NSF_INFO_SIZE];
    ASSERT_EQ(NOERROR, NSFDbInfoGet(db, info));
    // The title and design class come across from the template. The two empty fields between them
    // give three newlines.
    EXPECT_STREQ("Template\n\n\nXRQ Template", info) << c.path;
    WORD build = 0;
    NSFDbGetBuildVersion(db, &build);
    EXPECT_EQ(kBuild, build) << c.path;
    HANDLE acl;
    ASSERT_EQ(NOERROR, NSFDbReadACL(db, &acl));
    WORD level = 99;
    ACLLookupAccess(acl, "Anyone", &level, nullptr, nullptr);
    // A copy of the template's ACL would give "Anyone" Reader, the level set in SetUp.
    EXPECT_EQ(ACL_LEVEL_NOACCESS, level) << c.path << ": the template's ACL must not come along";
    OSMemFree(acl);
    NSFDbClose(db);
    // Creating the same path a second time fails with ERR_EXISTS.
    EXPECT_EQ(ERR_EXISTS, NSFDbCreateAndCopy("tmpl.ntf", c.path, c.mask, &db)) << c.path;
  }
  DBHANDLE db;
  EXPECT_EQ(ERR_NOEXIST, NSFDbCreateAndCopy("missing.ntf", "x.nsf", NOTE_CLASS_ALLNONDATA, &db));
  // A missing template leaves no new database file behind.
  EXPECT_FALSE(Exists(Path("x.nsf")));

  // Only the template's view ids answer the view mask; documents stay out.
  EXPECT_EQ((std::vector<NOTEID>{media_, jump_}), Ids(tmpl_, NOTE_CLASS_VIEW));
  EXPECT_EQ((std::vector<NOTEID>{doc_}), Ids(tmpl_, NOTE_CLASS_DOCUMENT));
}

}  // namespace
