// Stored form of the records in notesapi/ods.h. Each structure is described
// once, as the ordered list of its fields (Visit below); the same list
// drives the encoder, the decoder and the size check, so a field can not be
// written in one order and read in another.
#include "notesapi/ods.h"

#include <cassert>
#include <type_traits>

#include "notesapi/status.h"
#include "platform/coding.h"

namespace {

// Writes each field at p_ through EncodeFixed16 or EncodeFixed32, or as one byte for a BYTE,
// advancing by the field's size.
class Encoder {
 public:
  explicit Encoder(uint8_t* p) : p_(p) {}
  void operator()(const BYTE& v) { *p_++ = v; }
  void operator()(const WORD& v) {
    xrq::EncodeFixed16(p_, v);
    p_ += 2;
  }
  void operator()(const DWORD& v) {
    xrq::EncodeFixed32(p_, v);
    p_ += 4;
  }
  // Array members are written element by element, so Visit can name an array in a single call.
  template <typename T, size_t N>
  void operator()(const T (&a)[N]) {
    for (const T& v : a) (*this)(v);
  }
  uint8_t* pos() const { return p_; }

 private:
  uint8_t* p_;
};

// The mirror of Encoder. It reads with no bounds check, so the caller must supply the whole stored
// size.
class Decoder {
 public:
  explicit Decoder(const uint8_t* p) : p_(p) {}
  void operator()(BYTE& v) { v = *p_++; }
  void operator()(WORD& v) {
    v = xrq::DecodeFixed16(p_);
    p_ += 2;
  }
  void operator()(DWORD& v) {
    v = xrq::DecodeFixed32(p_);
    p_ += 4;
  }
  template <typename T, size_t N>
  void operator()(T (&a)[N]) {
    for (T& v : a) (*this)(v);
  }
  const uint8_t* pos() const { return p_; }

 private:
  const uint8_t* p_;
};

// R is the record type, possibly const (encoding).
template <typename Io, typename R>
void Header(Io& io, R& h) {
  // The width of each field follows from its type through overload choice.
  io(h.Signature);
  io(h.Length);
}

// One overload per structure.
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, WORD>
void Visit(Io& io, R& r) {
  // The requires clauses strip const, so one overload serves both WriteArray (const records) and
  // ReadArray. The order of io calls is the stored order, and the fields must add up to the
  // ODSLength size, otherwise the asserts in WriteArray and ReadArray fire.
  io(r);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, LIST>
void Visit(Io& io, R& r) {
  io(r.ListEntries);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, CDPARAGRAPH> || std::is_same_v<std::remove_const_t<R>, CDHOTSPOTEND>
void Visit(Io& io, R& r) {
  Header(io, r.Header);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, CDPABDEFINITION>
void Visit(Io& io, R& r) {
  Header(io, r.Header);
  io(r.PABID);
  io(r.JustifyMode);
  io(r.LineSpacing);
  io(r.ParagraphSpacingBefore);
  io(r.ParagraphSpacingAfter);
  io(r.LeftMargin);
  io(r.RightMargin);
  io(r.FirstLineLeftMargin);
  io(r.Tabs);
  io(r.Tab);
  io(r.Flags);
  io(r.TabTypes);
  io(r.Flags2);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, CDPABREFERENCE>
void Visit(Io& io, R& r) {
  Header(io, r.Header);
  io(r.PABID);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, CDTEXT>
void Visit(Io& io, R& r) {
  // Only the fixed part is handled here; the text that follows is added as the tail by
  // RecordBuffer::Append.
  Header(io, r.Header);
  io(r.FontID);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, CDDOCUMENT>
void Visit(Io& io, R& r) {
  Header(io, r.Header);
  io(r.PaperColor);
  io(r.FormFlags);
  io(r.NotePrivileges);
  io(r.FormFlags2);
  io(r.InherFieldNameLength);
  io(r.PaperColorExt);
  io(r.Spare);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, CDFIELD>
void Visit(Io& io, R& r) {
  Header(io, r.Header);
  io(r.Flags);
  io(r.DataType);
  io(r.ListDelim);
  io(r.NumberFormat);
  io(r.TimeFormat);
  io(r.FontID);
  io(r.DVLength);
  io(r.ITLength);
  io(r.TabOrder);
  io(r.IVLength);
  io(r.NameLength);
  io(r.DescLength);
  io(r.TextValueLength);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, CDHOTSPOTBEGIN>
void Visit(Io& io, R& r) {
  Header(io, r.Header);
  io(r.Type);
  io(r.Flags);
  io(r.DataLength);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, CDHTMLBEGIN> || std::is_same_v<std::remove_const_t<R>, CDHTMLEND>
void Visit(Io& io, R& r) {
  Header(io, r.Header);
  io(r.Spare);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, VIEW_TABLE_FORMAT>
void Visit(Io& io, R& r) {
  io(r.Version);
  io(r.Spare1);
  io(r.Columns);
  io(r.ItemSequenceNumber);
  io(r.Flags);
  io(r.Flags2);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, VIEW_COLUMN_FORMAT>
void Visit(Io& io, R& r) {
  io(r.Signature);
  io(r.Flags1);
  io(r.ItemNameSize);
  io(r.TitleSize);
  io(r.FormulaSize);
  io(r.ConstantValueSize);
  io(r.DisplayWidth);
  io(r.FontID);
  io(r.Flags2);
  io(r.NumberFormat);
  io(r.TimeFormat);
  io(r.FormatDataType);
  io(r.ListSep);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, VIEW_TABLE_FORMAT2>
void Visit(Io& io, R& r) {
  io(r.Length);
  io(r.BackgroundColor);
  io(r.V2BorderColor);
  io(r.TitleFont);
  io(r.UnreadFont);
  io(r.TotalsFont);
  io(r.AutoUpdateSeconds);
  io(r.AlternateBackgroundColor);
  io(r.wSig);
  io(r.LineCount);
  io(r.Spacing);
  io(r.BackgroundColorExt);
  io(r.HeaderLineCount);
  io(r.Flags1);
  io(r.Spare);
}
template <typename Io, typename R>
  requires std::is_same_v<std::remove_const_t<R>, VIEW_COLUMN_FORMAT2>
void Visit(Io& io, R& r) {
  io(r.Signature);
  io(r.HeaderFontID);
  io(r.Spare);
}

// Encodes count consecutive structs, each taking exactly size bytes. The assert catches, in debug
// builds, a field list whose length differs from the size constant.
template <typename R>
void WriteArray(uint8_t** pp, const void* record, WORD count, WORD size) {
  const R* r = static_cast<const R*>(record);
  for (WORD i = 0; i < count; i++) {
    Encoder e(*pp);
    Visit(e, r[i]);
    assert(e.pos() == *pp + size);
    *pp += size;
  }
}

// Decodes count stored structs into consecutive array elements, checked in the same way.
template <typename R>
void ReadArray(const uint8_t** pp, void* record, WORD count, WORD size) {
  R* r = static_cast<R*>(record);
  for (WORD i = 0; i < count; i++) {
    Decoder d(*pp);
    Visit(d, r[i]);
    assert(d.pos() == *pp + size);
    *pp += size;
  }
}

// Calls f.template operator()<Struct>() for the struct of the type; false
// for an unknown type.
template <typename F>
bool Dispatch(WORD type, F&& f) {
  // Turns a runtime type into a compile-time struct by calling the templated lambda. Its cases
  // must stay the same as ODSLength's, and an unknown type returns false before any size is used.
  switch (type) {
    case ODS_WORD: f.template operator()<WORD>(); return true;
    case ODS_LIST: f.template operator()<LIST>(); return true;
    case ODS_VIEW_TABLE_FORMAT: f.template operator()<VIEW_TABLE_FORMAT>(); return true;
    case ODS_VIEW_COLUMN_FORMAT: f.template operator()<VIEW_COLUMN_FORMAT>(); return true;
    case ODS_VIEW_TABLE_FORMAT2: f.template operator()<VIEW_TABLE_FORMAT2>(); return true;
    case ODS_CDPARAGRAPH: f.template operator()<CDPARAGRAPH>(); return true;
    case ODS_CDPABDEFINITION: f.template operator()<CDPABDEFINITION>(); return true;
    case ODS_CDPABREFERENCE: f.template operator()<CDPABREFERENCE>(); return true;
    case ODS_CDTEXT: f.template operator()<CDTEXT>(); return true;
    case ODS_CDDOCUMENT: f.template operator()<CDDOCUMENT>(); return true;
    case ODS_CDFIELD: f.template operator()<CDFIELD>(); return true;
    case ODS_CDHOTSPOTBEGIN: f.template operator()<CDHOTSPOTBEGIN>(); return true;
    case ODS_CDHOTSPOTEND: f.template operator()<CDHOTSPOTEND>(); return true;
    case ODS_VIEW_COLUMN_FORMAT2: f.template operator()<VIEW_COLUMN_FORMAT2>(); return true;
    case ODS_CDHTMLBEGIN: f.template operator()<CDHTMLBEGIN>(); return true;
    case ODS_CDHTMLEND: f.template operator()<CDHTMLEND>(); return true;
    default: return false;
  }
}

}  // namespace

// Returns 0 for an unknown type; RecordBuffer::Append asserts that the size is not 0.
WORD ODSLength(WORD type) {
  switch (type) {
    case ODS_WORD: return ODS_WORD_SIZE;
    case ODS_LIST: return ODS_LIST_SIZE;
    case ODS_VIEW_TABLE_FORMAT: return ODS_VIEW_TABLE_FORMAT_SIZE;
    case ODS_VIEW_COLUMN_FORMAT: return ODS_VIEW_COLUMN_FORMAT_SIZE;
    case ODS_VIEW_TABLE_FORMAT2: return ODS_VIEW_TABLE_FORMAT2_SIZE;
    case ODS_CDPARAGRAPH: return ODS_CDPARAGRAPH_SIZE;
    case ODS_CDPABDEFINITION: return ODS_CDPABDEFINITION_SIZE;
    case ODS_CDPABREFERENCE: return ODS_CDPABREFERENCE_SIZE;
    case ODS_CDTEXT: return ODS_CDTEXT_SIZE;
    case ODS_CDDOCUMENT: return ODS_CDDOCUMENT_SIZE;
    case ODS_CDFIELD: return ODS_CDFIELD_SIZE;
    case ODS_CDHOTSPOTBEGIN: return ODS_CDHOTSPOTBEGIN_SIZE;
    case ODS_CDHOTSPOTEND: return ODS_CDHOTSPOTEND_SIZE;
    case ODS_VIEW_COLUMN_FORMAT2: return ODS_VIEW_COLUMN_FORMAT2_SIZE;
    case ODS_CDHTMLBEGIN: return ODS_CDHTMLBEGIN_SIZE;
    case ODS_CDHTMLEND: return ODS_CDHTMLEND_SIZE;
    default: return 0;
  }
}

// No destination size is given, so the caller must provide count * ODSLength(type) bytes. *ppDest
// moves past the written bytes only on success.
STATUS ODSWriteMemory(void** ppDest, WORD type, const void* record, WORD count) {
  if (ppDest == nullptr || *ppDest == nullptr || (record == nullptr && count != 0)) return ERR_INVALID_ARG;
  WORD size = ODSLength(type);
  uint8_t* p = static_cast<uint8_t*>(*ppDest);
  bool known = Dispatch(type, [&]<typename R>() { WriteArray<R>(&p, record, count, size); });
  if (!known) return ERR_ODS_TYPE;
  *ppDest = p;
  return NOERROR;
}

// On an unknown type nothing is read and *ppSrc is left unchanged.
STATUS ODSReadMemory(const void** ppSrc, WORD type, void* record, WORD count) {
  if (ppSrc == nullptr || *ppSrc == nullptr || (record == nullptr && count != 0)) return ERR_INVALID_ARG;
  WORD size = ODSLength(type);
  const uint8_t* p = static_cast<const uint8_t*>(*ppSrc);
  bool known = Dispatch(type, [&]<typename R>() { ReadArray<R>(&p, record, count, size); });
  if (!known) return ERR_ODS_TYPE;
  *ppSrc = p;
  return NOERROR;
}

STATUS ODSReadRecordHeader(const void* p, DWORD available, CDRECORDINFO* retInfo) {
  if (p == nullptr || retInfo == nullptr) return ERR_INVALID_ARG;
  const uint8_t* b = static_cast<const uint8_t*>(p);
  // The first word alone decides which header form follows.
  if (available < 2) return ERR_BAD_RECORD;
  WORD sig = xrq::DecodeFixed16(b);
  CDRECORDINFO info;
  // A high byte of 0xFF means a 4-byte header with a WORD length. A high byte of 0x00 means a
  // 6-byte header with a DWORD length. Any other value means the whole header is this word: the
  // low byte is the signature and the high byte the length, so 0x0685 gives Signature 0x85 and
  // Length 6.
  switch (sig >> 8) {
    case 0xFF:
      if (available < 4) return ERR_BAD_RECORD;
      info = {sig, 4, xrq::DecodeFixed16(b + 2)};
      break;
    case 0x00:
      if (available < 6) return ERR_BAD_RECORD;
      info = {sig, 6, xrq::DecodeFixed32(b + 2)};
      break;
    default:
      info = {(WORD)(sig & 0xFF), 2, (DWORD)(sig >> 8)};
      break;
  }
  // The length must cover the header and fit in what is available; the padding byte is not
  // counted.
  if (info.Length < info.HeaderSize || info.Length > available) return ERR_BAD_RECORD;
  *retInfo = info;
  return NOERROR;
}
