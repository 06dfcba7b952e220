// Reading rich text back in tests: records and paragraphs of a value.
#ifndef XRQ_TESTS_PLATFORM_RICHTEXT_HELPERS_H
#define XRQ_TESTS_PLATFORM_RICHTEXT_HELPERS_H

#include <string>
#include <vector>

#include "notesapi/global.h"

struct WalkedRecord {
  WORD type;
  DWORD length;
  std::string text;  // CDTEXT only
  WORD pabId;        // CDPABREFERENCE and CDPABDEFINITION only
  DWORD font;        // CDTEXT only
};

// Records of a value (no type word); *status gets EnumCompositeBuffer's.
std::vector<WalkedRecord> Walk(const std::string& value, STATUS* status = nullptr);

// Text of each paragraph. Fails the test when a paragraph does not have
// the shape CDPARAGRAPH, CDPABREFERENCE, CDTEXT...
std::vector<std::string> Paragraphs(const std::string& value);

// The records of a free-standing buffer handle (checks and skips the type
// word) and frees it.
std::string TakeBuffer(HANDLE buffer, DWORD length);

#endif
