// Views on a real database: view notes as the add-in writes them and as
// runtime code writes them, collections, finding by key and reading
// entries.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "notesapi/formula.h"
#include "notesapi/nif.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"
#include "notesapi/status.h"
#include "platform/coding.h"
#include "platform/view/view_design.h"
#include "platform/view/view_format.h"
#include "util/fwtext.h"

namespace {

struct Column {
  std::string title;
  std::string formula;
};

// $ViewFormat exactly as the add-in builds it, field by field.
std::string AddInViewFormat(const std::vector<Column>& cols, const std::vector<std::string>& compiled) {
  // The buffer is laid out in a fixed order: a 10-byte header carrying the column count, one
  // 32-byte record per column, then all column texts, then a fixed trailer, then one 46-byte block
  // per column. The constants are written exactly as given. With no columns, only the header and
  // trailer remain, which totals the 48 bytes the first test expects.
  std::string b;
  b.push_back(1);
  b.push_back(0);
  // The column count is written as 16 bits, so it must stay below 65536.
  xrq::PutFixed16(&b, (uint16_t)cols.size());
  xrq::PutFixed16(&b, 0);
  xrq::PutFixed16(&b, 0x001A);
  xrq::PutFixed16(&b, 0);
  for (size_t i = 0; i < cols.size(); i++) {
    uint16_t len = (uint16_t)cols[i].title.size();
    for (uint16_t w :
         {(uint16_t)0x4356, (uint16_t)0, len, len, (uint16_t)compiled[i].size(), (uint16_t)0, (uint16_t)(8 * len)})
      xrq::PutFixed16(&b, w);
    xrq::PutFixed32(&b, 0x0A000001);
    xrq::PutFixed16(&b, 0);
    xrq::PutFixed32(&b, 0);
    xrq::PutFixed32(&b, 0);
    xrq::PutFixed16(&b, 2);
    xrq::PutFixed16(&b, 0x2000);
  }
  // The texts of all columns follow all of the records rather than sitting beside each record.
  // With two columns, the texts therefore start at byte 10 + 2 * 32 = 74.
  for (size_t i = 0; i < cols.size(); i++) b += cols[i].title + cols[i].title + compiled[i];
  for (uint16_t w : {(uint16_t)38, (uint16_t)1, (uint16_t)0}) xrq::PutFixed16(&b, w);
  for (uint32_t f : {0x0A000101u, 0x0A000001u, 0x0A000001u}) xrq::PutFixed32(&b, f);
  for (uint16_t w : {(uint16_t)0, (uint16_t)0, (uint16_t)0x2BAD}) xrq::PutFixed16(&b, w);
  b.push_back(1);
  b.push_back(0);
  xrq::PutFixed16(&b, 1);
  b.push_back(1);
  b.push_back(1);
  b.append(8, '\0');
  // After the trailer, each column gets one more block: a 16-bit word, a 32-bit word and 40 zero
  // bytes.
  for (size_t i = 0; i < cols.size(); i++) {
    xrq::PutFixed16(&b, 0x4357);
    xrq::PutFixed32(&b, 0x0A000001);
    b.append(40, '\0');
  }
  return b;
}

// Each test gets a fresh temporary data directory and a notes.ini naming the server. It runs the
// runtime on that directory and works in a newly created database, site/v.nsf, held open in db_.
// TearDown undoes these steps in reverse order.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/xrq-view-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    std::ofstream(dir_ + "/notes.ini") << "ServerName=CN=xrq/O=Local\n";
    // Runtime logging to stdout is off while the test runs; TearDown turns it back on.
    OSLogToStdout(FALSE);
    ASSERT_EQ(NOERROR, OSRuntimeInit(dir_.c_str()));
    ASSERT_EQ(NOERROR, NSFDbCreate("site/v.nsf"));
    ASSERT_EQ(NOERROR, NSFDbOpen("site/v.nsf", &db_));
  }
  void TearDown() override {
    NSFDbClose(db_);
    OSRuntimeTerm();
    OSLogToStdout(TRUE);
    std::filesystem::remove_all(dir_);
  }

  // A document: texts (a value with ';' becomes a text list) and numbers.
  NOTEID AddDoc(const std::vector<std::pair<std::string, std::string>>& texts,
                const std::vector<std::pair<std::string, double>>& numbers = {}) {
    // A value without ';' becomes one text item. Otherwise each ';'-separated part is appended to
    // a text list. For example, "a;b" gives the list a, b, and "a;" gives "a" and an empty entry,
    // because the part after the last ';' is still appended.
    NOTEHANDLE note;
    EXPECT_EQ(NOERROR, NSFNoteCreate(db_, &note));
    for (const auto& [name, value] : texts) {
      if (value.find(';') == std::string::npos) {
        EXPECT_EQ(NOERROR, NSFItemSetText(note, name.c_str(), value.data(), (WORD)value.size()));
        continue;
      }
      size_t start = 0;
      for (;;) {
        size_t end = value.find(';', start);
        // When no ';' is left, end is npos and end - start is a huge count, so substr takes the
        // rest of the value.
        std::string part = value.substr(start, end - start);
        EXPECT_EQ(NOERROR, NSFItemAppendTextList(note, name.c_str(), part.data(), (WORD)part.size(), TRUE));
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
    for (const auto& [name, value] : numbers) EXPECT_EQ(NOERROR, NSFItemSetNumber(note, name.c_str(), &value));
    // The note is stored before its id is read, so the returned id is that of the saved document.
    EXPECT_EQ(NOERROR, NSFNoteUpdate(note, 0));
    NOTEID id = 0;
    NSFNoteGetInfo(note, _NOTE_ID, &id);
    NSFNoteClose(note);
    return id;
  }

  // A view note written with the calls and the layout the add-in uses.
  NOTEID AddInView(const std::string& title, const std::string& selection, const std::vector<Column>& cols) {
    // The selection is compiled into sel. Each column formula is compiled on its own, and its
    // bytes are kept for $ViewFormat. The column is then named as a summary item of sel and merged
    // into it, so the stored $Formula carries the selection together with every column.
    NOTEHANDLE note;
    EXPECT_EQ(NOERROR, NSFNoteCreate(db_, &note));
    WORD cls = NOTE_CLASS_VIEW;
    NSFNoteSetInfo(note, _NOTE_CLASS, &cls);
    EXPECT_EQ(NOERROR, NSFItemSetText(note, "$TITLE", title.c_str(), MAXWORD));
    FORMULAHANDLE sel;
    WORD len, errOffset, ignored;
    STATUS err;
    // Only the returned status is checked; the error code and offset outputs are discarded.
    EXPECT_EQ(NOERROR, NSFFormulaCompile(nullptr, 0, selection.c_str(), (WORD)selection.size(), &sel, &len, &err,
                                         &ignored, &ignored, &errOffset, &ignored));
    std::vector<std::string> compiled;
    for (const Column& c : cols) {
      FORMULAHANDLE h;
      EXPECT_EQ(NOERROR,
                NSFFormulaCompile(c.title.c_str(), (WORD)c.title.size(), c.formula.c_str(), (WORD)c.formula.size(), &h,
                                  &len, &err, &ignored, &ignored, &errOffset, &ignored));
      // The compiled bytes are copied into a std::string before h is freed, so they stay valid for
      // AddInViewFormat.
      compiled.emplace_back((const char*)OSLockObject(h), len);
      OSUnlockObject(h);
      EXPECT_EQ(NOERROR, NSFFormulaSummaryItem(sel, c.title.c_str(), (WORD)c.title.size()));
      EXPECT_EQ(NOERROR, NSFFormulaMerge(h, sel));
      OSMemFree(h);
    }
    // The size is read only after all merges, because each merge adds to sel.
    EXPECT_EQ(NOERROR, NSFFormulaGetSize(sel, &len));
    EXPECT_EQ(NOERROR, NSFItemAppend(note, ITEM_SUMMARY, "$Formula", 8, TYPE_FORMULA, OSLockObject(sel), len));
    OSMemFree(sel);
    std::string format = AddInViewFormat(cols, compiled);
    EXPECT_EQ(NOERROR, NSFItemAppend(note, ITEM_SUMMARY, "$ViewFormat", 11, TYPE_VIEW_FORMAT, format.data(),
                                     (DWORD)format.size()));
    EXPECT_EQ(NOERROR, NSFNoteUpdate(note, 0));
    NOTEID id = 0;
    NSFNoteGetInfo(note, _NOTE_ID, &id);
    NSFNoteClose(note);
    return id;
  }

  // The same database handle is passed for both database arguments. A failure is recorded through
  // EXPECT, and the handle is still returned.
  HCOLLECTION Open(NOTEID view) {
    HCOLLECTION c = NULLHANDLE;
    EXPECT_EQ(NOERROR, NIFOpenCollection(db_, db_, view, 0, NULLHANDLE, &c, nullptr, nullptr, nullptr, nullptr));
    return c;
  }

  // Every entry, read the way the add-in purges a view: from a zeroed
  // position, skip 1 and read all, again while more is signalled.
  std::vector<NOTEID> ReadAll(HCOLLECTION c, int* calls = nullptr) {
    COLLECTIONPOSITION pos;
    std::memset(&pos, 0, sizeof pos);
    std::vector<NOTEID> ids;
    WORD signal;
    int n = 0;
    do {
      HANDLE buf = NULLHANDLE;
      DWORD got = 0;
      EXPECT_EQ(NOERROR, NIFReadEntries(c, &pos, NAVIGATE_NEXT, 1, NAVIGATE_NEXT, MAXDWORD, READ_MASK_NOTEID, &buf,
                                        nullptr, nullptr, &got, &signal));
      n++;
      // A call that returns no entries leaves buf NULLHANDLE, so the loop ends even if more was
      // signalled.
      if (buf == NULLHANDLE) break;
      const NOTEID* p = (const NOTEID*)OSLockObject(buf);
      ids.insert(ids.end(), p, p + got);
      OSMemFree(buf);
    } while (signal & SIGNAL_MORE_TO_DO);
    if (calls) *calls = n;
    return ids;
  }

  // The entry index is 1-based. The entry's column values come back joined by '\n', as the next
  // test's expectations show.
  std::string EntryText(HCOLLECTION c, DWORD index) {
    char buf[256];
    EXPECT_EQ(NOERROR, NIFGetEntryText(c, index, buf, sizeof buf));
    return buf;
  }

  std::string dir_;
  DBHANDLE db_ = NULLHANDLE;
};

TEST_F(ViewTest, TheWriterProducesTheAddInLayout) {
  // Each title also serves as the column's item name, so "City" comes back as itemName.
  std::vector<Column> cols = {{"Name", "Name"}, {"City", "City"}};
  std::vector<std::string> compiled;
  std::vector<xrq::ViewFormatColumn> mine;
  for (const Column& c : cols) {
    FORMULAHANDLE h;
    WORD len;
    // The lengths are given as 4 literally, because "Name", "City" and both formulas are four
    // characters long.
    ASSERT_EQ(NOERROR, NSFFormulaCompile(c.title.c_str(), 4, c.formula.c_str(), 4, &h, &len, nullptr, nullptr, nullptr,
                                         nullptr, nullptr));
    compiled.emplace_back((const char*)OSLockObject(h), len);
    mine.push_back({c.title, c.title, compiled.back(), 0});
    OSMemFree(h);
  }
  // The encoder must match the add-in builder byte for byte, both for two columns and for none.
  EXPECT_EQ(xrq::EncodeViewFormat(mine), AddInViewFormat(cols, compiled));
  EXPECT_EQ(xrq::EncodeViewFormat({}).size(), 48u);
  EXPECT_EQ(xrq::EncodeViewFormat({}), AddInViewFormat({}, {}));

  std::vector<xrq::ViewFormatColumn> back;
  ASSERT_TRUE(
      xrq::DecodeViewFormat(AddInViewFormat(cols, compiled).data(), AddInViewFormat(cols, compiled).size(), &back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].itemName, "City");
  EXPECT_EQ(back[1].formula, compiled[1]);
  // The cut keeps the 10-byte header, the two 32-byte column records and 20 bytes of text, so
  // decoding runs out of data inside the text area.
  std::string cut = AddInViewFormat(cols, compiled).substr(0, 10 + 64 + 20);  // ends inside the texts
  EXPECT_FALSE(xrq::DecodeViewFormat(cut.data(), cut.size(), &back));
}

TEST_F(ViewTest, AddInViewSelectsDocumentsWithTheirColumns) {
  // Four documents are added. Only order and invoice should be selected. The invoice stores "Form"
  // rather than "FORM", so item names match regardless of case. The last document's value "order"
  // differs in case from "Order", so value comparison is case-sensitive.
  NOTEID order = AddDoc({{"FORM", "Order"}, {"Customer", "Acme"}}, {{"Price", 10}, {"Qty", 3}});
  AddDoc({{"FORM", "Memo"}, {"Customer", "Nobody"}});
  NOTEID invoice = AddDoc({{"Form", "Invoice"}, {"Customer", "Bolt"}}, {{"Price", 2.5}, {"Qty", 2}});
  AddDoc({{"FORM", "order"}, {"Customer", "lower case form"}});
  // The columns are worked out per document. Total gives 10 * 3 = 30 for the order and 2.5 * 2 = 5
  // for the invoice. Id gives "NT" plus the note id as eight hex digits when the @If condition
  // holds, and "?" otherwise.
  NOTEID view = AddInView("Orders|orders", "((FORM=\"Order\") | (FORM=\"Invoice\"))",
                          {{"Customer", "Customer"},
                           {"Total", "Price * Qty"},
                           {"Id", "@If(@Created <= @Modified & @Length(@DocumentUniqueID) = 32; @NoteID; \"?\")"}});

  HCOLLECTION c = Open(view);
  DWORD entries = 0;
  WORD columns = 0;
  ASSERT_EQ(NOERROR, NIFGetCollectionInfo(c, &entries, &columns));
  EXPECT_EQ(entries, 2u);
  EXPECT_EQ(columns, 3u);
  EXPECT_EQ(ReadAll(c), (std::vector<NOTEID>{order, invoice}));  // no sorted column: note-id order
  char id[16];
  fw_format(id, sizeof id, "NT%08X", order);
  EXPECT_EQ(EntryText(c, 1), "Acme\n30\n" + std::string(id));
  fw_format(id, sizeof id, "NT%08X", invoice);
  EXPECT_EQ(EntryText(c, 2), "Bolt\n5\n" + std::string(id));
  char title[16];
  // Column titles are indexed from 0, so index 1 is "Total", the second column. Entries, by
  // contrast, are indexed from 1.
  ASSERT_EQ(NOERROR, NIFGetColumnTitle(c, 1, title, sizeof title));
  EXPECT_STREQ(title, "Total");
  // Unsorted: the first column is searched.
  COLLECTIONPOSITION pos;
  DWORD matches = 0;
  // With no sorted column, the search runs over the first column, Customer. The lowercase "bolt"
  // matches "Bolt", which is entry 2.
  ASSERT_EQ(NOERROR, NIFFindByName(c, "bolt", FIND_CASE_INSENSITIVE, &pos, &matches));
  EXPECT_EQ(pos.Tumbler[0], 2u);
  EXPECT_EQ(NOERROR, NIFCloseCollection(c));
  // Once a collection is closed, its handle is rejected by a second close and by every later call.
  EXPECT_EQ(ERR_INVALID_HANDLE, NIFCloseCollection(c));
  EXPECT_EQ(ERR_INVALID_HANDLE, NIFGetCollectionInfo(c, &entries, &columns));

  // A view without columns, and one selecting everything.
  NOTEID bare = AddInView("All", "@ALL", {});
  c = Open(bare);
  ASSERT_EQ(NOERROR, NIFGetCollectionInfo(c, &entries, &columns));
  EXPECT_EQ(entries, 4u);
  EXPECT_EQ(columns, 0u);
  EXPECT_EQ(ERR_NOT_FOUND, NIFFindByName(c, "x", 0, &pos, &matches));
  NIFCloseCollection(c);
}

TEST_F(ViewTest, SortedViewFindsKeysIgnoringCaseInLists) {
  NOTEID jane = AddDoc({{"Form", "Person"}, {"FullName", "CN=Jane Doe/O=Acme;Jane Doe/Acme"}, {"ShortName", "jdoe"}});
  NOTEID bob = AddDoc({{"Form", "Person"}, {"FullName", "CN=Bob Roe/O=Acme;Bob Roe/Acme"}, {"ShortName", "broe"}});
  NOTEID jane2 = AddDoc({{"Form", "Person"}, {"FullName", "CN=Jane Doe/O=Other;Jane Doe/Other"}, {"ShortName", "jd2"}});
  // The Group document fails the SELECT and never appears in the view.
  AddDoc({{"Form", "Group"}, {"ListName", "Jane Doe"}});
  NOTEID view;
  ASSERT_EQ(NOERROR,
            xrq::WriteViewNote(
                db_, "($Users)|Users", "SELECT Form = \"Person\"",
                {{"Key", "@Name([CN]; FullName) : FullName : ShortName", true}, {"Short", "ShortName", false}}, &view));
  NOTEID found = 0;
  // Finding the view by "users" shows that the design note can be found by the name after '|' in a
  // different case.
  ASSERT_EQ(NOERROR, NIFFindDesignNote(db_, "users", NOTE_CLASS_VIEW, &found));
  EXPECT_EQ(found, view);

  HCOLLECTION c = Open(view);
  // One entry per distinct key value, sorted ignoring case; equal keys in
  // note-id order.
  EXPECT_EQ(ReadAll(c), (std::vector<NOTEID>{bob, bob, bob, bob, jane, jane2, jane, jane2, jane, jane2, jane2, jane}));

  struct Case {
    const char* key;
    WORD flags;
    STATUS status;
    DWORD position, matches;
  } cases[] = {
      {"jane doe", FIND_CASE_INSENSITIVE, NOERROR, 7, 2},
      {"Jane Doe", 0, NOERROR, 7, 2},
      {"jane doe", 0, ERR_NOT_FOUND, 0, 0},
      {"JDOE", FIND_CASE_INSENSITIVE, NOERROR, 12, 1},
      {"jd2", 0, NOERROR, 11, 1},
      {"cn=bob roe/o=acme", FIND_CASE_INSENSITIVE, NOERROR, 4, 1},
      {"Bob", FIND_CASE_INSENSITIVE, ERR_NOT_FOUND, 0, 0},  // whole values only
      {"", FIND_CASE_INSENSITIVE, ERR_NOT_FOUND, 0, 0},
  };
  for (const Case& k : cases) {
    COLLECTIONPOSITION pos;
    // matches starts at 99, so a successful find must overwrite it.
    DWORD matches = 99;
    STATUS s = NIFFindByName(c, k.key, k.flags, &pos, &matches);
    // ERR() strips the extra status bits before the comparison.
    EXPECT_EQ(ERR(s), k.status) << k.key;
    if (s != NOERROR) continue;
    EXPECT_EQ(pos.Tumbler[0], k.position) << k.key;
    EXPECT_EQ(matches, k.matches) << k.key;
  }

  // The matches of a key are read from the position found.
  COLLECTIONPOSITION at;
  DWORD count;
  // Reading from the found position with NAVIGATE_CURRENT and no skip starts at entry 7 itself. A
  // count of two covers both "Jane Doe" entries.
  ASSERT_EQ(NOERROR, NIFFindByName(c, "JANE DOE", FIND_CASE_INSENSITIVE, &at, &count));
  HANDLE ids;
  DWORD n;
  ASSERT_EQ(NOERROR, NIFReadEntries(c, &at, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, count, READ_MASK_NOTEID, &ids, nullptr,
                                    nullptr, &n, nullptr));
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(std::vector<NOTEID>((const NOTEID*)OSLockObject(ids), (const NOTEID*)OSLockObject(ids) + 2),
            (std::vector<NOTEID>{jane, jane2}));
  OSMemFree(ids);
  // Entry 7 holds jane's values: the key "Jane Doe", then her ShortName from the Short column.
  EXPECT_EQ(EntryText(c, 7), "Jane Doe\njdoe");

  // The entry at the found position, read as the configuration reader does.
  COLLECTIONPOSITION pos;
  DWORD matches;
  // "broe" is entry 3; reading one entry from that position gives Bob's document.
  ASSERT_EQ(NOERROR, NIFFindByName(c, "broe", FIND_CASE_INSENSITIVE, &pos, &matches));
  HANDLE buf;
  DWORD got;
  ASSERT_EQ(NOERROR, NIFReadEntries(c, &pos, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, 1, READ_MASK_NOTEID, &buf, nullptr,
                                    nullptr, &got, nullptr));
  ASSERT_EQ(got, 1u);
  EXPECT_EQ(*(const NOTEID*)OSLockObject(buf), bob);
  OSMemFree(buf);
  NIFCloseCollection(c);
}

TEST_F(ViewTest, ReadEntriesNavigation) {
  std::vector<NOTEID> ids;
  // The view has no columns, so its five entries are in note-id order, which is the same as the
  // order of ids.
  for (int i = 0; i < 5; i++) ids.push_back(AddDoc({{"Form", "Doc"}}));
  NOTEID view;
  ASSERT_EQ(NOERROR, xrq::WriteViewNote(db_, "Docs", "@All", {}, &view));
  HCOLLECTION c = Open(view);
  struct Case {
    const char* name;
    DWORD start;
    WORD skipNav;
    DWORD skip;
    WORD returnNav;
    DWORD count;
    DWORD skipped, first, returned, end;  // first: 1-based index of the first returned entry
  } cases[] = {
      {"from the start, skip 1, all", 0, NAVIGATE_NEXT, 1, NAVIGATE_NEXT, MAXDWORD, 1, 1, 5, 5},
      {"from the start, no skip", 0, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, 2, 0, 1, 2, 2},
      {"at a found entry, one", 3, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, 1, 0, 3, 1, 3},
      {"skip 2 from 2", 2, NAVIGATE_NEXT, 2, NAVIGATE_NEXT, MAXDWORD, 2, 4, 2, 5},
      {"current returns one only", 2, NAVIGATE_CURRENT, 0, NAVIGATE_CURRENT, 10, 0, 2, 1, 2},
      {"past the end", 5, NAVIGATE_NEXT, 1, NAVIGATE_NEXT, MAXDWORD, 1, 0, 0, 5},
      {"skip beyond the end", 1, NAVIGATE_NEXT, 50, NAVIGATE_NEXT, MAXDWORD, 5, 0, 0, 5},
      {"position beyond the end", 99, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, 1, 0, 0, 0, 5},
      {"count 0", 1, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, 0, 0, 0, 0, 1},
  };
  for (const Case& k : cases) {
    COLLECTIONPOSITION pos;
    std::memset(&pos, 0, sizeof pos);
    pos.Tumbler[0] = k.start;
    // Every output starts at a non-zero value, so each one is shown to be written. This includes
    // buf, which must become NULLHANDLE when nothing is returned.
    HANDLE buf = 123;
    DWORD skipped = 99, returned = 99;
    WORD signal = 99, length = 99;
    ASSERT_EQ(NOERROR, NIFReadEntries(c, &pos, k.skipNav, k.skip, k.returnNav, k.count, READ_MASK_NOTEID, &buf, &length,
                                      &skipped, &returned, &signal))
        << k.name;
    EXPECT_EQ(skipped, k.skipped) << k.name;
    EXPECT_EQ(returned, k.returned) << k.name;
    // All five entries fit in one read, so no case signals more to do.
    EXPECT_EQ(signal, 0) << k.name;
    EXPECT_EQ(pos.Tumbler[0], k.end) << k.name;
    // The reported length is the byte size of the returned note ids.
    EXPECT_EQ(length, k.returned * sizeof(NOTEID)) << k.name;
    if (k.returned == 0) {
      EXPECT_EQ(buf, NULLHANDLE) << k.name;
      continue;
    }
    const NOTEID* p = (const NOTEID*)OSLockObject(buf);
    EXPECT_EQ(std::vector<NOTEID>(p, p + returned),
              std::vector<NOTEID>(ids.begin() + (k.first - 1), ids.begin() + (k.first - 1 + k.returned)))
        << k.name;
    OSMemFree(buf);
  }
  NIFCloseCollection(c);
}

TEST_F(ViewTest, ALargeViewIsReadWholeAcrossBuffers) {
  // Every tenth document is "Other", so about nine tenths of the NIF_MAX_ENTRIES_PER_READ + 500
  // documents are selected. That exceeds one read only while the limit is below roughly 4500,
  // which the ASSERT_GT checks. ReadAll must then take exactly two calls.
  const int kDocs = NIF_MAX_ENTRIES_PER_READ + 500;
  std::vector<NOTEID> expected;
  for (int i = 0; i < kDocs; i++) {
    NOTEID id = AddDoc({{"FORM", i % 10 == 9 ? "Other" : "MediaAsset"}});
    if (i % 10 != 9) expected.push_back(id);
  }
  ASSERT_GT(expected.size(), (size_t)NIF_MAX_ENTRIES_PER_READ);
  NOTEID view = AddInView("(media)|htmlmedia", "FORM = \"MediaAsset\"", {});
  HCOLLECTION c = Open(view);
  int calls = 0;
  std::vector<NOTEID> got = ReadAll(c, &calls);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(got, expected);

  // Documents deleted while the view is read (as the media purge does)
  // leave the open collection as it was; a new one no longer has them.
  for (size_t i = 0; i < got.size(); i += 2) ASSERT_EQ(NOERROR, NSFNoteDelete(db_, got[i], 0));
  // The collection opened before the deletions still returns every original id.
  EXPECT_EQ(ReadAll(c), expected);
  NIFCloseCollection(c);
  c = Open(view);
  DWORD entries;
  NIFGetCollectionInfo(c, &entries, nullptr);
  EXPECT_EQ(entries, expected.size() / 2);
  NIFCloseCollection(c);
}

TEST_F(ViewTest, BrokenViewsAndHandlesFail) {
  NOTEID doc = AddDoc({{"Form", "x"}});
  HCOLLECTION c = NULLHANDLE;
  // A document is no view: it has no $Formula.
  EXPECT_EQ(ERR_ITEM_NOT_FOUND, NIFOpenCollection(db_, db_, doc, 0, 0, &c, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(c, NULLHANDLE);
  EXPECT_NE(NOERROR, NIFOpenCollection(db_, db_, 9999, 0, 0, &c, nullptr, nullptr, nullptr, nullptr));
  // db_ + 1000 is a database handle that was never issued.
  EXPECT_EQ(ERR_INVALID_HANDLE, NIFOpenCollection(db_ + 1000, db_, doc, 0, 0, &c, nullptr, nullptr, nullptr, nullptr));

  // Damaged $Formula and $ViewFormat.
  for (const char* item : {"$Formula", "$ViewFormat"}) {
    NOTEID view;
    ASSERT_EQ(NOERROR, xrq::WriteViewNote(db_, "V", "@All", {{"A", "Form", true}}, &view));
    NOTEHANDLE note;
    ASSERT_EQ(NOERROR, NSFNoteOpen(db_, view, 0, &note));
    WORD type;
    // The item's type is read first, so the 3-byte replacement keeps the original type and only
    // its content is damaged.
    ASSERT_EQ(NOERROR, NSFItemInfo(note, item, (WORD)strlen(item), &type, nullptr, nullptr, nullptr));
    ASSERT_EQ(NOERROR, NSFItemDelete(note, item, (WORD)strlen(item)));
    ASSERT_EQ(NOERROR, NSFItemAppend(note, ITEM_SUMMARY, item, (WORD)strlen(item), type, "\x01\x00\x05", 3));
    ASSERT_EQ(NOERROR, NSFNoteUpdate(note, 0));
    NSFNoteClose(note);
    EXPECT_EQ(ERR_BAD_RECORD, NIFOpenCollection(db_, db_, view, 0, 0, &c, nullptr, nullptr, nullptr, nullptr)) << item;
  }

  // Bad selection or column formulas write nothing.
  NOTEID id = 5;
  EXPECT_EQ(ERR_FORMULA_COMPILE, xrq::WriteViewNote(db_, "Bad", "Form = ", {}, &id));
  EXPECT_EQ(ERR_FORMULA_COMPILE, xrq::WriteViewNote(db_, "Bad", "@All", {{"A", "@Nope", false}}, &id));
  EXPECT_EQ(id, 0u);
  NOTEID none;
  EXPECT_EQ(ERR_NOT_FOUND, ERR(NIFFindDesignNote(db_, "Bad", NOTE_CLASS_VIEW, &none)));

  COLLECTIONPOSITION pos{};
  DWORD n;
  char buf[8];
  // 12345 was never issued as a collection handle.
  EXPECT_EQ(ERR_INVALID_HANDLE, NIFFindByName(12345, "x", 0, &pos, &n));
  EXPECT_EQ(ERR_INVALID_HANDLE,
            NIFReadEntries(12345, &pos, 0, 0, 1, 1, READ_MASK_NOTEID, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(ERR_INVALID_HANDLE, NIFGetEntryText(12345, 1, buf, sizeof buf));
}

}  // namespace
