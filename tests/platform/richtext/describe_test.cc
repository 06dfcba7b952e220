/*
 * Checks DescribeComposite, which lists each record of a composite value by name and length,
 * gathers its text, and flags a value that ends in a broken record. Each case joins the summaries
 * as name:length. As the expected values show, an unknown signature is named by its hex value, and
 * a paragraph that follows text adds a line break.
 */
#include "platform/richtext/describe.h"

#include <gtest/gtest.h>

#include <string>

#include "notesapi/ods.h"

namespace {

TEST(DescribeComposite, RecordsAndTheirText) {
  struct Case {
    const char* name;
    std::string value;
    std::string records;  // name:length, blank-separated
    std::string text;
    bool malformed;
  } cases[] = {
      {"two paragraphs",
       std::string("\x81\x02\x83\x04\x01\x00\x85\xFF\x09\x00\x01\x00\x00\x0A" "a\0"
                   "\x81\x02\x83\x04\x01\x00\x85\xFF\x0A\x00\x01\x00\x00\x0A" "bc",
                   32),
       "CDPARAGRAPH:2 CDPABREFERENCE:4 CDTEXT:9 CDPARAGRAPH:2 CDPABREFERENCE:4 CDTEXT:10", "a\nbc", false},
      {"text before any paragraph, then one", std::string("\x85\xFF\x09\x00\x01\x00\x00\x0A" "x\0\x81\x02", 12),
       "CDTEXT:9 CDPARAGRAPH:2", "x\n", false},
      {"unknown record and a cut-off one", std::string("\x42\x00\x06\x00\x00\x00\xCC\xFF\x08\x00", 10), "0x0042:6",
       "", true},
  };
  // In the first case the 9-byte text record holds "a" plus a pad byte, so each half of the value
  // is 16 bytes and the whole value is 32.
  for (const Case& c : cases) {
    xrq::CompositeDescription d = xrq::DescribeComposite(c.value.data(), c.value.size());
    std::string records;
    for (const xrq::RecordSummary& r : d.records) {
      records += (records.empty() ? "" : " ") + r.name + ":" + std::to_string(r.length);
    }
    EXPECT_EQ(c.records, records) << c.name;
    EXPECT_EQ(c.text, d.text) << c.name;
    EXPECT_EQ(c.malformed, d.malformed) << c.name;
  }
}

}  // namespace
