/*
 * Checks the text conversions: numbers to text in a general format that switches to exponent form
 * outside a fixed range, TIMEDATE values to UTC date and time, and status codes to their message
 * text. Each conversion writes into a caller buffer of given size, and the tests also cover
 * buffers that are too small.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <time.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "notesapi/osmisc.h"
#include "notesapi/status.h"

namespace {

TEST(ConvertFLOATToText, DefaultFormat) {
  struct Case {
    const char* name;
    double value;
    const char* want;
  } cases[] = {
      {"whole", 21.0, "21"},
      {"fraction", 2121.7, "2121.7"},
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "0"},
      {"negative", -3.5, "-3.5"},
      {"binary noise hidden", 0.1 + 0.2, "0.3"},
      {"third", 1.0 / 3.0, "0.333333333333333"},
      {"largest plain", 999999999999999.0, "999999999999999"},
      {"large", 1e15, "1E+15"},
      {"large fraction", 1.5e20, "1.5E+20"},
      {"small plain", 0.0001, "0.0001"},
      {"small", 0.00001, "1E-05"},
      {"tiny negative", -2.5e-10, "-2.5E-10"},
      {"not a number", NAN, "NaN"},
      {"infinite", -INFINITY, "-Infinity"},
  };
  // At most 15 significant digits are shown, which hides the binary error in 0.1 + 0.2. From 1e15
  // up and below 0.0001 the result uses exponent form with at least two exponent digits, as in
  // 1E-05.
  for (const Case& c : cases) {
    char buf[64];
    WORD len = 0;
    // len receives the text length without the terminator.
    ASSERT_EQ(0, ConvertFLOATToText(&c.value, buf, sizeof buf, &len)) << c.name;
    EXPECT_STREQ(c.want, buf) << c.name;
    EXPECT_EQ(strlen(c.want), len) << c.name;
  }
}

TEST(ConvertFLOATToText, TooSmallBufferIsRefusedNotCut) {
  double v = 2121.7;
  char buf[7];
  WORD len = 99;
  // Six bytes cannot hold "2121.7" and its terminator, so the call fails, leaves an empty string
  // and sets len to 0. Seven bytes fit exactly, and len may be null.
  EXPECT_EQ(ERR_BUFFER_TOO_SMALL, ConvertFLOATToText(&v, buf, 6, &len));
  EXPECT_STREQ("", buf);
  EXPECT_EQ(0, len);
  EXPECT_EQ(0, ConvertFLOATToText(&v, buf, 7, nullptr));
  EXPECT_STREQ("2121.7", buf);
}

TEST(ConvertTIMEDATEToText, UtcText) {
  struct Case {
    const char* name;
    int64_t usec;
    const char* want;
  } cases[] = {
      {"epoch", 0, "1970-01-01 00:00:00"},
      {"before epoch", -1, "1969-12-31 23:59:59"},
      {"fraction dropped", 1700000000LL * 1000000 + 999999, "2023-11-14 22:13:20"},
      {"leap day", 951782400LL * 1000000, "2000-02-29 00:00:00"},
  };
  for (const Case& c : cases) {
    // The value counts microseconds since 1970 in UTC, and whole seconds are rounded down, so -1
    // µs falls in the last second of 1969 and 999999 µs adds nothing.
    TIMEDATE td{c.usec};
    char buf[32];
    WORD len;
    ASSERT_EQ(0, ConvertTIMEDATEToText(&td, buf, sizeof buf, &len)) << c.name;
    EXPECT_STREQ(c.want, buf) << c.name;
  }
  TIMEDATE now;
  OSCurrentTIMEDATE(&now);
  EXPECT_LE(llabs(now.usec / 1000000 - (int64_t)time(nullptr)), 2) << "clock is not UTC seconds since 1970";
}

// Every code declared in status.h has a text of its own; a code added there
// without one fails here.
TEST(OSLoadString, EveryDeclaredCodeHasItsOwnText) {
  // XRQ_SOURCE_DIR must expand to a string literal, which is joined to the header path at compile
  // time.
  std::ifstream in(XRQ_SOURCE_DIR "/notesapi/status.h");
  ASSERT_TRUE(in) << "status.h not found";
  std::regex define(R"(#define\s+(ERR_\w+)\s+(0x[0-9A-Fa-f]+|\d+))");
  std::map<std::string, std::string> seen;  // text -> code name
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, define)) continue;
    // Base 0 lets stoul read both the hex and the decimal values the regex accepts.
    STATUS code = (STATUS)std::stoul(m[2], nullptr, 0);
    char buf[256];
    WORD n = OSLoadString(NULLHANDLE, code, buf, sizeof buf);
    EXPECT_EQ(strlen(buf), n) << m[1];
    EXPECT_GT(n, 3) << m[1];
    EXPECT_EQ(std::string::npos, std::string(buf).find("Unknown error")) << m[1] << " has no text";
    // seen maps each text to the first code that had it, so a clash names the other code.
    EXPECT_TRUE(seen.emplace(buf, m[1]).second) << m[1] << " shares its text with " << seen[buf];
  }
  EXPECT_GE(seen.size(), 5u) << "no codes parsed";

  char buf[64];
  OSLoadString(NULLHANDLE, 0x2FFF, buf, sizeof buf);
  EXPECT_STREQ("Unknown error 0x2FFF", buf);
  char hi[64];
  OSLoadString(NULLHANDLE, 0xC000 | ERR_NOEXIST, hi, sizeof hi);
  OSLoadString(NULLHANDLE, ERR_NOEXIST, buf, sizeof buf);
  EXPECT_STREQ(buf, hi) << "flag bits above the code must be ignored";
  char small[5];
  // The return is 4, the count copied, not the full text length: the text is cut to fit five bytes
  // with the terminator.
  EXPECT_EQ(4, OSLoadString(NULLHANDLE, ERR_NOEXIST, small, sizeof small));
  EXPECT_STREQ("File", small);
}

}  // namespace
