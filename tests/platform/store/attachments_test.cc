// Attachments: stored at update, replaced by name, extracted byte for byte.
#include <sqlite3.h>

#include <random>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "tests/platform/store/store_helpers.h"

namespace {

// Each test gets a fresh att.nsf and a temporary folder, src_, that holds the source files and the
// extraction output. TearDown removes the folder.
class AttachTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    src_ = MakeTempDir("src");
    ASSERT_EQ(NOERROR, NSFDbCreate("att.nsf"));
    ASSERT_EQ(NOERROR, NSFDbOpen("att.nsf", &db_));
  }
  void TearDown() override {
    NSFDbClose(db_);
    RemoveTree(src_);
    StoreTest::TearDown();
  }
  // A source file of size random bytes.
  std::string Source(const std::string& name, size_t size, unsigned seed) {
    // A fixed seed makes each file's bytes the same on every run. Each byte is the low 8 bits of
    // one 32-bit draw.
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = (char)rng();
    WriteFile(src_ + "/" + name, bytes);
    return src_ + "/" + name;
  }
  std::string Extract(NOTEHANDLE n, const char* name) {
    std::string out = src_ + "/out";
    // The output file is removed first, so a failed extraction cannot leave an earlier file behind
    // to be read as if it were the result.
    unlink(out.c_str());
    STATUS st = NSFNoteExtractFile(n, name, out.c_str());
    // A failure comes back as "status N". The byte comparisons in the tests then show which status
    // was returned instead of passing by chance.
    return st == NOERROR ? ReadFile(out) : "status " + std::to_string(st);
  }
  // Rows of the object table: what a note's attachments occupy on disk.
  int64_t ObjectBytes() {
    sqlite3* db;
    // This opens the database file directly with SQLite, outside the API. It counts only the
    // objects table of att.nsf, and coalesce makes an empty table give 0.
    sqlite3_open(Path("att.nsf").c_str(), &db);
    sqlite3_stmt* q;
    sqlite3_prepare_v2(db, "SELECT coalesce(sum(length(data)), 0) FROM objects", -1, &q, nullptr);
    sqlite3_step(q);
    int64_t n = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(db);
    return n;
  }
  NOTEHANDLE Reopen(NOTEHANDLE n) { return ReopenNote(db_, n); }
  std::string src_;
  DBHANDLE db_ = NULLHANDLE;
};

TEST_F(AttachTest, AttachReplaceExtractAndRemove) {
  // Sizes around the part size catch off-by-one errors at part boundaries.
  const size_t kPart = 1u << 20;
  // The sizes are 3145745 bytes (17 past a boundary), 2097152 bytes (exactly on a boundary), 100
  // bytes (less than one part) and 0 bytes.
  std::string a = Source("a.bin", 3 * kPart + 17, 1);
  std::string b = Source("b.bin", 2 * kPart, 2);
  std::string c = Source("c.bin", 100, 3);
  std::string empty = Source("empty.bin", 0, 4);
  std::string aBytes = ReadFile(a), bBytes = ReadFile(b), cBytes = ReadFile(c);

  NOTEHANDLE n;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &n));
  ASSERT_EQ(NOERROR, NSFNoteAttachFile(n, "$FILE", 5, a.c_str(), "site.bin", 1));
  // An attachment can be extracted even before the note has been updated once.
  EXPECT_EQ(aBytes, Extract(n, "site.bin")) << "before the first update";
  ASSERT_EQ(NOERROR, NSFNoteAttachFile(n, "$FILE", 5, c.c_str(), "small.txt", 1));
  // With a null attachment name, the file is stored under the source's own name. That is why it is
  // read back as "empty.bin".
  ASSERT_EQ(NOERROR, NSFNoteAttachFile(n, "$FILE", 5, empty.c_str(), nullptr, 1));
  n = Reopen(n);

  struct Case {
    const char* name;
    const std::string& want;
  } stored[] = {{"site.bin", aBytes}, {"small.txt", cBytes}, {"empty.bin", ""}};
  for (const Case& s : stored) {
    EXPECT_EQ(s.want, Extract(n, s.name)) << s.name;
    DWORD size = 0;
    EXPECT_EQ(NOERROR, NSFNoteAttachmentSize(n, s.name, &size)) << s.name;
    EXPECT_EQ(s.want.size(), size) << s.name;
  }
  // An unknown attachment name gives ERR_ITEM_NOT_FOUND, shown here in the string form that
  // Extract returns.
  EXPECT_EQ("status " + std::to_string(ERR_ITEM_NOT_FOUND), Extract(n, "nothere.bin"));

  // Same name again: the first is replaced, not added to.
  ASSERT_EQ(NOERROR, NSFNoteAttachFile(n, "$FILE", 5, b.c_str(), "site.bin", 1));
  unlink(b.c_str());  // the open source is what gets stored
  n = Reopen(n);
  EXPECT_EQ(bBytes, Extract(n, "site.bin"));
  int files = 0;
  NSFItemScan(
      n,
      [](void* ctx, const char*, WORD type, WORD, const void*, DWORD) -> STATUS {
        if (type == TYPE_OBJECT) ++*(int*)ctx;
        return NOERROR;
      },
      &files);
  // site.bin, small.txt and empty.bin each appear once. Replacing site.bin did not add a fourth
  // $FILE item.
  EXPECT_EQ(3, files);
  // Only b's 2097152 bytes plus c's 100 remain, 2097252 in all. The empty file adds nothing.
  EXPECT_EQ((int64_t)(bBytes.size() + cBytes.size()), ObjectBytes()) << "the replaced bytes are gone";

  // Deleting the items drops the objects at the next update.
  ASSERT_EQ(NOERROR, NSFItemDelete(n, "$FILE", 5));
  n = Reopen(n);
  EXPECT_EQ(0, ObjectBytes());
  NSFNoteClose(n);
}

TEST_F(AttachTest, CopyNoteCarriesAttachmentsAndDeleteRemovesThem) {
  std::string a = Source("a.bin", 1500000, 7);
  NOTEHANDLE n;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &n));
  NSFItemSetText(n, "Form", "MediaAsset", MAXWORD);
  ASSERT_EQ(NOERROR, NSFNoteAttachFile(n, "$FILE", 5, a.c_str(), "a.bin", 1));
  ASSERT_EQ(NOERROR, NSFNoteUpdate(n, 0));
  NOTEID id;
  NSFNoteGetInfo(n, _NOTE_ID, &id);
  NSFNoteClose(n);

  ASSERT_EQ(NOERROR, NSFDbCreate("other.nsf"));
  DBHANDLE other;
  ASSERT_EQ(NOERROR, NSFDbOpen("other.nsf", &other));
  struct Case {
    const char* name;
    DBHANDLE dst;
  } cases[] = {{"into another database", other}, {"within the same database", db_}};
  for (const Case& c : cases) {
    NOTEID copy = 0;
    WORD cls = 0;
    // The copy into other.nsf is not counted by ObjectBytes, which reads only att.nsf. The copy
    // made within the same database is counted.
    ASSERT_EQ(NOERROR, NSFDbCopyNote(db_, nullptr, nullptr, id, c.dst, nullptr, nullptr, &copy, &cls)) << c.name;
    EXPECT_EQ(NOTE_CLASS_DOCUMENT, cls) << c.name;
    ASSERT_EQ(NOERROR, NSFNoteOpen(c.dst, copy, 0, &n)) << c.name;
    EXPECT_EQ(ReadFile(a), Extract(n, "a.bin")) << c.name;
    char form[32];
    NSFItemGetText(n, "Form", form, sizeof form);
    EXPECT_STREQ("MediaAsset", form) << c.name;
    NSFNoteClose(n);
  }
  // The original and the in-database copy hold 1500000 bytes each, 3000000 in total.
  EXPECT_EQ(2 * 1500000, ObjectBytes());
  ASSERT_EQ(NOERROR, NSFNoteDelete(db_, id, 0));
  // What remains is the in-database copy's 1500000 bytes.
  EXPECT_EQ(1500000, ObjectBytes()) << "the deleted note's object went with it";
  NSFDbClose(other);
}

TEST_F(AttachTest, BadSourcesAreRefused) {
  NOTEHANDLE n;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &n));
  // A missing source gives ERR_NOEXIST and a folder gives ERR_IO. Neither refused call leaves a
  // $FILE item on the note.
  EXPECT_EQ(ERR_NOEXIST, NSFNoteAttachFile(n, "$FILE", 5, (src_ + "/missing").c_str(), "m", 1));
  EXPECT_EQ(ERR_IO, NSFNoteAttachFile(n, "$FILE", 5, src_.c_str(), "dir", 1)) << "a folder";
  EXPECT_FALSE(NSFItemIsPresent(n, "$FILE", 5));
  NSFNoteClose(n);
}

}  // namespace
