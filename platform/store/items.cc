/*
 * Encodes and checks item values. A text list is a 16-bit count, then one 16-bit length per entry,
 * then the entry bytes back to back. An object reference is a 16-bit name length, the name, and a
 * 64-bit size. ValidItemValue applies these layouts per type, and TextValues treats plain text and
 * text lists alike as lists of strings.
 */
#include "platform/store/items.h"

#include <cassert>

#include "notesapi/nsfnote.h"
#include "platform/coding.h"
#include "util/fwtext.h"

namespace xrq {

bool SameItemName(const std::string& a, const std::string& b) {
  // Comparing sizes first rules out a prefix being taken as equal.
  return a.size() == b.size() && fw_casecmp(a.c_str(), b.c_str()) == 0;
}

std::string EncodeTextList(const std::vector<std::string>& values) {
  // Counts and lengths are 16 bits, so callers must keep lists within MAXWORD entries of MAXWORD
  // bytes each. For example, {"ab","c"} encodes as count 2, lengths 2 and 1, then "abc", which is
  // 9 bytes.
  assert(values.size() <= MAXWORD);
  std::string out;
  PutFixed16(&out, (uint16_t)values.size());
  for (const std::string& v : values) {
    assert(v.size() <= MAXWORD);
    PutFixed16(&out, (uint16_t)v.size());
  }
  for (const std::string& v : values) out += v;
  return out;
}

bool DecodeTextList(const std::string& value, std::vector<std::string>* out) {
  Reader r(value.data(), value.size());
  uint16_t count;
  if (!r.Get16(&count)) return false;
  // All lengths are read before any bytes, matching the layout in which every length precedes the
  // data.
  std::vector<uint16_t> lengths(count);
  for (uint16_t& n : lengths) {
    if (!r.Get16(&n)) return false;
  }
  // out is cleared only after the header parses, but a later short read can leave it partly filled
  // even though false is returned.
  out->clear();
  out->reserve(count);
  for (uint16_t n : lengths) {
    std::string s;
    if (!r.GetBytes(n, &s)) return false;
    out->push_back(std::move(s));
  }
  // Trailing bytes after the last entry make the value malformed.
  return r.left() == 0;
}

std::string EncodeObjectRef(const std::string& fileName, uint64_t size) {
  std::string out;
  PutFixed16(&out, (uint16_t)fileName.size());
  out += fileName;
  PutFixed64(&out, size);
  return out;
}

bool DecodeObjectRef(const std::string& value, std::string* fileName, uint64_t* size) {
  Reader r(value.data(), value.size());
  uint16_t n;
  return r.Get16(&n) && r.GetBytes(n, fileName) && r.Get64(size) && r.left() == 0;
}

bool ValidItemValue(WORD type, const std::string& value) {
  std::vector<std::string> list;
  std::string name;
  uint64_t size;
  switch (type) {
    case TYPE_TEXT_LIST:
      return DecodeTextList(value, &list);
    case TYPE_NUMBER:
    case TYPE_TIME:
      // Numbers and times are exactly 8 bytes, which the readers in items_api.cc check again
      // before decoding.
      return value.size() == 8;
    case TYPE_OBJECT:
      return DecodeObjectRef(value, &name, &size);
    default:
      return true;
  }
}

bool TextValues(const Item& item, std::vector<std::string>* out) {
  if (item.type == TYPE_TEXT) {
    // A plain text item reads as a one-entry list.
    out->assign(1, *item.value);
    return true;
  }
  return item.type == TYPE_TEXT_LIST && DecodeTextList(*item.value, out);
}

}  // namespace xrq
