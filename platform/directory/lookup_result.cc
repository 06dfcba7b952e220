// NAMELocateNextName, NAMELocateNextMatch and NAMEGetTextItem: readers of
// the block built by EncodeLookupResult.
#include "platform/directory/lookup_result.h"

#include <cstring>

#include "notesapi/names.h"
#include "notesapi/status.h"
#include "platform/coding.h"
#include "util/fwtext.h"

namespace xrq {
namespace {

// Starts every block; BlockBounds rejects a pointer whose first four bytes differ.
const char kMagic[4] = {'X', 'N', 'L', '1'};
// Magic, total size, record count and reserved word: 4 + 4 + 2 + 2 bytes.
constexpr size_t kHeaderSize = 12;
// Record size, match count and name-length word: 4 + 2 + 2 bytes.
constexpr size_t kRecordHeaderSize = 8;
// Match size and item count: 4 + 2 bytes.
constexpr size_t kMatchHeaderSize = 6;

void PutText16(std::string* out, const std::string& text) {
  // Text is cut at MAXWORD bytes so its length fits the 16-bit prefix.
  size_t n = text.size() > MAXWORD ? MAXWORD : text.size();
  PutFixed16(out, (uint16_t)n);
  out->append(text, 0, n);
}

std::string EncodeMatch(const LookupMatch& match) {
  std::string body;
  PutFixed16(&body, (uint16_t)match.items.size());
  for (const LookupItem& item : match.items) {
    PutFixed16(&body, item.present ? 1 : 0);
    PutFixed16(&body, (uint16_t)item.values.size());
    for (const std::string& v : item.values) PutText16(&body, v);
  }
  std::string out;
  // The size counts its own four bytes, so a reader reaches the next match by adding it to this
  // match's start. Example: one item with one value "ab" gives a body of 2 + 2 + 2 + 2 + 2 = 10
  // and a size of 14.
  PutFixed32(&out, (uint32_t)(4 + body.size()));
  out += body;
  return out;
}

std::string EncodeRecord(const LookupRecord& record) {
  std::string body;
  PutFixed16(&body, (uint16_t)record.matches.size());
  // The name comes before the matches, so the first match begins at 8 + name length from the
  // record start, which NAMELocateNextMatch recomputes.
  PutText16(&body, record.name);
  for (const LookupMatch& m : record.matches) body += EncodeMatch(m);
  std::string out;
  PutFixed32(&out, (uint32_t)(4 + body.size()));
  out += body;
  return out;
}

// The block's bounds, or false when lookup is not one of our blocks.
bool BlockBounds(const void* lookup, const uint8_t** begin, const uint8_t** end) {
  if (lookup == nullptr) return false;
  const uint8_t* p = (const uint8_t*)lookup;
  if (std::memcmp(p, kMagic, 4) != 0) return false;
  *begin = p;
  *end = p + DecodeFixed32(p + 4);
  return true;
}

// True when a header of headerSize bytes starting at p lies wholly inside [begin, end).
bool Inside(const uint8_t* p, size_t headerSize, const uint8_t* begin, const uint8_t* end) {
  return p >= begin && p + headerSize <= end;
}

}  // namespace

std::string EncodeLookupResult(const std::vector<LookupRecord>& records) {
  std::string body;
  for (const LookupRecord& r : records) body += EncodeRecord(r);
  std::string out(kMagic, 4);
  // The total includes the 12-byte header itself, matching the way records and matches count their
  // own headers.
  PutFixed32(&out, (uint32_t)(kHeaderSize + body.size()));
  PutFixed16(&out, (uint16_t)records.size());
  PutFixed16(&out, 0);
  out += body;
  return out;
}

}  // namespace xrq

using namespace xrq;

void* NAMELocateNextName(void* lookup, void* prevName, WORD* retNumMatches) {
  if (retNumMatches != nullptr) *retNumMatches = 0;
  const uint8_t *begin, *end;
  if (!BlockBounds(lookup, &begin, &end)) return nullptr;
  const uint8_t* next;
  if (prevName == nullptr) {
    // A block whose record count is zero yields no first name.
    if (DecodeFixed16(begin + 8) == 0) return nullptr;
    next = begin + kHeaderSize;
  } else {
    const uint8_t* prev = (const uint8_t*)prevName;
    if (!Inside(prev, kRecordHeaderSize, begin + kHeaderSize, end)) return nullptr;
    // Steps forward by the previous record's own size; a size that points outside the records is
    // caught by the check below.
    next = prev + DecodeFixed32(prev);
  }
  if (!Inside(next, kRecordHeaderSize, begin + kHeaderSize, end)) return nullptr;
  if (retNumMatches != nullptr) *retNumMatches = DecodeFixed16(next + 4);
  return (void*)next;
}

void* NAMELocateNextMatch(void* lookup, void* name, void* prevMatch) {
  const uint8_t *begin, *end;
  if (!BlockBounds(lookup, &begin, &end)) return nullptr;
  const uint8_t* rec = (const uint8_t*)name;
  if (!Inside(rec, kRecordHeaderSize, begin + kHeaderSize, end)) return nullptr;
  const uint8_t* recEnd = rec + DecodeFixed32(rec);
  if (recEnd > end) return nullptr;
  // Skips the record header and the name: with the name "Jane" the first match is at rec + 8 + 4.
  const uint8_t* first = rec + kRecordHeaderSize + DecodeFixed16(rec + 6);
  const uint8_t* next;
  if (prevMatch == nullptr) {
    if (DecodeFixed16(rec + 4) == 0) return nullptr;
    next = first;
  } else {
    const uint8_t* prev = (const uint8_t*)prevMatch;
    // Matches are confined to this record's span, so stepping from the last match cannot land in
    // the next record.
    if (!Inside(prev, kMatchHeaderSize, first, recEnd)) return nullptr;
    next = prev + DecodeFixed32(prev);
  }
  if (!Inside(next, kMatchHeaderSize, first, recEnd)) return nullptr;
  return (void*)next;
}

STATUS NAMEGetTextItem(void* match, WORD itemIndex, WORD valueIndex, char* buf, WORD bufSize) {
  if (match == nullptr || buf == nullptr || bufSize == 0) return ERR_INVALID_ARG;
  buf[0] = '\0';
  const uint8_t* p = (const uint8_t*)match;
  uint32_t size = DecodeFixed32(p);
  // The size must at least cover the size word and the item count, and the reader then sees only
  // the bytes after the size word.
  if (size < kMatchHeaderSize) return ERR_BAD_RECORD;
  Reader r(p + 4, size - 4);
  uint16_t items;
  if (!r.Get16(&items)) return ERR_BAD_RECORD;
  // An index at or past the item count is reported before any item is walked.
  if (itemIndex >= items) return ERR_ITEM_NOT_FOUND;
  for (uint16_t i = 0;; i++) {
    uint16_t present, count;
    if (!r.Get16(&present) || !r.Get16(&count)) return ERR_BAD_RECORD;
    // An absent item reads as a single empty value at index 0 (the empty string set in buf above)
    // and has nothing after it.
    if (i == itemIndex && !present) return valueIndex == 0 ? NOERROR : ERR_NO_ENTRY;
    for (uint16_t v = 0; v < count; v++) {
      uint16_t len;
      if (!r.Get16(&len)) return ERR_BAD_RECORD;
      // Values of earlier items, and earlier values of this item, are skipped by their length
      // words.
      if (i == itemIndex && v == valueIndex) {
        if (len > r.left()) return ERR_BAD_RECORD;
        fw_copyn(buf, bufSize, (const char*)r.data(), len);
        return NOERROR;
      }
      if (!r.Skip(len)) return ERR_BAD_RECORD;
    }
    // valueIndex is at or past this item's value count.
    if (i == itemIndex) return ERR_NO_ENTRY;
  }
}
