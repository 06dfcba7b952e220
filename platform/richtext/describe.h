// A readable account of a rich-text value, for inspection tools: its
// records in order and the text they hold.
#ifndef XRQ_PLATFORM_RICHTEXT_DESCRIBE_H
#define XRQ_PLATFORM_RICHTEXT_DESCRIBE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xrq {

struct RecordSummary {
  uint16_t signature;  // as CDRECORDINFO gives it
  std::string name;    // "CDTEXT", ... or "0xNNNN" for a record this runtime does not know
  uint32_t length;     // without padding
  std::string text;    // CDTEXT: its text; empty otherwise
};

struct CompositeDescription {
  std::vector<RecordSummary> records;
  // The text of the CDTEXT records, paragraphs separated by '\n'.
  std::string text;
  // The walk stopped at a record that was cut off or impossible.
  bool malformed = false;
};

// value: records only (an item's value; several segments of one item may
// be given one after the other).
CompositeDescription DescribeComposite(const void* value, size_t length);

// Name of a record signature ("CDPARAGRAPH"...), empty when unknown.
std::string RecordName(uint16_t signature);

}  // namespace xrq

#endif
