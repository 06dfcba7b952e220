// The item calls on an open note. Changes stay in memory until
// NSFNoteUpdate.
#include <algorithm>
#include <cstring>

#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "platform/coding.h"
#include "platform/guard.h"
#include "platform/store/note.h"
#include "util/fwtext.h"

using namespace xrq;

namespace {

// A name given with a length stops early at a NUL.
std::string NameOf(const char* name, size_t length) {
  // The length is an upper bound, so MAXWORD effectively means NUL-terminated. A null name gives
  // an empty string, which callers reject or fail to find.
  return name == nullptr ? std::string() : std::string(name, strnlen(name, length));
}

// Text given with a WORD length; MAXWORD means "up to the NUL".
bool TextArg(const char* text, WORD length, std::string* out) {
  if (text == nullptr) {
    out->clear();
    // A null text is accepted only with a length of 0 or MAXWORD, and it yields an empty value.
    return length == 0 || length == MAXWORD;
  }
  out->assign(text, length == MAXWORD ? strlen(text) : length);
  return true;
}

Item MakeItem(const std::string& name, WORD type, WORD flags, std::string value) {
  Item it;
  it.name = name;
  it.type = type;
  it.flags = flags;
  it.value = std::make_shared<const std::string>(std::move(value));
  return it;
}

// Runs f on the locked note; ERR_INVALID_HANDLE for a bad handle.
template <typename F>
STATUS WithNote(NOTEHANDLE h, F f) {
  return Guarded([&]() -> STATUS {
    auto note = FindNote(h);
    if (!note) return ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(note->mu);
    return f(*note);
  });
}

// Replaces every item of that name with one new item, which keeps the position of the first one.
// An empty name is rejected before the note is looked up.
STATUS SetItem(NOTEHANDLE h, const char* name, WORD type, WORD flags, std::string value) {
  std::string n = NameOf(name, MAXWORD);
  if (n.empty()) return ERR_INVALID_ARG;
  return WithNote(h, [&](Note& note) {
    note.Replace(MakeItem(n, type, flags, std::move(value)));
    return NOERROR;
  });
}

// Copies the first item of the name out of the note (its value is shared,
// not copied), so that readers do not hold the lock while converting.
bool FirstItem(NOTEHANDLE h, const char* name, Item* out) {
  std::string n = NameOf(name, MAXWORD);
  STATUS st = WithNote(h, [&](Note& note) -> STATUS {
    // Only the first item of a name is read, even when NSFItemAppend has added more under that
    // name.
    int i = note.Find(n);
    if (i < 0) return ERR_ITEM_NOT_FOUND;
    *out = note.items[i];
    return NOERROR;
  });
  return st == NOERROR;
}

// Numbers and times read as text look as they do everywhere else.
std::string NumberText(double v) {
  char buf[64];
  WORD len = 0;
  // A failed conversion reads as empty text rather than as an error.
  return ConvertFLOATToText(&v, buf, sizeof buf, &len) == NOERROR ? std::string(buf, len) : std::string();
}

std::string TimeText(int64_t usec) {
  TIMEDATE td = {usec};
  char buf[64];
  WORD len = 0;
  return ConvertTIMEDATEToText(&td, buf, sizeof buf, &len) == NOERROR ? std::string(buf, len) : std::string();
}

WORD CopyOut(const std::string& s, char* buf, WORD bufSize) {
  // A missing or zero-sized buffer copies nothing and returns 0.
  if (buf == nullptr || bufSize == 0) return 0;
  return (WORD)fw_copyn(buf, bufSize, s.data(), s.size());
}

}  // namespace

STATUS NSFItemSetText(NOTEHANDLE note, const char* name, const char* text, WORD length) {
  // Plain text items are always marked as summary.
  return NSFItemSetTextSummary(note, name, text, length, TRUE);
}

STATUS NSFItemSetTextSummary(NOTEHANDLE note, const char* name, const char* text, WORD length, BOOL summary) {
  return Guarded([&]() -> STATUS {
    std::string value;
    if (!TextArg(text, length, &value)) return ERR_INVALID_ARG;
    return SetItem(note, name, TYPE_TEXT, summary ? ITEM_SUMMARY : 0, std::move(value));
  });
}

STATUS NSFItemSetNumber(NOTEHANDLE note, const char* name, const NUMBER* value) {
  return Guarded([&]() -> STATUS {
    if (value == nullptr) return ERR_INVALID_ARG;
    std::string v;
    // Numbers and times are stored as 8-byte values, the size that ValidItemValue and the getters
    // require.
    PutDouble(&v, *value);
    return SetItem(note, name, TYPE_NUMBER, ITEM_SUMMARY, std::move(v));
  });
}

STATUS NSFItemSetTime(NOTEHANDLE note, const char* name, const TIMEDATE* value) {
  return Guarded([&]() -> STATUS {
    if (value == nullptr) return ERR_INVALID_ARG;
    std::string v;
    PutFixed64(&v, (uint64_t)value->usec);
    return SetItem(note, name, TYPE_TIME, ITEM_SUMMARY, std::move(v));
  });
}

// Unlike the setters, this appends without removing items of the same name, so duplicates can
// exist. Values with a fixed layout are checked, so a malformed text list, number, time or object
// reference is refused.
STATUS NSFItemAppend(NOTEHANDLE note, WORD flags, const char* name, WORD nameLength, WORD type, const void* value,
                     DWORD valueLength) {
  return Guarded([&]() -> STATUS {
    std::string n = NameOf(name, nameLength);
    if (n.empty() || (value == nullptr && valueLength != 0)) return ERR_INVALID_ARG;
    // Building the string from a pointer only when there are bytes keeps a null value with length
    // 0 legal.
    std::string v = valueLength ? std::string((const char*)value, valueLength) : std::string();
    if (!ValidItemValue(type, v)) return ERR_INVALID_ARG;
    return WithNote(note, [&](Note& nt) {
      nt.items.push_back(MakeItem(n, type, flags, std::move(v)));
      return NOERROR;
    });
  });
}

WORD NSFItemGetText(NOTEHANDLE note, const char* name, char* buf, WORD bufSize) {
  return GuardedValue<WORD>(0, [&]() -> WORD {
    // The buffer is emptied first so that any failure leaves an empty string behind.
    if (buf != nullptr && bufSize > 0) buf[0] = '\0';
    Item it;
    if (!FirstItem(note, name, &it)) return 0;
    std::vector<std::string> values;
    // For a list only the first entry is returned, and an empty list gives 0.
    if (TextValues(it, &values)) return values.empty() ? 0 : CopyOut(values[0], buf, bufSize);
    // Numbers and times are converted to text, as NumberText and TimeText do everywhere, and any
    // other type reads as nothing.
    if (it.type == TYPE_NUMBER && it.value->size() == 8)
      return CopyOut(NumberText(DecodeDouble((const uint8_t*)it.value->data())), buf, bufSize);
    if (it.type == TYPE_TIME && it.value->size() == 8)
      return CopyOut(TimeText((int64_t)DecodeFixed64((const uint8_t*)it.value->data())), buf, bufSize);
    return 0;
  });
}

BOOL NSFItemGetNumber(NOTEHANDLE note, const char* name, NUMBER* retValue) {
  return GuardedValue<BOOL>(FALSE, [&]() -> BOOL {
    Item it;
    // Only a number item of exactly 8 bytes counts; a text holding digits does not. retValue may
    // be null to merely test for the item.
    if (!FirstItem(note, name, &it) || it.type != TYPE_NUMBER || it.value->size() != 8) return FALSE;
    if (retValue != nullptr) *retValue = DecodeDouble((const uint8_t*)it.value->data());
    return TRUE;
  });
}

BOOL NSFItemGetTime(NOTEHANDLE note, const char* name, TIMEDATE* retValue) {
  return GuardedValue<BOOL>(FALSE, [&]() -> BOOL {
    Item it;
    if (!FirstItem(note, name, &it) || it.type != TYPE_TIME || it.value->size() != 8) return FALSE;
    if (retValue != nullptr) retValue->usec = (int64_t)DecodeFixed64((const uint8_t*)it.value->data());
    return TRUE;
  });
}

// Returns 1 for a plain text item and 0 for a missing or non-text item, so 0 does not tell an
// empty list from no list.
WORD NSFItemGetTextListEntries(NOTEHANDLE note, const char* name) {
  return GuardedValue<WORD>(0, [&]() -> WORD {
    Item it;
    std::vector<std::string> values;
    if (!FirstItem(note, name, &it) || !TextValues(it, &values)) return 0;
    return (WORD)values.size();
  });
}

WORD NSFItemGetTextListEntry(NOTEHANDLE note, const char* name, WORD index, char* buf, WORD bufSize) {
  return GuardedValue<WORD>(0, [&]() -> WORD {
    if (buf != nullptr && bufSize > 0) buf[0] = '\0';
    Item it;
    std::vector<std::string> values;
    // Index is zero-based, and an index past the end returns 0 with the buffer emptied.
    if (!FirstItem(note, name, &it) || !TextValues(it, &values) || index >= values.size()) return 0;
    return CopyOut(values[index], buf, bufSize);
  });
}

STATUS NSFItemCreateTextList(NOTEHANDLE note, const char* name, const char* text, WORD length) {
  return Guarded([&]() -> STATUS {
    std::string value;
    // The size check matters only for NUL-terminated text, since an explicit WORD length cannot
    // exceed MAXWORD. Any existing items of the name are replaced by a one-entry list.
    if (!TextArg(text, length, &value) || value.size() > MAXWORD) return ERR_INVALID_ARG;
    return SetItem(note, name, TYPE_TEXT_LIST, ITEM_SUMMARY, EncodeTextList({value}));
  });
}

STATUS NSFItemAppendTextList(NOTEHANDLE note, const char* name, const char* text, WORD length, BOOL allowDuplicates) {
  return Guarded([&]() -> STATUS {
    std::string n = NameOf(name, MAXWORD);
    std::string value;
    if (n.empty() || !TextArg(text, length, &value) || value.size() > MAXWORD) return ERR_INVALID_ARG;
    // With no item of the name, a new one-entry list is appended. Otherwise the first item of the
    // name is extended and any later duplicates are left as they are.
    return WithNote(note, [&](Note& nt) -> STATUS {
      int i = nt.Find(n);
      if (i < 0) {
        nt.items.push_back(MakeItem(n, TYPE_TEXT_LIST, ITEM_SUMMARY, EncodeTextList({value})));
        return NOERROR;
      }
      Item& it = nt.items[i];
      std::vector<std::string> values;
      // Only text and text-list items can be extended; plain text is promoted, so "a" plus "b"
      // becomes the list {"a","b"}.
      if (!TextValues(it, &values)) return ERR_INVALID_ARG;
      // A duplicate refused by allowDuplicates is not an error: the call succeeds and leaves the
      // list unchanged.
      if (!allowDuplicates && std::find(values.begin(), values.end(), value) != values.end()) return NOERROR;
      if (values.size() >= MAXWORD) return ERR_TOO_MANY;
      values.push_back(value);
      it.type = TYPE_TEXT_LIST;
      // A new shared value is installed rather than editing the old one, so pointers already
      // handed out by NSFItemInfo stay valid.
      it.value = std::make_shared<const std::string>(EncodeTextList(values));
      return NOERROR;
    });
  });
}

STATUS NSFItemInfo(NOTEHANDLE note, const char* name, WORD nameLength, WORD* retType, WORD* retFlags,
                   const void** retValue, DWORD* retValueLength) {
  return Guarded([&]() -> STATUS {
    std::string n = NameOf(name, nameLength);
    return WithNote(note, [&](Note& nt) -> STATUS {
      int i = nt.Find(n);
      if (i < 0) return ERR_ITEM_NOT_FOUND;
      const Item& it = nt.items[i];
      if (retType != nullptr) *retType = it.type;
      if (retFlags != nullptr) *retFlags = it.flags;
      // The pointer refers to the note's shared value, not a copy, and outlives the lock only as
      // long as the item stays in the note.
      if (retValue != nullptr) *retValue = it.value->data();
      if (retValueLength != nullptr) *retValueLength = (DWORD)it.value->size();
      return NOERROR;
    });
  });
}

BOOL NSFItemIsPresent(NOTEHANDLE note, const char* name, WORD nameLength) {
  // Null outputs make this a pure existence check; any failure, a bad handle included, reads as
  // absent.
  return NSFItemInfo(note, name, nameLength, nullptr, nullptr, nullptr, nullptr) == NOERROR;
}

STATUS NSFItemDelete(NOTEHANDLE note, const char* name, WORD nameLength) {
  return Guarded([&]() -> STATUS {
    std::string n = NameOf(name, nameLength);
    return WithNote(note, [&](Note& nt) -> STATUS {
      if (nt.Find(n) < 0) return ERR_ITEM_NOT_FOUND;
      // Every item of the name is removed, not just the first one.
      nt.Remove(n);
      return NOERROR;
    });
  });
}

STATUS NSFItemScan(NOTEHANDLE note, ITEMSCANPROC proc, void* ctx) {
  return Guarded([&]() -> STATUS {
    if (proc == nullptr) return ERR_INVALID_ARG;
    std::vector<Item> items;
    STATUS st = WithNote(note, [&](Note& nt) {
      // Copying the vector shares the values, so the callback sees the items as they were at this
      // moment even if the note changes during the scan.
      items = nt.items;
      return NOERROR;
    });
    if (st != NOERROR) return st;
    // Without the lock: the callback may use the note.
    for (const Item& it : items) {
      st = proc(ctx, it.name.c_str(), it.type, it.flags, it.value->data(), (DWORD)it.value->size());
      // A non-NOERROR status from the callback ends the scan and is returned to the caller.
      if (st != NOERROR) return st;
    }
    return NOERROR;
  });
}
