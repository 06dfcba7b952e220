// The bytes of a rich-text value while it is being built: records one
// after the other at even offsets, kept in segments of bounded size that
// each start with a whole record (on a note every segment becomes one
// item). Segments are separate blocks so that a large value never has to
// be moved as it grows.
#ifndef XRQ_PLATFORM_RICHTEXT_RECORD_BUFFER_H
#define XRQ_PLATFORM_RICHTEXT_RECORD_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

class RecordBuffer {
 public:
  // maxSegment 0: one segment of any size, with room for a type word in
  // front so that Take can hand it over without a copy.
  explicit RecordBuffer(size_t maxSegment) : maxSegment_(maxSegment) {}

  // Append one record: its fixed part (a struct of ODS type odsType) and
  // tailLength bytes that follow it, then a zero byte when the record's
  // length is odd. The record starts a new segment when it would not fit
  // in the current one.
  void Append(WORD odsType, const void* record, const void* tail, size_t tailLength);

  bool empty() const { return segments_.empty(); }
  // Bytes Take would return.
  size_t TakeSize() const;
  // Segments of a bounded buffer.
  const std::vector<std::vector<uint8_t>>& segments() const { return segments_; }

  struct Mark {
    size_t segments;
    size_t lastSize;
  };
  Mark mark() const { return {segments_.size(), segments_.empty() ? 0 : segments_.back().size()}; }
  void Rollback(const Mark& m);

  // The whole value in one block with the type word in front; the buffer
  // is left empty.
  std::vector<uint8_t> Take(WORD type);

 private:
  bool single() const { return maxSegment_ == 0; }
  size_t maxSegment_;
  std::vector<std::vector<uint8_t>> segments_;
};

}  // namespace xrq

#endif
