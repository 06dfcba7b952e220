#include "tools/note_view.h"

#include <cstdio>
#include <cstring>

#include "notesapi/compoundtext.h"
#include "notesapi/formula.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "platform/coding.h"
#include "platform/richtext/describe.h"
#include "util/fwtext.h"

namespace admin {
namespace {

// Two lowercase digits per byte, high nibble first: the byte 0xA7 becomes "a7".
std::string Hex(const void* data, size_t length) {
  static const char digits[] = "0123456789abcdef";
  const auto* p = static_cast<const uint8_t*>(data);
  std::string out;
  for (size_t i = 0; i < length; i++) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

std::string Bytes(DWORD n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// A text list as stored: WORD count, count WORD lengths, then the texts.
bool DecodeTextList(const uint8_t* p, DWORD length, std::vector<std::string>* out) {
  // Every read is bounds-checked against length first, so a short or damaged value returns false
  // and DescribeValue falls back to hex. For example, a count of 2 with lengths 3 and 1 puts the
  // texts at offset 6 and needs at least 10 bytes.
  if (length < 2) return false;
  WORD count = xrq::DecodeFixed16(p);
  size_t pos = 2 + 2 * (size_t)count;
  if (pos > length) return false;
  for (WORD i = 0; i < count; i++) {
    WORD n = xrq::DecodeFixed16(p + 2 + 2 * i);
    if (pos + n > length) return false;
    out->emplace_back(reinterpret_cast<const char*>(p + pos), n);
    pos += n;
  }
  return true;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// NSFItemScan callback: each item's name and value bytes are copied into an ItemRecord so the
// records outlive the note, and NOERROR is returned for every item.
STATUS CollectItem(void* ctx, const char* name, WORD type, WORD flags, const void* value, DWORD length) {
  auto* out = static_cast<std::vector<ItemRecord>*>(ctx);
  out->push_back({name, type, flags, std::string(static_cast<const char*>(value), length)});
  return NOERROR;
}

}  // namespace

std::string NoteClassName(WORD noteClass) {
  static const struct {
    WORD cls;
    const char* name;
  } kNames[] = {
      {NOTE_CLASS_DOCUMENT, "document"},
      {NOTE_CLASS_INFO, "info"},
      {NOTE_CLASS_FORM, "form"},
      {NOTE_CLASS_VIEW, "view"},
      {NOTE_CLASS_ICON, "icon"},
      {NOTE_CLASS_DESIGN, "design"},
      {NOTE_CLASS_ACL, "acl"},
      {NOTE_CLASS_HELP_INDEX, "help index"},
      {NOTE_CLASS_HELP, "help"},
      {NOTE_CLASS_FILTER, "agent"},
      {NOTE_CLASS_FIELD, "field"},
      {NOTE_CLASS_REPLFORMULA, "replication formula"},
      {NOTE_CLASS_PRIVATE, "private"},
  };
  std::string out;
  // Each table entry whose bits overlap noteClass adds its name, joined with "+" in table order.
  // When nothing matches, the result is the class in four-digit hex.
  for (const auto& n : kNames) {
    if ((noteClass & n.cls) == 0) continue;
    out += out.empty() ? "" : "+";
    out += n.name;
  }
  if (!out.empty()) return out;
  // 16 bytes holds "class 0x", four hex digits and the NUL.
  char buf[16];
  fw_format(buf, sizeof buf, "class 0x%04X", noteClass);
  return buf;
}

std::string ItemTypeName(WORD type) {
  switch (type) {
    case TYPE_TEXT:
      return "text";
    case TYPE_TEXT_LIST:
      return "text list";
    case TYPE_NUMBER:
      return "number";
    case TYPE_TIME:
      return "time";
    case TYPE_COMPOSITE:
      return "rich text";
    case TYPE_FORMULA:
      return "formula";
    case TYPE_VIEW_FORMAT:
      return "view format";
    case TYPE_OBJECT:
      return "object";
    case TYPE_INVALID_OR_UNKNOWN:
      return "none";
  }
  char buf[16];
  fw_format(buf, sizeof buf, "0x%04X", type);
  return buf;
}

// Names come out in table order, one for each flag bit that is set.
std::vector<std::string> ItemFlagNames(WORD flags) {
  static const struct {
    WORD flag;
    const char* name;
  } kNames[] = {
      {ITEM_SUMMARY, "summary"},     {ITEM_NAMES, "names"},         {ITEM_READERS, "readers"},
      {ITEM_AUTHORS, "authors"},     {ITEM_PLACEHOLDER, "placeholder"}, {ITEM_PROTECTED, "protected"},
      {ITEM_SIGN, "sign"},           {ITEM_SEAL, "seal"},
  };
  std::vector<std::string> out;
  for (const auto& n : kNames) {
    if (flags & n.flag) out.push_back(n.name);
  }
  return out;
}

std::string TimeText(const TIMEDATE& td) {
  char buf[64];
  WORD len;
  if (ConvertTIMEDATEToText(&td, buf, sizeof buf, &len) != NOERROR) return "(invalid time)";
  return buf;
}

std::string NumberText(double value) {
  char buf[64];
  WORD len;
  if (ConvertFLOATToText(&value, buf, sizeof buf, &len) != NOERROR) return "(invalid number)";
  return buf;
}

std::string UnidText(const UNID& unid) { return Hex(unid.bytes, sizeof unid.bytes); }

// NSFDbGetNoteIDs hands back a memory handle, which OwnedMemory frees. The ids are copied into the
// vector while it is locked. A null handle or a zero count gives an empty vector.
std::vector<NOTEID> NoteIds(const OpenDb& db, WORD classMask) {
  OwnedMemory ids;
  DWORD count = 0;
  Check(NSFDbGetNoteIDs(db.get(), classMask, ids.out(), &count), "cannot list the notes of " + db.path());
  std::vector<NOTEID> out;
  if (ids.get() == NULLHANDLE || count == 0) return out;
  const auto* p = static_cast<const NOTEID*>(OSLockObject(ids.get()));
  // When the lock yields null, the vector stays empty, but the unlock still runs.
  if (p != nullptr) out.assign(p, p + count);
  OSUnlockObject(ids.get());
  return out;
}

std::string CompositeText(const void* value, DWORD length) { return xrq::DescribeComposite(value, length).text; }

void PrintCompositeRecords(const std::string& itemName, const void* value, DWORD length) {
  xrq::CompositeDescription d = xrq::DescribeComposite(value, length);
  // The header reports the byte and record counts and says when the description stopped at a
  // damaged record.
  printf("\n%s: rich text, %s, %zu records%s\n", itemName.c_str(), Bytes(length).c_str(), d.records.size(),
         d.malformed ? ", cut short by a damaged record" : "");
  TextTable table({"RECORD", "SIGNATURE", "LENGTH", "TEXT"});
  for (const xrq::RecordSummary& r : d.records) {
    char sig[8];
    fw_format(sig, sizeof sig, "0x%04X", r.signature);
    table.Row({r.name, sig, std::to_string(r.length), r.text.empty() ? "" : Quote(r.text)});
  }
  table.Print();
  printf("text:\n%s\n", d.text.c_str());
}

// Each case returns when its value decodes; a break falls through to the size-and-hex form. With
// brief set, the human text is cut to 70 characters, while the JSON keeps the full value except in
// the hex fallback.
ItemValue DescribeValue(WORD type, const void* value, DWORD length, bool brief) {
  const auto* p = static_cast<const uint8_t*>(value);
  const size_t kBrief = 70;
  ItemValue v;
  switch (type) {
    case TYPE_TEXT: {
      std::string s(reinterpret_cast<const char*>(p), length);
      v.text = brief ? Shorten(Quote(s), kBrief) : Quote(s);
      // The JSON holds the bare text, neither quoted nor cut.
      v.json = s;
      return v;
    }
    case TYPE_TEXT_LIST: {
      std::vector<std::string> list;
      if (!DecodeTextList(p, length, &list)) break;
      for (size_t i = 0; i < list.size(); i++) v.text += (i ? " : " : "") + Quote(list[i]);
      if (brief) v.text = Shorten(v.text, kBrief);
      v.json = list;
      return v;
    }
    case TYPE_NUMBER: {
      // A number must be exactly 8 bytes; its bits are moved into a double with memcpy, so nothing
      // is converted on the way.
      if (length != 8) break;
      uint64_t bits = xrq::DecodeFixed64(p);
      double d;
      memcpy(&d, &bits, sizeof d);
      v.text = NumberText(d);
      v.json = d;
      return v;
    }
    case TYPE_TIME: {
      if (length != 8) break;
      TIMEDATE td{(int64_t)xrq::DecodeFixed64(p)};
      // Only the human text gets " UTC" appended; the JSON holds the converter's text as it is.
      v.text = TimeText(td) + " UTC";
      v.json = TimeText(td);
      return v;
    }
    case TYPE_OBJECT: {
      if (length < 2) break;
      WORD n = xrq::DecodeFixed16(p);
      // An object value is a WORD name length, the name, then an 8-byte size. The sum is computed
      // in size_t, so a 5-byte name needs at least 15 bytes.
      if ((size_t)2 + n + 8 > length) break;
      std::string name(reinterpret_cast<const char*>(p + 2), n);
      uint64_t size = xrq::DecodeFixed64(p + 2 + n);
      v.text = "file " + Quote(name) + ", " + std::to_string(size) + " bytes";
      v.json = Json{{"file", name}, {"size", size}};
      return v;
    }
    case TYPE_COMPOSITE: {
      xrq::CompositeDescription d = xrq::DescribeComposite(value, length);
      v.text = "rich text, " + Bytes(length) + ", " + std::to_string(d.records.size()) + " records: " +
               (brief ? Shorten(Quote(d.text), kBrief) : Quote(d.text));
      Json records = Json::array();
      for (const xrq::RecordSummary& r : d.records) {
        Json rec{{"signature", r.signature}, {"name", r.name}, {"length", r.length}};
        // Only text records carry their text in the JSON.
        if (r.signature == CDSIG_TEXT) rec["text"] = r.text;
        records.push_back(rec);
      }
      v.json = Json{{"bytes", length}, {"text", d.text}, {"records", records}, {"malformed", d.malformed}};
      return v;
    }
    case TYPE_FORMULA: {
      OwnedMemory h;
      WORD n = 0;
      if (length <= MAXWORD && NSFFormulaDecompile(value, (WORD)length, h.out(), &n) == NOERROR) {
        const char* t = static_cast<const char*>(OSLockObject(h.get()));
        std::string text = t != nullptr ? std::string(t, n) : std::string();
        OSUnlockObject(h.get());
        v.text = brief ? Shorten(text, kBrief) : text;
        v.json = Json{{"bytes", length}, {"formula", text}};
        return v;
      }
      break;
    }
    default:
      break;
  }
  // Anything else, or a value that does not decode: its size and first bytes.
  size_t shown = length < 32 ? length : 32;
  v.text = Bytes(length) + (length ? ": " + Hex(value, shown) + (shown < length ? "..." : "") : "");
  v.json = Json{{"bytes", length}, {"hex", Hex(value, brief ? shown : length)}};
  return v;
}

std::vector<ItemRecord> ReadItems(NOTEHANDLE note) {
  std::vector<ItemRecord> items;
  Check(NSFItemScan(note, CollectItem, &items), "cannot read the items");
  return items;
}

std::string ItemText(NOTEHANDLE note, const char* name) {
  // The buffer is MAXWORD bytes, the most a WORD size can describe, and the string's length is
  // taken from the count NSFItemGetText returns.
  std::vector<char> buf(MAXWORD);
  WORD n = NSFItemGetText(note, name, buf.data(), (WORD)buf.size());
  return std::string(buf.data(), n);
}

std::string NoteTitle(NOTEHANDLE note) {
  static const char* const kTitleItems[] = {"$TITLE",   "Subject",  "Title",           "AssetName",
                                            "FullName", "ListName", "DominoServerName", "SessionID"};
  // The fixed names are tried in order, and the first non-empty text wins. After that comes the
  // first non-empty TEXT item in scan order, skipping items whose names start with '$' and the
  // item named "Form"; the result is "" when none qualifies.
  for (const char* name : kTitleItems) {
    std::string t = ItemText(note, name);
    if (!t.empty()) return t;
  }
  for (const ItemRecord& item : ReadItems(note)) {
    if (item.name.empty() || item.name[0] == '$' || item.name == "Form") continue;
    if (item.type == TYPE_TEXT && !item.value.empty()) return item.value;
  }
  return "";
}

}  // namespace admin
