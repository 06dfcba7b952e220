/*
 * Builds the $Info and $Body values of a form as a run of CD records. ODSWriteMemory writes each
 * record in its on-disk layout into the string, followed by the record's trailing bytes and, when
 * needed, a pad byte that keeps the length even. FormBodyValue writes one paragraph definition
 * with PABID 1 and a reference to it. Then, for each field, it writes a label text run, the field
 * record, an empty text run and a paragraph break, and it ends with one more empty text run.
 */
#include "platform/templates/form_body.h"

#include <cstring>

#include "notesapi/nsfnote.h"
#include "notesapi/ods.h"
#include "notesapi/status.h"

namespace xrq {
namespace {

constexpr WORD kFieldEditable = 0x008A;  // editable, store default value, V3 field
constexpr WORD kListDelim = 0x2002;

// Appends one record and the bytes that belong to it, then the pad byte
// that keeps the next record at an even offset.
STATUS AppendRecord(std::string* out, WORD type, const void* record, const std::string& tail = "") {
  WORD size = ODSLength(type);
  // A length of 0 means ODSLength does not know the type.
  if (size == 0) return ERR_ODS_TYPE;
  size_t at = out->size();
  out->resize(at + size);
  void* dest = out->data() + at;
  // The record is written into the space just added by resize, so no part of out is overwritten.
  STATUS s = ODSWriteMemory(&dest, type, record, 1);
  if (s != NOERROR) return s;
  *out += tail;
  // The pad byte is not counted in the record's header Length.
  if (out->size() % 2 != 0) out->push_back('\0');
  return NOERROR;
}

STATUS AppendText(std::string* out, const std::string& text) {
  CDTEXT t{};
  t.Header.Signature = CDSIG_TEXT;
  // The length counts the fixed record plus the text bytes, without the pad byte.
  t.Header.Length = (WORD)(ODS_CDTEXT_SIZE + text.size());
  t.FontID = DEFAULT_FONT_ID;
  return AppendRecord(out, ODS_CDTEXT, &t, text);
}

STATUS AppendField(std::string* out, const TemplateField& field) {
  CDFIELD f{};
  f.Header.Signature = CDSIG_FIELD;
  size_t length = ODS_CDFIELD_SIZE + field.name.size();
  // The length is rounded up to even; a sum of 41 becomes 42.
  f.Header.Length = (WORD)(length + length % 2);
  f.Flags = kFieldEditable;
  f.DataType = field.type;
  f.ListDelim = kListDelim;
  f.FontID = FONTID_MAKE(0, 0, 0, 10);
  f.NameLength = (WORD)field.name.size();
  return AppendRecord(out, ODS_CDFIELD, &f, field.name);
}

}  // namespace

STATUS FormInfoValue(std::string* out) {
  out->clear();
  CDDOCUMENT d{};
  d.Header.Signature = (BYTE)CDSIG_DOCUMENT;
  d.Header.Length = ODS_CDDOCUMENT_SIZE;
  d.PaperColor = 1;
  return AppendRecord(out, ODS_CDDOCUMENT, &d);
}

STATUS FormBodyValue(const TemplateForm& form, std::string* out) {
  out->clear();
  CDPABDEFINITION pab{};
  pab.Header.Signature = CDSIG_PABDEFINITION;
  pab.Header.Length = ODS_CDPABDEFINITION_SIZE;
  pab.PABID = 1;
  pab.JustifyMode = JUSTIFY_LEFT;
  pab.LeftMargin = 1440;
  pab.FirstLineLeftMargin = 1440;
  pab.Tab[0] = 720;
  STATUS s = AppendRecord(out, ODS_CDPABDEFINITION, &pab);
  if (s != NOERROR) return s;
  CDPABREFERENCE ref{};
  ref.Header.Signature = (BYTE)CDSIG_PABREFERENCE;
  ref.Header.Length = ODS_CDPABREFERENCE_SIZE;
  ref.PABID = 1;
  if ((s = AppendRecord(out, ODS_CDPABREFERENCE, &ref)) != NOERROR) return s;
  CDPARAGRAPH para{};
  para.Header.Signature = (BYTE)CDSIG_PARAGRAPH;
  para.Header.Length = ODS_CDPARAGRAPH_SIZE;
  for (const TemplateField& f : form.fields) {
    // The label is the field name followed by ": ", written as plain text before the field.
    if ((s = AppendText(out, f.name + ": ")) != NOERROR) return s;
    if ((s = AppendField(out, f)) != NOERROR) return s;
    if ((s = AppendText(out, "")) != NOERROR) return s;
    if ((s = AppendRecord(out, ODS_CDPARAGRAPH, &para)) != NOERROR) return s;
  }
  return AppendText(out, "");
}

}  // namespace xrq
