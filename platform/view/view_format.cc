/*
 * Writes and reads the $ViewFormat bytes whose layout view_format.h gives. EncodeViewFormat emits
 * the table header, one fixed column record per column, and then the columns' texts. It then
 * writes the second table and one second record per column, each padded with zeros to its fixed
 * size. DecodeViewFormat reads back only the header's count, the column records and their texts.
 * Fields that ViewFormatColumn does not hold are written as fixed values and skipped on read.
 */
#include "platform/view/view_format.h"

#include <algorithm>

#include "notesapi/nif.h"
#include "platform/coding.h"

namespace xrq {
namespace {

constexpr uint16_t kColumnSignature = 0x4356;
constexpr uint16_t kColumn2Signature = 0x4357;
constexpr uint16_t kTable2Signature = 0x2BAD;
constexpr uint16_t kTableFlags = 0x001A;
constexpr uint32_t kFont = 0x0A000001;       // face 1, 10 points
constexpr uint32_t kTitleFont = 0x0A000101;  // the same, bold
constexpr size_t kTable2Size = 38;
constexpr size_t kColumn2Size = 46;

void PutByte(std::string* out, uint8_t b) { out->push_back((char)b); }

}  // namespace

std::string EncodeViewFormat(const std::vector<ViewFormatColumn>& columns) {
  std::string out;
  PutByte(&out, 1);
  PutByte(&out, 0);
  PutFixed16(&out, (uint16_t)columns.size());
  PutFixed16(&out, 0);
  PutFixed16(&out, kTableFlags);
  PutFixed16(&out, 0);
  for (const ViewFormatColumn& c : columns) {
    PutFixed16(&out, kColumnSignature);
    PutFixed16(&out, c.flags1);
    PutFixed16(&out, (uint16_t)c.itemName.size());
    PutFixed16(&out, (uint16_t)c.title.size());
    PutFixed16(&out, (uint16_t)c.formula.size());
    PutFixed16(&out, 0);
    // Display width is 8 per title byte, capped at 0xFFFF: a 5-byte title gives 40.
    PutFixed16(&out, (uint16_t)std::min<size_t>(8 * c.title.size(), 0xFFFF));
    PutFixed32(&out, kFont);
    PutFixed16(&out, 0);
    PutFixed32(&out, 0);
    PutFixed32(&out, 0);
    PutFixed16(&out, 2);
    PutFixed16(&out, 0x2000);
  }
  // Texts follow the records in column order with no separators, and each record's sizes locate
  // them. No constant value is written, which matches the constant size of 0 above.
  for (const ViewFormatColumn& c : columns) out += c.itemName + c.title + c.formula;
  size_t table2 = out.size();
  PutFixed16(&out, (uint16_t)kTable2Size);
  PutFixed16(&out, 1);  // background colour
  PutFixed16(&out, 0);
  PutFixed32(&out, kTitleFont);
  PutFixed32(&out, kFont);
  PutFixed32(&out, kFont);
  PutFixed16(&out, 0);
  PutFixed16(&out, 0);
  PutFixed16(&out, kTable2Signature);
  PutByte(&out, 1);  // line count
  PutByte(&out, 0);
  PutFixed16(&out, 1);
  PutByte(&out, 1);  // header line count
  PutByte(&out, 1);
  // 30 bytes have been written here, and zeros pad the second table to its fixed 38.
  out.resize(table2 + kTable2Size, '\0');
  for (size_t i = 0; i < columns.size(); i++) {
    size_t at = out.size();
    PutFixed16(&out, kColumn2Signature);
    PutFixed32(&out, kFont);
    // Only the signature and the font (6 bytes) are set; the rest of the 46 bytes are zeros.
    out.resize(at + kColumn2Size, '\0');
  }
  return out;
}

bool DecodeViewFormat(const void* data, size_t size, std::vector<ViewFormatColumn>* columns) {
  // On a false return, columns may still hold the columns read so far.
  columns->clear();
  Reader r(data, size);
  uint16_t count;
  // Skips the version bytes, reads the count, and skips the other 6 header bytes.
  if (!r.Skip(2) || !r.Get16(&count) || !r.Skip(6)) return false;
  std::vector<uint16_t> constantSizes;
  for (uint16_t i = 0; i < count; i++) {
    ViewFormatColumn c;
    uint16_t sig, nameSize, titleSize, formulaSize, constantSize;
    if (!r.Get16(&sig) || sig != kColumnSignature || !r.Get16(&c.flags1) || !r.Get16(&nameSize) ||
        !r.Get16(&titleSize) || !r.Get16(&formulaSize) || !r.Get16(&constantSize) || !r.Skip(20))
      return false;
    c.itemName.resize(nameSize);
    c.title.resize(titleSize);
    c.formula.resize(formulaSize);
    // Constant sizes are kept so that each column's constant value can be skipped after its texts.
    constantSizes.push_back(constantSize);
    columns->push_back(std::move(c));
  }
  for (uint16_t i = 0; i < count; i++) {
    ViewFormatColumn& c = (*columns)[i];
    if (!r.GetBytes(c.itemName.size(), &c.itemName) || !r.GetBytes(c.title.size(), &c.title) ||
        !r.GetBytes(c.formula.size(), &c.formula) || !r.Skip(constantSizes[i]))
      return false;
  }
  return true;
}

}  // namespace xrq
