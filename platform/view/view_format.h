// $ViewFormat: what describes a view's columns. The layout, all numbers
// little-endian, parts one after the other with no padding:
//   view table format (10 bytes): BYTE version 1, BYTE 0, WORD column
//     count, WORD item sequence 0, WORD flags 0x001A, WORD 0
//   per column, a column format (32 bytes): WORD signature 0x4356, WORD
//     flags1 (VIEW_COLUMN_SORT: the column orders the view), WORD item name
//     size, WORD title size, WORD formula size, WORD constant value size,
//     WORD display width, DWORD font, WORD flags2, DWORD number format,
//     DWORD time format, WORD data type 2, WORD list separator 0x2000
//   per column: item name, title, compiled formula, constant value
//   view table format 2 (38 bytes) and per column a column format 2 (46
//     bytes, signature 0x4357): display settings, written but not read.
#ifndef XRQ_PLATFORM_VIEW_VIEW_FORMAT_H
#define XRQ_PLATFORM_VIEW_VIEW_FORMAT_H

#include <cstddef>
#include <string>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

struct ViewFormatColumn {
  std::string itemName;  // summary name of the column's value
  std::string title;
  std::string formula;  // compiled; empty: the value is the item itemName
  WORD flags1 = 0;
};

std::string EncodeViewFormat(const std::vector<ViewFormatColumn>& columns);
// Reads the table format, the column formats and their texts; what
// follows them is not needed and not checked. False when the bytes end
// early or a column format has the wrong signature.
bool DecodeViewFormat(const void* data, size_t size, std::vector<ViewFormatColumn>* columns);

}  // namespace xrq

#endif
