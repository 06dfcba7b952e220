/*
 * Tests the conversion of ODS types to and from their stored form. ODSLength gives each type's
 * stored size. ODSWriteMemory and ODSReadMemory move a count of structs through a byte cursor and
 * advance it by the stored size. ODSReadRecordHeader parses a record's signature, header size and
 * length, with bounds checks. kTypes drives a round trip for every type, and fixed cases pin the
 * exact bytes of the records the add-in builds.
 */
#include "notesapi/ods.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "notesapi/status.h"

namespace {

// Formats bytes as uppercase hex pairs separated by spaces; for example {0x85, 0xFF} becomes "85
// FF".
std::string Hex(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; i++) {
    if (i) s += ' ';
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

// " 00" n times.
std::string Zeros(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += " 00";
  return s;
}

// Every stored type with its struct size in memory and its stored size.
struct TypeRow {
  const char* name;
  WORD type;
  size_t structSize;
  WORD storedSize;
};
// structSize is the in-memory size, which may include padding, while storedSize is the packed
// stored size. The round trip needs both.
const TypeRow kTypes[] = {
    {"WORD", ODS_WORD, sizeof(WORD), 2},
    {"LIST", ODS_LIST, sizeof(LIST), 2},
    {"VIEW_TABLE_FORMAT", ODS_VIEW_TABLE_FORMAT, sizeof(VIEW_TABLE_FORMAT), 10},
    {"VIEW_TABLE_FORMAT2", ODS_VIEW_TABLE_FORMAT2, sizeof(VIEW_TABLE_FORMAT2), 38},
    {"VIEW_COLUMN_FORMAT", ODS_VIEW_COLUMN_FORMAT, sizeof(VIEW_COLUMN_FORMAT), 32},
    {"VIEW_COLUMN_FORMAT2", ODS_VIEW_COLUMN_FORMAT2, sizeof(VIEW_COLUMN_FORMAT2), 46},
    {"CDPARAGRAPH", ODS_CDPARAGRAPH, sizeof(CDPARAGRAPH), 2},
    {"CDPABDEFINITION", ODS_CDPABDEFINITION, sizeof(CDPABDEFINITION), 70},
    {"CDPABREFERENCE", ODS_CDPABREFERENCE, sizeof(CDPABREFERENCE), 4},
    {"CDTEXT", ODS_CDTEXT, sizeof(CDTEXT), 8},
    {"CDDOCUMENT", ODS_CDDOCUMENT, sizeof(CDDOCUMENT), 24},
    {"CDFIELD", ODS_CDFIELD, sizeof(CDFIELD), 36},
    {"CDHOTSPOTBEGIN", ODS_CDHOTSPOTBEGIN, sizeof(CDHOTSPOTBEGIN), 12},
    {"CDHOTSPOTEND", ODS_CDHOTSPOTEND, sizeof(CDHOTSPOTEND), 2},
    {"CDHTMLBEGIN", ODS_CDHTMLBEGIN, sizeof(CDHTMLBEGIN), 8},
    {"CDHTMLEND", ODS_CDHTMLEND, sizeof(CDHTMLEND), 8},
};

// Writes two records of every type filled with a byte pattern, reads them
// back into structs holding a different pattern and writes those again:
// both writes must give the same bytes, exactly ODSLength each, and every
// stored byte must have come from a field (none left zero).
TEST(Ods, EveryRecordReadsBackEqualWithItsSize) {
  for (const TypeRow& t : kTypes) {
    EXPECT_EQ(t.storedSize, ODSLength(t.type)) << t.name;
    std::vector<uint8_t> a(2 * t.structSize), b(2 * t.structSize);
    // The pattern bytes run from 0x11 to 0xF0 and are never zero, so a zero in the written output
    // can only be a byte that no field filled.
    for (size_t i = 0; i < a.size(); i++) a[i] = (uint8_t)(0x11 + i * 7 % 0xE0);
    // b starts as 0xEE throughout, so the read has to overwrite every field for the second write
    // to match the first.
    std::memset(b.data(), 0xEE, b.size());

    // Four zeroed bytes past the two records catch any write beyond 2 * storedSize.
    std::vector<uint8_t> first(2 * t.storedSize + 4, 0), second(2 * t.storedSize + 4, 0);
    void* p = first.data();
    ASSERT_EQ(NOERROR, ODSWriteMemory(&p, t.type, a.data(), 2)) << t.name;
    EXPECT_EQ(first.data() + 2 * t.storedSize, p) << t.name;
    for (size_t i = 0; i < 2u * t.storedSize; i++) EXPECT_NE(0, first[i]) << t.name << " byte " << i;
    EXPECT_EQ(0, first[2 * t.storedSize]) << t.name << " wrote past its size";

    const void* q = first.data();
    ASSERT_EQ(NOERROR, ODSReadMemory(&q, t.type, b.data(), 2)) << t.name;
    EXPECT_EQ(first.data() + 2 * t.storedSize, q) << t.name;
    p = second.data();
    ASSERT_EQ(NOERROR, ODSWriteMemory(&p, t.type, b.data(), 2)) << t.name;
    // Comparing the whole buffers, tails included, shows that reading and writing again loses
    // nothing.
    EXPECT_EQ(Hex(first.data(), first.size()), Hex(second.data(), second.size())) << t.name;
  }
}

// Values come out little-endian, and header lengths are written as given. For example, 17 becomes
// "11 00" even though the hotspot begin record stores only 12 bytes.
TEST(Ods, StoredLayoutOfTheRecordsTheAddInBuilds) {
  struct Case {
    const char* name;
    WORD type;
    std::function<void(void*)> fill;
    std::string want;
  } cases[] = {
      {"CDTEXT with the default font", ODS_CDTEXT,
       [](void* r) { *(CDTEXT*)r = {{CDSIG_TEXT, 12}, DEFAULT_FONT_ID}; }, "85 FF 0C 00 01 00 00 0A"},
      {"CDPARAGRAPH", ODS_CDPARAGRAPH, [](void* r) { *(CDPARAGRAPH*)r = {{0x81, 2}}; }, "81 02"},
      {"CDPABREFERENCE", ODS_CDPABREFERENCE, [](void* r) { *(CDPABREFERENCE*)r = {{0x83, 4}, 1}; },
       "83 04 01 00"},
      {"CDHOTSPOTBEGIN of an action", ODS_CDHOTSPOTBEGIN,
       [](void* r) { *(CDHOTSPOTBEGIN*)r = {{CDSIG_HOTSPOTBEGIN, 17}, 2, 0x15, 5}; },
       "A9 FF 11 00 02 00 15 00 00 00 05 00"},
      {"CDHTMLBEGIN", ODS_CDHTMLBEGIN, [](void* r) { *(CDHTMLBEGIN*)r = {{CDSIG_HTMLBEGIN, 8}, {0, 0, 0, 0}}; },
       "CC FF 08 00 00 00 00 00"},
      {"view table format", ODS_VIEW_TABLE_FORMAT,
       [](void* r) { *(VIEW_TABLE_FORMAT*)r = {1, 0, 2, 0, 0x001A, 0}; }, "01 00 02 00 00 00 1A 00 00 00"},
      {"CDPABDEFINITION margins and tab", ODS_CDPABDEFINITION,
       [](void* r) {
         // The memset clears padding and unset fields, so the expected zeros do not depend on what
         // was on the stack.
         CDPABDEFINITION d;
         std::memset(&d, 0, sizeof d);
         d.Header = {CDSIG_PABDEFINITION, 70};
         d.PABID = 1;
         d.JustifyMode = JUSTIFY_CENTER;
         d.LeftMargin = 1440;
         d.FirstLineLeftMargin = 1440;
         d.Tab[0] = 720;
         d.Flags2 = 0x0102;
         *(CDPABDEFINITION*)r = d;
       },
       "82 FF 46 00 01 00 03 00 00 00 00 00 00 00 A0 05 00 00 A0 05 00 00 D0 02" + Zeros(19 * 2 + 2 + 4) +
           " 02 01"},
  };
  // The CDPABDEFINITION string is 24 listed bytes, 44 zeros and "02 01" for Flags2, 70 bytes in
  // all, which matches its header length of 0x46. In it, 1440 appears as "A0 05 00 00" and 720 as
  // "D0 02".
  for (const Case& c : cases) {
    // alignas(8) lets the fill lambdas store any of these structs into the raw buffer.
    alignas(8) uint8_t rec[128];
    c.fill(rec);
    uint8_t out[128];
    void* p = out;
    ASSERT_EQ(NOERROR, ODSWriteMemory(&p, c.type, rec, 1)) << c.name;
    EXPECT_EQ(c.want, Hex(out, (uint8_t*)p - out)) << c.name;
  }
}

// An unknown type has a stored size of 0 and leaves both cursors where they were.
TEST(Ods, UnknownTypeWritesNothing) {
  uint8_t buf[8] = {0};
  void* p = buf;
  WORD w = 7;
  EXPECT_EQ(0, ODSLength(999));
  EXPECT_EQ(ERR_ODS_TYPE, ODSWriteMemory(&p, 999, &w, 1));
  EXPECT_EQ((void*)buf, p);
  const void* q = buf;
  EXPECT_EQ(ERR_ODS_TYPE, ODSReadMemory(&q, 999, &w, 1));
  EXPECT_EQ((const void*)buf, q);
}

// As the cases show, a word signature (second byte 0xFF) has a 4-byte header with a WORD length. A
// long signature (second byte 0x00) has a 6-byte header with a DWORD length. A byte signature has
// a 2-byte header whose second byte is the length. A length below the header size, or one running
// past the given bytes, gives ERR_BAD_RECORD.
TEST(Ods, RecordHeaderGivesTypeAndLength) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    STATUS status;
    WORD sig;
    WORD header;
    DWORD length;
  } cases[] = {
      {"byte signature", {0x83, 0x04, 0x01, 0x00}, NOERROR, CDSIG_PABREFERENCE, 2, 4},
      {"word signature", {0x85, 0xFF, 0x09, 0x00, 1, 0, 0, 10, 'x'}, NOERROR, CDSIG_TEXT, 4, 9},
      {"long signature", {0x42, 0x00, 0x07, 0x00, 0x00, 0x00, 'z'}, NOERROR, 0x0042, 6, 7},
      {"one byte", {0x81}, ERR_BAD_RECORD},
      {"long header cut off", {0x42, 0x00, 0x07, 0x00}, ERR_BAD_RECORD},
      {"word length shorter than its header", {0x85, 0xFF, 0x02, 0x00}, ERR_BAD_RECORD},
      {"byte length shorter than its header", {0x81, 0x01}, ERR_BAD_RECORD},
      {"length past the end", {0x85, 0xFF, 0x20, 0x00, 1, 0, 0, 10}, ERR_BAD_RECORD},
      {"huge long length", {0x42, 0x00, 0xF0, 0xFF, 0xFF, 0xFF}, ERR_BAD_RECORD},
  };
  for (const Case& c : cases) {
    CDRECORDINFO info = {};
    EXPECT_EQ(c.status, ODSReadRecordHeader(c.bytes.data(), (DWORD)c.bytes.size(), &info)) << c.name;
    if (c.status != NOERROR) continue;
    EXPECT_EQ(c.sig, info.Signature) << c.name;
    EXPECT_EQ(c.header, info.HeaderSize) << c.name;
    EXPECT_EQ(c.length, info.Length) << c.name;
  }
}

}  // namespace
