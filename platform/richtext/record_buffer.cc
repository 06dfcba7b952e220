/*
 * Gathers encoded records into segments. Append encodes a record's fixed part with ODSWriteMemory
 * into a stack array, then copies it, its tail and any pad byte to the last segment, opening a new
 * segment when the buffer is bounded and the record won't fit. mark and Rollback cut the buffer
 * back to an earlier point. Take returns every segment joined behind a type word.
 */
#include "platform/richtext/record_buffer.h"

#include <cassert>

#include "notesapi/ods.h"
#include "platform/coding.h"

namespace xrq {

void RecordBuffer::Append(WORD odsType, const void* record, const void* tail, size_t tailLength) {
  uint8_t fixed[128];
  WORD fixedLength = ODSLength(odsType);
  // ODSWriteMemory is given no size, so every fixed part must fit in these 128 bytes.
  assert(fixedLength != 0 && fixedLength <= sizeof fixed);
  void* p = fixed;
  ODSWriteMemory(&p, odsType, record, 1);

  size_t length = fixedLength + tailLength;
  // Records are padded to even offsets: a length of 11 uses 12 bytes.
  size_t padded = length + (length & 1);
  if (segments_.empty()) {
    segments_.emplace_back();
    if (single()) {
      segments_.back().assign(2, 0);  // the type word, filled in by Take
    } else {
      segments_.back().reserve(padded > maxSegment_ ? padded : maxSegment_);
    }
  } else if (!single() && !segments_.back().empty() && segments_.back().size() + padded > maxSegment_) {
    segments_.emplace_back();
    segments_.back().reserve(padded > maxSegment_ ? padded : maxSegment_);
  }
  std::vector<uint8_t>& seg = segments_.back();
  seg.insert(seg.end(), fixed, fixed + fixedLength);
  if (tailLength != 0) {
    const uint8_t* t = static_cast<const uint8_t*>(tail);
    seg.insert(seg.end(), t, t + tailLength);
  }
  if (length & 1) seg.push_back(0);
}

void RecordBuffer::Rollback(const Mark& m) {
  // Segments opened after the mark are dropped and the last one is cut to its old size; a mark
  // taken on an empty buffer empties it.
  segments_.resize(m.segments);
  if (!segments_.empty()) segments_.back().resize(m.lastSize);
}

size_t RecordBuffer::TakeSize() const {
  // Single mode already holds the 2 type bytes inside its segment, while bounded mode adds them.
  // An empty buffer still counts 2.
  size_t total = single() ? 0 : 2;
  for (const auto& seg : segments_) total += seg.size();
  return total < 2 ? 2 : total;
}

std::vector<uint8_t> RecordBuffer::Take(WORD type) {
  std::vector<uint8_t> out;
  if (single() && !segments_.empty()) {
    // In single mode the segment is handed over without a copy, and its first 2 reserved bytes
    // become the type word.
    out.swap(segments_.front());
  } else {
    size_t total = 2;
    for (const auto& seg : segments_) total += seg.size();
    out.reserve(total);
    out.resize(2);
    for (const auto& seg : segments_) out.insert(out.end(), seg.begin(), seg.end());
  }
  segments_.clear();
  // An empty buffer still gets its type word.
  if (out.size() < 2) out.resize(2);
  EncodeFixed16(out.data(), type);
  return out;
}

}  // namespace xrq
