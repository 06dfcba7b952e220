/*
 * Reads all items of an open note into a map of formula Values keyed by lower-case name, along
 * with the note's created and modified times, note ID and universal ID. Later lookups therefore
 * need no note handle. The constructor scans the items through the Collect callback, which turns
 * each one into a Value with Decode.
 */
#include "platform/formula/note_items.h"

#include "notesapi/nsfnote.h"
#include "platform/coding.h"

namespace xrq::formula {
namespace {

STATUS Collect(void* ctx, const char* name, WORD type, WORD /*flags*/, const void* value, DWORD valueLength) {
  auto* items = static_cast<std::map<std::string, Value>*>(ctx);
  std::string key = AsciiLower(name);
  // Only the first item of a name is kept. A later item with the same name, even one that differs
  // only in case, is skipped.
  if (!items->count(key)) items->emplace(key, NoteItemSource::Decode(type, value, valueLength));
  return NOERROR;
}

}  // namespace

Value NoteItemSource::Decode(WORD type, const void* value, DWORD length) {
  Reader r(value, length);
  switch (type) {
    case TYPE_TEXT:
      // Text items are taken as their raw bytes over the whole length.
      return Value::Text(std::string((const char*)value, length));
    // Layout read: a 16-bit count, then count 16-bit lengths, then the strings back to back. Any
    // short read gives the default Value ("").
    case TYPE_TEXT_LIST: {
      uint16_t count;
      if (!r.Get16(&count)) return Value();
      std::vector<uint16_t> lengths(count);
      for (uint16_t& n : lengths)
        if (!r.Get16(&n)) return Value();
      std::vector<std::string> list(count);
      for (size_t i = 0; i < count; i++)
        if (!r.GetBytes(lengths[i], &list[i])) return Value();
      return Value::TextList(std::move(list));
    }
    case TYPE_NUMBER: {
      double d;
      return r.GetDouble(&d) ? Value::Number(d) : Value();
    }
    case TYPE_TIME: {
      uint64_t t;
      return r.Get64(&t) ? Value::Time((int64_t)t) : Value();
    }
    default:
      return Value();
  }
}

NoteItemSource::NoteItemSource(NOTEHANDLE note) {
  // If the scan fails, ok_ stays false and the note info is never read.
  if (NSFItemScan(note, Collect, &items_) != NOERROR) return;
  TIMEDATE created{}, modified{};
  UNID unid{};
  NOTEID id = 0;
  NSFNoteGetInfo(note, _NOTE_CREATED, &created);
  NSFNoteGetInfo(note, _NOTE_MODIFIED, &modified);
  NSFNoteGetInfo(note, _NOTE_UNID, &unid);
  NSFNoteGetInfo(note, _NOTE_ID, &id);
  created_ = created.usec;
  modified_ = modified.usec;
  noteId_ = id;
  // Each UNID byte becomes two upper-case hex digits, high nibble first, so 0x3A gives "3A".
  static const char kHex[] = "0123456789ABCDEF";
  for (BYTE b : unid.bytes) {
    unid_.push_back(kHex[b >> 4]);
    unid_.push_back(kHex[b & 0xF]);
  }
  ok_ = true;
}

bool NoteItemSource::GetItem(const std::string& name, Value* out) const {
  // Names match regardless of ASCII case because Collect stored lowered keys.
  auto it = items_.find(AsciiLower(name));
  if (it == items_.end()) return false;
  *out = it->second;
  return true;
}

}  // namespace xrq::formula
