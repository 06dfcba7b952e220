/*
 * Tests EnumCompositeBuffer, both directly and through the Walk helper. It is run on a value that
 * mixes byte, word and long record signatures, on values with broken headers or lengths, and with
 * a callback that stops the walk and returns its own status.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notesapi/compoundtext.h"
#include "notesapi/status.h"
#include "tests/platform/richtext/richtext_helpers.h"

namespace {

// A value mixing the three signature forms, with an odd-length record
// (padded) in the middle and one at the very end (unpadded).
std::string MixedValue() {
  // The record lengths are 2, 4, 11, 9, 2 and 9. The two odd ones in the middle take a pad byte,
  // so the records start at offsets 0, 2, 6, 18, 28 and 30, and the value is 39 bytes long.
  std::string v;
  v += std::string("\x81\x02", 2);                                // CDPARAGRAPH, byte signature
  v += std::string("\x83\x04\x01\x00", 4);                        // CDPABREFERENCE, byte signature
  v += std::string("\x85\xFF\x0B\x00\x01\x00\x00\x0A" "abc", 11);  // CDTEXT, word signature, odd
  v += '\0';                                                      // its padding
  v += std::string("\x42\x00\x09\x00\x00\x00" "xyz", 9);          // long signature, odd
  v += '\0';
  v += std::string("\xAA\x02", 2);                                // CDHOTSPOTEND
  v += std::string("\x85\xFF\x09\x00\x01\x00\x00\x0A" "!", 9);     // last, odd, no padding
  return v;
}

TEST(EnumComposite, WalksByteWordAndLongSignatures) {
  STATUS st;
  std::vector<WalkedRecord> recs = Walk(MixedValue(), &st);
  EXPECT_EQ(NOERROR, st);
  struct Want {
    WORD type;
    DWORD length;
  } want[] = {{CDSIG_PARAGRAPH, 2}, {CDSIG_PABREFERENCE, 4}, {CDSIG_TEXT, 11},
              {0x0042, 9},         {CDSIG_HOTSPOTEND, 2},   {CDSIG_TEXT, 9}};
  ASSERT_EQ(std::size(want), recs.size());
  for (size_t i = 0; i < recs.size(); i++) {
    EXPECT_EQ(want[i].type, recs[i].type) << "record " << i;
    EXPECT_EQ(want[i].length, recs[i].length) << "record " << i;
  }
  EXPECT_EQ("abc", recs[2].text);
  EXPECT_EQ("!", recs[5].text);
}

TEST(EnumComposite, StopsSafelyOnBrokenRecords) {
  std::string good = MixedValue();
  struct Case {
    const char* name;
    std::string value;
    size_t recordsBefore;
  } cases[] = {
      {"cut inside the last record", good.substr(0, good.size() - 3), 5},
      {"cut inside a long header", good.substr(0, 22), 3},
      {"word length shorter than its header", std::string("\x81\x02\x85\xFF\x02\x00", 6), 1},
      {"byte length 1", std::string("\x81\x02\x81\x01", 4), 1},
      {"long length far past the end", std::string("\x42\x00\xF0\xFF\xFF\x7F\x00\x00", 8), 0},
      {"word length past the end", std::string("\x85\xFF\x40\x00\x01\x00\x00\x0A", 8), 0},
  };
  // Walk must return ERR_BAD_RECORD along with only the records before the break. Cutting to 22
  // bytes lands inside the long header that spans bytes 18 to 24, which leaves three records.
  // Dropping the last 3 bytes leaves 36, inside the last record, which leaves five.
  for (const Case& c : cases) {
    STATUS st;
    std::vector<WalkedRecord> recs = Walk(c.value, &st);
    EXPECT_EQ(ERR_BAD_RECORD, st) << c.name;
    EXPECT_EQ(c.recordsBefore, recs.size()) << c.name;
  }
}

TEST(EnumComposite, CallbackStatusStopsTheWalk) {
  int calls = 0;
  // The lambda captures nothing, so it converts to the callback type. The counter arrives through
  // ctx, and the second call returns 77, which EnumCompositeBuffer passes back.
  auto stopAtSecond = [](const void*, WORD, DWORD, void* ctx) -> STATUS {
    return ++*static_cast<int*>(ctx) == 2 ? 77 : NOERROR;
  };
  std::string v = MixedValue();
  EXPECT_EQ(77, EnumCompositeBuffer(v.data(), (DWORD)v.size(), stopAtSecond, &calls));
  EXPECT_EQ(2, calls);
  EXPECT_EQ(NOERROR, EnumCompositeBuffer(nullptr, 0, stopAtSecond, &calls)) << "empty value";
  EXPECT_EQ(ERR_INVALID_ARG, EnumCompositeBuffer(v.data(), (DWORD)v.size(), nullptr, nullptr));
}

}  // namespace
