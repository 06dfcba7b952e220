#include "platform/richtext/record_buffer.h"

#include <cassert>

#include "notesapi/ods.h"
#include "platform/coding.h"

namespace xrq {

RecordBuffer::RecordBuffer(size_t maxSegment) : maxSegment_(maxSegment), bytes_(kTypeWordSize, 0) {}

void RecordBuffer::Append(WORD odsType, const void* record, const void* tail, size_t tailLength) {
  uint8_t fixed[128];
  WORD fixedLength = ODSLength(odsType);
  assert(fixedLength != 0 && fixedLength <= sizeof fixed);
  void* p = fixed;
  ODSWriteMemory(&p, odsType, record, 1);

  size_t length = fixedLength + tailLength;
  size_t padded = length + (length & 1);
  size_t segmentStart = segmentStarts_.empty() ? 0 : segmentStarts_.back();
  if (segmentStarts_.empty() || (bytes_.size() > segmentStart && bytes_.size() - segmentStart + padded > maxSegment_)) {
    segmentStarts_.push_back(bytes_.size());
  }
  bytes_.insert(bytes_.end(), fixed, fixed + fixedLength);
  if (tailLength != 0) {
    const uint8_t* t = static_cast<const uint8_t*>(tail);
    bytes_.insert(bytes_.end(), t, t + tailLength);
  }
  if (length & 1) bytes_.push_back(0);
}

std::vector<std::pair<size_t, size_t>> RecordBuffer::Segments() const {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < segmentStarts_.size(); i++) {
    size_t end = i + 1 < segmentStarts_.size() ? segmentStarts_[i + 1] : bytes_.size();
    if (end > segmentStarts_[i]) out.emplace_back(segmentStarts_[i] - kTypeWordSize, end - segmentStarts_[i]);
  }
  return out;
}

void RecordBuffer::Rollback(const Mark& m) {
  bytes_.resize(m.bytes);
  segmentStarts_.resize(m.segments);
}

std::vector<uint8_t> RecordBuffer::TakeWithTypeWord(WORD type) {
  EncodeFixed16(bytes_.data(), type);
  std::vector<uint8_t> out;
  out.swap(bytes_);
  bytes_.assign(kTypeWordSize, 0);
  segmentStarts_.clear();
  return out;
}

}  // namespace xrq
