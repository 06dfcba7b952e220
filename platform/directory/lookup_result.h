// The memory block NAMELookup returns, and the walkers over it.
//
// Layout (little-endian, through coding.h):
//   header   "XNL1", DWORD total size, WORD record count, WORD reserved
//   record   DWORD record size, WORD match count, WORD name length, name
//   match    DWORD match size, WORD item count, then per item:
//            WORD present (0/1), WORD value count, per value WORD length
//            and the bytes
// Every size counts its own header, so a walker can step over a record
// without reading it and never leaves the block.
#ifndef XRQ_PLATFORM_DIRECTORY_LOOKUP_RESULT_H
#define XRQ_PLATFORM_DIRECTORY_LOOKUP_RESULT_H

#include <string>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

struct LookupItem {
  bool present = false;
  std::vector<std::string> values;
};

struct LookupMatch {
  std::vector<LookupItem> items;
};

struct LookupRecord {
  std::string name;
  std::vector<LookupMatch> matches;
};

// Encodes the records; values longer than a WORD can say are cut.
std::string EncodeLookupResult(const std::vector<LookupRecord>& records);

}  // namespace xrq

#endif
