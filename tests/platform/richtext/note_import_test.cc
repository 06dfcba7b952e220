// Rich text written into notes of a real database and read back from it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "notesapi/charset.h"
#include "notesapi/compoundtext.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"
#include "notesapi/status.h"
#include "tests/platform/richtext/richtext_helpers.h"

namespace {

// Each test gets its own temporary directory holding a notes.ini, a runtime started on that
// directory and a freshly created database. TearDown closes the database before stopping the
// runtime, then deletes the directory.
class NoteImport : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/xrq-richtext-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    std::ofstream(dir_ + "/notes.ini") << "ServerName=CN=xrq/O=Local\nServerBuild=100\n";
    OSLogToStdout(FALSE);
    ASSERT_EQ(NOERROR, OSRuntimeInit(dir_.c_str()));
    ASSERT_EQ(NOERROR, NSFDbCreate("site/pages.nsf"));
    ASSERT_EQ(NOERROR, NSFDbOpen("site/pages.nsf", &db_));
  }
  void TearDown() override {
    NSFDbClose(db_);
    OSRuntimeTerm();
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
  }

  // Reopens the database and returns the values of every item of the name,
  // in order, after checking they are composite.
  std::vector<std::string> ReadItems(NOTEID id, const char* name) {
    // Closing and reopening the database makes the items come back through a fresh open, not
    // through the handle that wrote them.
    NSFDbClose(db_);
    EXPECT_EQ(NOERROR, NSFDbOpen("site/pages.nsf", &db_));
    NOTEHANDLE note = NULLHANDLE;
    EXPECT_EQ(NOERROR, NSFNoteOpen(db_, id, 0, &note));
    struct Scan {
      const char* name;
      std::vector<std::string> values;
    } scan{name, {}};
    // The lambda captures nothing, so it can be passed as the scan callback. Items with other
    // names are ignored, and the matching ones are kept in scan order.
    auto proc = [](void* ctx, const char* item, WORD type, WORD, const void* value, DWORD length) -> STATUS {
      auto* s = static_cast<Scan*>(ctx);
      if (std::string(item) != s->name) return NOERROR;
      EXPECT_EQ(TYPE_COMPOSITE, type);
      s->values.emplace_back(static_cast<const char*>(value), length);
      return NOERROR;
    };
    EXPECT_EQ(NOERROR, NSFItemScan(note, proc, &scan));
    NSFNoteClose(note);
    return scan.values;
  }

  std::string dir_;
  DBHANDLE db_ = NULLHANDLE;
};

// Windows-1251 bytes of UTF-8 text made of ASCII and the letters
// U+0410..U+044F (0xC0..0xFF in that set).
std::string To1251(const std::string& utf8) {
  // A byte below 0x80 is copied as it is. A lead byte is combined with the next byte into a code
  // point, so U+0410 maps to 0xC0 and U+044F to 0xFF. Only ASCII and two-byte sequences in that
  // range are expected as input.
  std::string out;
  for (size_t i = 0; i < utf8.size(); i++) {
    unsigned char c = (unsigned char)utf8[i];
    if (c < 0x80) {
      out += (char)c;
      continue;
    }
    unsigned cp = ((c & 0x1F) << 6) | ((unsigned char)utf8[++i] & 0x3F);
    out += (char)(0xC0 + (cp - 0x410));
  }
  return out;
}

// The file has 6000 lines. Those with i % 1500 == 700 (700, 2200, 3700 and 5200) are long enough
// to need several text records. Those with i % 97 == 0 are empty, and the rest are short tagged
// lines of one to six words. Odd lines end in "\r\n" and even ones in "\n", so one file exercises
// both delimiters.
TEST_F(NoteImport, LargePageFromFileReadsBackLineByLine) {
  const char* words[] = {"Привет", "мир", "страница", "ЯЗЫК", "да"};
  std::vector<std::string> lines;
  std::string file;
  for (int i = 0; i < 6000; i++) {
    std::string line;
    if (i % 1500 == 700) {
      while (line.size() < 2 * COMPOUNDTEXT_MAX_TEXT_RECORD + 5000) line += "Ширина ";  // several CDTEXT records
    } else if (i % 97 != 0) {
      line = "<p id=\"l" + std::to_string(i) + "\">";
      for (int k = 0; k <= i % 6; k++) line += std::string(words[(i + k) % 5]) + " ";
      line += "</p>";
    }
    lines.push_back(line);
    file += To1251(line) + (i % 2 ? "\r\n" : "\n");
  }
  std::string path = dir_ + "/page.tmp";
  std::ofstream(path, std::ios::binary) << file;

  NOTEHANDLE note = NULLHANDLE;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &note));
  HANDLE ctx = NULLHANDLE, table = NULLHANDLE;
  ASSERT_EQ(NOERROR, CompoundTextCreate(note, "HTML", &ctx));
  COMPOUNDSTYLE style;
  CompoundTextInitStyle(&style);
  DWORD styleId = 0;
  ASSERT_EQ(NOERROR, CompoundTextDefineStyle(ctx, "Normal", &style, &styleId));
  ASSERT_EQ(NOERROR, OSLoadCharsetTable("l_cp1251.cls", &table, nullptr));
  ASSERT_EQ(NOERROR, CompoundTextAddTextExt(ctx, styleId, DEFAULT_FONT_ID, path.c_str(), 0, "\r\n",
                                            COMP_FROM_FILE | COMP_PRESERVE_LINES, table));
  EXPECT_EQ(NOERROR, OSMemFree(table));
  // The file ends with a line end, so this leading "\n" ends an empty line before the comment.
  // That is why the expected lines get "" and then the comment.
  std::string comment = "\n<!--XRQ Build 100 2024-01-01 00:00-->";
  ASSERT_EQ(NOERROR, CompoundTextAddTextExt(ctx, styleId, DEFAULT_FONT_ID, comment.data(), (DWORD)comment.size(),
                                            "\r\n", COMP_PRESERVE_LINES, NULLHANDLE));
  // On a note context, Close writes the records into items of the note instead of handing back a
  // buffer. NSFNoteUpdate then stores the note.
  ASSERT_EQ(NOERROR, CompoundTextClose(ctx, nullptr, nullptr, nullptr, 0));
  ASSERT_EQ(NOERROR, NSFNoteUpdate(note, 0));
  NOTEID id = 0;
  NSFNoteGetInfo(note, _NOTE_ID, &id);
  NSFNoteClose(note);

  std::vector<std::string> items = ReadItems(id, "HTML");
  // Every item must stay within COMPOUNDTEXT_MAX_SEGMENT and hold only whole records. That way the
  // items, joined in order, walk as one value.
  ASSERT_GT(items.size(), 1u) << "a large page is stored in several items";
  std::string all;
  for (size_t i = 0; i < items.size(); i++) {
    EXPECT_LE(items[i].size(), (size_t)COMPOUNDTEXT_MAX_SEGMENT) << "item " << i;
    STATUS st;
    Walk(items[i], &st);
    EXPECT_EQ(NOERROR, st) << "item " << i << " does not hold whole records";
    all += items[i];
  }
  lines.push_back("");
  lines.push_back("<!--XRQ Build 100 2024-01-01 00:00-->");
  std::vector<std::string> got = Paragraphs(all);
  ASSERT_EQ(lines.size(), got.size());
  for (size_t i = 0; i < lines.size(); i++) ASSERT_EQ(lines[i], got[i]) << "line " << i;
}

// AssetName is set so the note is saved with an item, while the failed add must leave no HTML item
// behind.
TEST_F(NoteImport, FailedImportLeavesNoItem) {
  NOTEHANDLE note = NULLHANDLE;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &note));
  ASSERT_EQ(NOERROR, NSFItemSetText(note, "AssetName", "a.html", MAXWORD));
  HANDLE ctx = NULLHANDLE;
  ASSERT_EQ(NOERROR, CompoundTextCreate(note, "HTML", &ctx));
  EXPECT_EQ(ERR_NOEXIST, CompoundTextAddTextExt(ctx, 0, DEFAULT_FONT_ID, (dir_ + "/gone.tmp").c_str(), 0, "\r\n",
                                                COMP_FROM_FILE | COMP_PRESERVE_LINES, NULLHANDLE));
  // Seeded with 7 so the check shows that Close wrote NULLHANDLE.
  HANDLE buf = 7;
  ASSERT_EQ(NOERROR, CompoundTextClose(ctx, &buf, nullptr, nullptr, 0));
  EXPECT_EQ(NULLHANDLE, buf) << "a note context hands back no buffer";
  ASSERT_EQ(NOERROR, NSFNoteUpdate(note, 0));
  NOTEID id = 0;
  NSFNoteGetInfo(note, _NOTE_ID, &id);
  NSFNoteClose(note);
  EXPECT_TRUE(ReadItems(id, "HTML").empty());
}

// Create accepts a handle that is not an open note, and the failure only comes at Close. The
// context stays valid afterwards, so Discard can still free it.
TEST_F(NoteImport, CloseOnABadNoteFailsAndKeepsTheContext) {
  HANDLE ctx = NULLHANDLE;
  ASSERT_EQ(NOERROR, CompoundTextCreate(0x7FFFFFF0, "HTML", &ctx));
  ASSERT_EQ(NOERROR, CompoundTextAddTextExt(ctx, 0, DEFAULT_FONT_ID, "x", 1, "", 0, NULLHANDLE));
  EXPECT_EQ(ERR_INVALID_HANDLE, CompoundTextClose(ctx, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(NOERROR, CompoundTextDiscard(ctx));
}

}  // namespace
