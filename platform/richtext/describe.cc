/*
 * Produces a CompositeDescription by walking a value's records with EnumCompositeBuffer, with
 * Collect called for each one and a Walk carried as context. Each record gets a name, and CDTEXT
 * text is gathered with a '\n' between paragraphs. When the walk stops with an error, malformed is
 * set and the records collected before that point are kept.
 */
#include "platform/richtext/describe.h"

#include <cstdio>

#include "notesapi/compoundtext.h"
#include "notesapi/status.h"

namespace xrq {

std::string RecordName(uint16_t signature) {
  switch (signature) {
    case CDSIG_PARAGRAPH: return "CDPARAGRAPH";
    case CDSIG_PABDEFINITION: return "CDPABDEFINITION";
    case CDSIG_PABREFERENCE: return "CDPABREFERENCE";
    case CDSIG_TEXT: return "CDTEXT";
    case CDSIG_DOCUMENT: return "CDDOCUMENT";
    case CDSIG_FIELD: return "CDFIELD";
    case CDSIG_HOTSPOTBEGIN: return "CDHOTSPOTBEGIN";
    case CDSIG_HOTSPOTEND: return "CDHOTSPOTEND";
    case CDSIG_HTMLBEGIN: return "CDHTMLBEGIN";
    case CDSIG_HTMLEND: return "CDHTMLEND";
    default: return "";
  }
}

namespace {

struct Walk {
  CompositeDescription* d;
  bool sawParagraph = false;
};

STATUS Collect(const void* record, WORD type, DWORD length, void* context) {
  auto* w = static_cast<Walk*>(context);
  CompositeDescription* d = w->d;
  RecordSummary r{type, RecordName(type), length, ""};
  if (r.name.empty()) {
    char hex[8];
    // Type is a WORD, so "0x" plus four hex digits and the terminator fit in 8 bytes.
    std::snprintf(hex, sizeof hex, "0x%04X", type);
    r.name = hex;
  }
  if (type == CDSIG_PARAGRAPH) {
    // The first paragraph needs no separator before it; text written
    // before any paragraph does.
    if (w->sawParagraph || !d->text.empty()) d->text.push_back('\n');
    w->sawParagraph = true;
  }
  // The length check keeps a record shorter than the fixed part from underflowing the subtraction.
  if (type == CDSIG_TEXT && length >= ODS_CDTEXT_SIZE) {
    r.text.assign(static_cast<const char*>(record) + ODS_CDTEXT_SIZE, length - ODS_CDTEXT_SIZE);
    d->text += r.text;
  }
  d->records.push_back(std::move(r));
  return NOERROR;
}

}  // namespace

CompositeDescription DescribeComposite(const void* value, size_t length) {
  CompositeDescription d;
  Walk w{&d};
  // EnumCompositeBuffer takes a DWORD, so anything past MAXDWORD is not walked.
  if (length > MAXDWORD) length = MAXDWORD;
  STATUS st = EnumCompositeBuffer(value, (DWORD)length, Collect, &w);
  d.malformed = st != NOERROR;
  return d;
}

}  // namespace xrq
