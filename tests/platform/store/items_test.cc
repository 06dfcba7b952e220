// Items of a note: set, append, read, list, delete; kept across update.
#include <cstring>
#include <functional>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "tests/platform/store/store_helpers.h"

namespace {

// Each test gets a fresh items.nsf, opened in db_. Reopen replaces a note handle with one from
// ReopenNote.
class ItemsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(NOERROR, NSFDbCreate("items.nsf"));
    ASSERT_EQ(NOERROR, NSFDbOpen("items.nsf", &db_));
  }
  void TearDown() override {
    NSFDbClose(db_);
    StoreTest::TearDown();
  }
  NOTEHANDLE Reopen(NOTEHANDLE n) { return ReopenNote(db_, n); }
  DBHANDLE db_ = NULLHANDLE;
};

std::vector<std::string> Entries(NOTEHANDLE n, const char* name) {
  std::vector<std::string> out;
  // Each entry's returned length is used to build its string. The 256-byte buffer bounds each
  // entry.
  WORD count = NSFItemGetTextListEntries(n, name);
  for (WORD i = 0; i < count; i++) {
    char buf[256];
    WORD len = NSFItemGetTextListEntry(n, name, i, buf, sizeof buf);
    out.emplace_back(buf, len);
  }
  return out;
}

struct Seen {
  std::string name;
  WORD type;
  WORD flags;
  std::string value;
};

// This is the callback for NSFItemScan. Values are copied with their length, so embedded zero
// bytes survive.
STATUS Collect(void* ctx, const char* name, WORD type, WORD flags, const void* value, DWORD len) {
  ((std::vector<Seen>*)ctx)->push_back({name, type, flags, std::string((const char*)value, len)});
  return NOERROR;
}

std::vector<Seen> Scan(NOTEHANDLE n) {
  std::vector<Seen> seen;
  EXPECT_EQ(NOERROR, NSFItemScan(n, Collect, &seen));
  return seen;
}

TEST_F(ItemsTest, TextAndTextListCalls) {
  struct Case {
    const char* name;
    std::function<void(NOTEHANDLE)> op;
    const char* item;
    WORD type;
    std::vector<std::string> want;
  } cases[] = {
      {"set text", [](NOTEHANDLE n) { NSFItemSetText(n, "T", "hello", MAXWORD); }, "T", TYPE_TEXT, {"hello"}},
      {"set text with a length",
       [](NOTEHANDLE n) { NSFItemSetText(n, "T", "hello world", 5); },
       "T",
       TYPE_TEXT,
       {"hello"}},
      {"empty text", [](NOTEHANDLE n) { NSFItemSetText(n, "T", "", MAXWORD); }, "T", TYPE_TEXT, {""}},
      {"set replaces every item of the name",
       [](NOTEHANDLE n) {
         NSFItemAppend(n, 0, "T", 1, TYPE_TEXT, "a", 1);
         NSFItemAppend(n, 0, "T", 1, TYPE_TEXT, "b", 1);
         NSFItemSetText(n, "T", "c", MAXWORD);
       },
       "T",
       TYPE_TEXT,
       {"c"}},
      {"names ignore case",
       [](NOTEHANDLE n) {
         NSFItemSetText(n, "Form", "x", MAXWORD);
         NSFItemSetText(n, "FORM", "y", MAXWORD);
       },
       "form",
       TYPE_TEXT,
       {"y"}},
      {"create text list",
       [](NOTEHANDLE n) { NSFItemCreateTextList(n, "L", "one", MAXWORD); },
       "L",
       TYPE_TEXT_LIST,
       {"one"}},
      {"append without duplicates",
       [](NOTEHANDLE n) {
         NSFItemCreateTextList(n, "L", "a", MAXWORD);
         NSFItemAppendTextList(n, "L", "b", MAXWORD, FALSE);
         NSFItemAppendTextList(n, "L", "a", MAXWORD, FALSE);
         NSFItemAppendTextList(n, "L", "A", MAXWORD, FALSE);
       },
       "L",
       TYPE_TEXT_LIST,
       {"a", "b", "A"}},
      {"append with duplicates",
       [](NOTEHANDLE n) {
         NSFItemCreateTextList(n, "L", "a", MAXWORD);
         NSFItemAppendTextList(n, "L", "a", MAXWORD, TRUE);
       },
       "L",
       TYPE_TEXT_LIST,
       {"a", "a"}},
      {"append to a text makes a list",
       [](NOTEHANDLE n) {
         NSFItemSetText(n, "L", "x", MAXWORD);
         NSFItemAppendTextList(n, "L", "y", MAXWORD, TRUE);
       },
       "L",
       TYPE_TEXT_LIST,
       {"x", "y"}},
      {"append to a missing item creates it",
       [](NOTEHANDLE n) { NSFItemAppendTextList(n, "L", "z", 1, TRUE); },
       "L",
       TYPE_TEXT_LIST,
       {"z"}},
      {"create replaces a text",
       [](NOTEHANDLE n) {
         NSFItemSetText(n, "L", "old", MAXWORD);
         NSFItemCreateTextList(n, "L", "new", MAXWORD);
       },
       "L",
       TYPE_TEXT_LIST,
       {"new"}},
  };
  // Each case runs on a new note. It is checked twice: once as built in memory, and again after
  // update and reopen. Each pass checks the item's type, its entries, the first entry through
  // NSFItemGetText, and that the note has exactly one item.
  for (const Case& c : cases) {
    NOTEHANDLE n;
    ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &n)) << c.name;
    c.op(n);
    for (int pass = 0; pass < 2; pass++) {
      const char* when = pass ? " (after update and reopen)" : "";
      WORD type = 0;
      EXPECT_EQ(NOERROR, NSFItemInfo(n, c.item, (WORD)strlen(c.item), &type, nullptr, nullptr, nullptr))
          << c.name << when;
      EXPECT_EQ(c.type, type) << c.name << when;
      EXPECT_EQ(c.want, Entries(n, c.item)) << c.name << when;
      char first[64];
      // On a text list, NSFItemGetText returns the first entry.
      EXPECT_EQ(c.want[0].size(), NSFItemGetText(n, c.item, first, sizeof first)) << c.name << when;
      EXPECT_EQ(c.want[0], first) << c.name << when;
      EXPECT_EQ(1u, Scan(n).size()) << c.name << when << ": one item expected";
      if (pass == 0) n = Reopen(n);
    }
    NSFNoteClose(n);
  }
}

TEST_F(ItemsTest, ItemsSharingANameKeepTheirOrder) {
  NOTEHANDLE n;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &n));
  // The items are interleaved, and their names differ only in case. The placeholder has no value,
  // and the last value contains a zero byte; all of this must survive the update.
  ASSERT_EQ(NOERROR, NSFItemAppend(n, 0, "Body", 4, TYPE_COMPOSITE, "one", 3));
  ASSERT_EQ(NOERROR, NSFItemAppend(n, ITEM_SUMMARY, "Other", 5, TYPE_TEXT, "x", 1));
  ASSERT_EQ(NOERROR, NSFItemAppend(n, 0, "BODY", 4, TYPE_COMPOSITE, "two", 3));
  ASSERT_EQ(NOERROR, NSFItemAppend(n, ITEM_PLACEHOLDER, "Field1", 6, TYPE_INVALID_OR_UNKNOWN, nullptr, 0));
  ASSERT_EQ(NOERROR, NSFItemAppend(n, 0, "Body", 4, TYPE_COMPOSITE, std::string("th\0ree", 6).data(), 6));
  n = Reopen(n);

  std::vector<Seen> seen = Scan(n);
  std::vector<std::string> order;
  for (const Seen& s : seen) order.push_back(s.name + "=" + s.value);
  // The scan follows the order of appending. The last string is 11 bytes: "Body=" plus a 6-byte
  // value with its zero byte intact.
  EXPECT_EQ((std::vector<std::string>{"Body=one", "Other=x", "BODY=two", "Field1=", std::string("Body=th\0ree", 11)}),
            order);
  EXPECT_EQ(ITEM_PLACEHOLDER, seen[3].flags);
  EXPECT_EQ(ITEM_SUMMARY, seen[1].flags);

  const void* value = nullptr;
  DWORD len = 0;
  WORD type = 0;
  // A lookup by name, in any case, returns the first matching item.
  ASSERT_EQ(NOERROR, NSFItemInfo(n, "body", 4, &type, nullptr, &value, &len));
  EXPECT_EQ(TYPE_COMPOSITE, type);
  EXPECT_EQ("one", std::string((const char*)value, len));

  // The delete removes all three Body items whatever their case. A second delete finds none, and
  // after reopening only Other and Field1 remain, 2 of the 5.
  EXPECT_EQ(NOERROR, NSFItemDelete(n, "Body", 4));
  EXPECT_EQ(ERR_ITEM_NOT_FOUND, NSFItemDelete(n, "Body", 4));
  EXPECT_FALSE(NSFItemIsPresent(n, "Body", 4));
  n = Reopen(n);
  EXPECT_EQ(2u, Scan(n).size());
  EXPECT_EQ(ERR_ITEM_NOT_FOUND, NSFItemInfo(n, "Body", 4, nullptr, nullptr, nullptr, nullptr));
  NSFNoteClose(n);
}

TEST_F(ItemsTest, NumbersTimesAndCutText) {
  NOTEHANDLE n;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &n));
  NUMBER whole = 21.0, frac = 2121.7;
  // usec holds the time in microseconds. Reading it back checks that every microsecond survives
  // the update.
  TIMEDATE td = {1700000000123456};
  ASSERT_EQ(NOERROR, NSFItemSetNumber(n, "Port", &whole));
  ASSERT_EQ(NOERROR, NSFItemSetNumber(n, "Frac", &frac));
  ASSERT_EQ(NOERROR, NSFItemSetTime(n, "When", &td));
  ASSERT_EQ(NOERROR, NSFItemSetText(n, "Long", "abcdefgh", MAXWORD));
  n = Reopen(n);

  NUMBER got = 0;
  EXPECT_TRUE(NSFItemGetNumber(n, "Port", &got));
  EXPECT_EQ(21.0, got);
  // NSFItemGetNumber returns FALSE for an item that is not a number, and for a missing item.
  EXPECT_FALSE(NSFItemGetNumber(n, "Long", &got)) << "a text is not a number";
  EXPECT_FALSE(NSFItemGetNumber(n, "Absent", &got));
  TIMEDATE back = {};
  EXPECT_TRUE(NSFItemGetTime(n, "When", &back));
  EXPECT_EQ(td.usec, back.usec);

  struct Case {
    const char* item;
    WORD bufSize;
    const char* want;
  } cases[] = {{"Port", 64, "21"}, {"Frac", 64, "2121.7"}, {"Long", 4, "abc"},
               {"Long", 1, ""},    {"Absent", 8, ""},      {"When", 64, "2023-11-14 22:13:20"}};
  for (const Case& c : cases) {
    char buf[64];
    // The buffer is filled with 'X' first, so a result written without a terminator would fail the
    // string comparison.
    memset(buf, 'X', sizeof buf);
    WORD len = NSFItemGetText(n, c.item, buf, c.bufSize);
    EXPECT_STREQ(c.want, buf) << c.item << " into " << c.bufSize;
    EXPECT_EQ(strlen(c.want), len) << c.item << " into " << c.bufSize;
  }
  NSFNoteClose(n);
}

TEST_F(ItemsTest, MalformedValuesAndArgumentsAreRefused) {
  NOTEHANDLE n;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &n));
  NUMBER one = 1.0;
  struct Case {
    const char* name;
    STATUS got;
  } cases[] = {
      {"text list with a length past the end", NSFItemAppend(n, 0, "L", 1, TYPE_TEXT_LIST,
                                                             "\x01\x00\x09\x00"
                                                             "ab",
                                                             6)},
      {"number of 4 bytes", NSFItemAppend(n, 0, "N", 1, TYPE_NUMBER, "abcd", 4)},
      {"value missing", NSFItemAppend(n, 0, "V", 1, TYPE_TEXT, nullptr, 3)},
      {"empty name", NSFItemSetText(n, "", "x", MAXWORD)},
      {"append to a number as a list",
       (NSFItemSetNumber(n, "Num", &one), NSFItemAppendTextList(n, "Num", "x", 1, TRUE))},
  };
  for (const Case& c : cases) EXPECT_EQ(ERR_INVALID_ARG, c.got) << c.name;
  // None of the refused calls added an item. Only Num, set by NSFItemSetNumber in the last case,
  // is on the note.
  EXPECT_EQ(1u, Scan(n).size()) << "only the number item was added";
  NSFNoteClose(n);
}

TEST_F(ItemsTest, NoteLifecycle) {
  NOTEHANDLE n;
  ASSERT_EQ(NOERROR, NSFNoteCreate(db_, &n));
  NOTEID id = 99;
  NSFNoteGetInfo(n, _NOTE_ID, &id);
  // A new note has id 0 until its first update.
  EXPECT_EQ(0u, id) << "no id before the first update";
  WORD cls = NOTE_CLASS_FORM;
  // The class is set before the first update and is read back after the note is reopened.
  NSFNoteSetInfo(n, _NOTE_CLASS, &cls);
  UNID unid;
  NSFNoteGetInfo(n, _NOTE_UNID, &unid);
  ASSERT_EQ(NOERROR, NSFNoteUpdate(n, 0));
  NSFNoteGetInfo(n, _NOTE_ID, &id);
  EXPECT_NE(0u, id);
  ASSERT_EQ(NOERROR, NSFNoteUpdate(n, 0));
  NOTEID same = 0;
  NSFNoteGetInfo(n, _NOTE_ID, &same);
  EXPECT_EQ(id, same) << "a second update keeps the id";
  NSFNoteClose(n);

  ASSERT_EQ(NOERROR, NSFNoteOpen(db_, id, 0, &n));
  WORD clsBack = 0;
  UNID unidBack;
  DBHANDLE dbBack = 0;
  NSFNoteGetInfo(n, _NOTE_CLASS, &clsBack);
  NSFNoteGetInfo(n, _NOTE_UNID, &unidBack);
  NSFNoteGetInfo(n, _NOTE_DB, &dbBack);
  EXPECT_EQ(NOTE_CLASS_FORM, clsBack);
  // The UNID read before the first update matches the stored one, so the note already had its UNID
  // when it was created.
  EXPECT_EQ(0, memcmp(&unid, &unidBack, sizeof unid));
  EXPECT_EQ(db_, dbBack);

  ASSERT_EQ(NOERROR, NSFNoteDelete(db_, id, 0));
  EXPECT_EQ(ERR_NOTE_NOT_FOUND, NSFNoteDelete(db_, id, 0));
  NOTEHANDLE gone;
  EXPECT_EQ(ERR_NOTE_NOT_FOUND, NSFNoteOpen(db_, id, 0, &gone));
  // Updating a handle that was still open when its note was deleted fails, and does not store the
  // note again.
  EXPECT_EQ(ERR_NOTE_DELETED, NSFNoteUpdate(n, 0)) << "an open note deleted meanwhile is not brought back";
  NSFNoteClose(n);
  // The new note's id differs from the deleted note's id.
  EXPECT_NE(id, AddNote(db_, NOTE_CLASS_DOCUMENT, {{"A", "b"}})) << "ids are not reused";
}

}  // namespace
