/*
 * Test helpers that read rich-text composite data back into a checkable form. Walk hands a record
 * buffer to EnumCompositeBuffer, which calls Collect once per record; Collect turns each record
 * into a WalkedRecord and appends it to the vector passed as context. Paragraphs builds on Walk
 * and joins the CDTEXT records of each paragraph, checking the record order as it goes. TakeBuffer
 * comes first when the data sits in a memory handle: it checks the leading type word, copies out
 * the records that follow it, and frees the handle, so its result can go straight to Walk or
 * Paragraphs.
 */
#include "tests/platform/richtext/richtext_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "notesapi/compoundtext.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"

namespace {

// EnumCompositeBuffer calls this once for each record, with the vector given to Walk as ctx. Only
// text and PAB records are decoded. Every other record keeps just its type and length, with empty
// text and zero ids.
STATUS Collect(const void* record, WORD type, DWORD length, void* ctx) {
  const uint8_t* p = static_cast<const uint8_t*>(record);
  WalkedRecord r{type, length, "", 0, 0};
  if (type == CDSIG_TEXT) {
    CDTEXT t;
    const void* q = p;
    // The header is decoded through a separate pointer q, so p still marks the start of the record
    // when the text is sliced out below.
    ODSReadMemory(&q, ODS_CDTEXT, &t, 1);
    r.font = t.FontID;
    // The text runs from the end of the CDTEXT header to the end of the record. For a record of
    // length L, that is L - ODS_CDTEXT_SIZE bytes.
    r.text.assign((const char*)p + ODS_CDTEXT_SIZE, length - ODS_CDTEXT_SIZE);
  } else if (type == CDSIG_PABREFERENCE) {
    CDPABREFERENCE ref;
    const void* q = p;
    ODSReadMemory(&q, ODS_CDPABREFERENCE, &ref, 1);
    r.pabId = ref.PABID;
  } else if (type == CDSIG_PABDEFINITION) {
    CDPABDEFINITION def;
    const void* q = p;
    ODSReadMemory(&q, ODS_CDPABDEFINITION, &def, 1);
    r.pabId = def.PABID;
  }
  static_cast<std::vector<WalkedRecord>*>(ctx)->push_back(r);
  return NOERROR;
}

}  // namespace

std::vector<WalkedRecord> Walk(const std::string& value, STATUS* status) {
  std::vector<WalkedRecord> out;
  STATUS st = EnumCompositeBuffer(value.data(), (DWORD)value.size(), Collect, &out);
  if (status != nullptr) *status = st;
  return out;
}

std::vector<std::string> Paragraphs(const std::string& value) {
  STATUS st;
  std::vector<WalkedRecord> recs = Walk(value, &st);
  EXPECT_EQ(NOERROR, st);
  std::vector<std::string> out;
  for (size_t i = 0; i < recs.size(); i++) {
    // PAB definitions are skipped wherever they appear, so they can come before or between
    // paragraphs without breaking the shape check.
    if (recs[i].type == CDSIG_PABDEFINITION) continue;
    if (recs[i].type == CDSIG_PARAGRAPH) {
      // This checks only the two records that follow the CDPARAGRAPH. Later CDTEXT records are
      // still added to the same paragraph until the next CDPARAGRAPH starts a new one.
      EXPECT_TRUE(i + 2 < recs.size() && recs[i + 1].type == CDSIG_PABREFERENCE && recs[i + 2].type == CDSIG_TEXT)
          << "paragraph " << out.size() << " is not CDPARAGRAPH, CDPABREFERENCE, CDTEXT";
      out.emplace_back();
      continue;
    }
    if (recs[i].type == CDSIG_TEXT) {
      // A CDTEXT record with no open paragraph fails the test, and its text is dropped.
      if (out.empty()) ADD_FAILURE() << "text before the first paragraph";
      else out.back() += recs[i].text;
    }
  }
  return out;
}

std::string TakeBuffer(HANDLE buffer, DWORD length) {
  const uint8_t* p = static_cast<const uint8_t*>(OSLockObject(buffer));
  EXPECT_NE(nullptr, p);
  if (p == nullptr) return "";
  EXPECT_EQ(length, OSMemGetSize(buffer));
  EXPECT_GE(length, 2u);
  // The type word is read low byte first, from the first two bytes of the buffer.
  EXPECT_EQ(TYPE_COMPOSITE, p[0] | (p[1] << 8)) << "first word is not the composite type";
  // The records are copied out before the object is unlocked and freed, because p must not be used
  // after that.
  std::string records((const char*)p + 2, length - 2);
  OSUnlockObject(buffer);
  EXPECT_EQ(NOERROR, OSMemFree(buffer));
  return records;
}
