// The bytes of a rich-text value while it is being built: records one
// after the other at even offsets, a leading type word kept free so that
// a free-standing result can be handed over without copying, and the
// points where the value is cut into items of bounded size.
#ifndef XRQ_PLATFORM_RICHTEXT_RECORD_BUFFER_H
#define XRQ_PLATFORM_RICHTEXT_RECORD_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

class RecordBuffer {
 public:
  explicit RecordBuffer(size_t maxSegment);

  // Append one record: its fixed part (a struct of ODS type odsType) and
  // tailLength bytes that follow it, then a zero byte when the record's
  // length is odd. The record starts a new segment when it would not fit
  // in the current one.
  void Append(WORD odsType, const void* record, const void* tail, size_t tailLength);

  // Bytes of records (type word excluded).
  size_t size() const { return bytes_.size() - kTypeWordSize; }
  bool empty() const { return size() == 0; }
  const uint8_t* records() const { return bytes_.data() + kTypeWordSize; }

  // Segments as (offset into records(), length), in order.
  std::vector<std::pair<size_t, size_t>> Segments() const;

  struct Mark {
    size_t bytes;
    size_t segments;
  };
  Mark mark() const { return {bytes_.size(), segmentStarts_.size()}; }
  void Rollback(const Mark& m);

  // The whole value with the type word set in front; the buffer is left
  // empty.
  std::vector<uint8_t> TakeWithTypeWord(WORD type);

 private:
  static constexpr size_t kTypeWordSize = 2;
  size_t maxSegment_;
  std::vector<uint8_t> bytes_;
  std::vector<size_t> segmentStarts_;  // offsets into bytes_
};

}  // namespace xrq

#endif
