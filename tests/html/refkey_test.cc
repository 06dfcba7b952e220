/*
 * Checks buildrefkey, which resolves a reference that already uses "!" separators against a base
 * directory key. It returns 0, or -1 for a refused run of dots. The table compares both the status
 * and the key, and a second test shows the key cut to the buffer size.
 */
#include "html/refkey.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// From base !web!site!sub, each ".." drops one component, so "..!..!x.gif" gives !web!x.gif. A
// ".." above the root stops there, so four of them give the same "!x.gif" as three.
TEST(RefKey, Rule) {
  struct Case {
    const char* name;
    const char* base;
    const char* value;
    int wantStatus;
    std::string want;
  };
  const char* b = "!web!site!sub";
  const std::string dots256 = std::string(255, '.') + "!x";
  const std::string dots257 = std::string(257, '.') + "!x";
  const Case cases[] = {
      {"up one", b, "..!img!x.gif", 0, "!web!site!img!x.gif"},
      {"up two", b, "..!..!x.gif", 0, "!web!x.gif"},
      {"up to the root", b, "..!..!..!x.gif", 0, "!x.gif"},
      {"above the root", b, "..!..!..!..!x.gif", 0, "!x.gif"},
      {"here", b, ".!x.gif", 0, "!web!site!sub!x.gif"},
      {"from the root", b, "!x.gif", 0, "!!x.gif"},
      {"plain name", b, "images!a.gif", 0, "images!a.gif"},
      {"web address", b, "http:!!host!x.html", 0, "http:!!host!x.html"},
      {"mail address", b, "mailto:a@b", 0, "mailto:a@b"},
      {"special link", b, "xrq:something", 0, "xrq:something"},
      {"lone dot", b, ".", 0, "!web!site!sub!"},
      {"two dots only", b, "..", 0, "!web!site!"},
      {"dot run of 256 is fine", b, dots256.c_str(), 0, "!x"},
      {"dot run of 257 refused", b, dots257.c_str(), -1, ""},
      {"empty base", "", "..!x", 0, "!x"},
      {"empty value", b, "", 0, ""},
      // The same references from a drive-lettered directory, as the rule was
      // first written: the keys differ only by the drive in front.
      {"drive up one", "C:!web!site!sub", "..!img!x.gif", 0, "C:!web!site!img!x.gif"},
      {"drive up two", "C:!web!site!sub", "..!..!x.gif", 0, "C:!web!x.gif"},
      {"drive here", "C:!web!site!sub", ".!x.gif", 0, "C:!web!site!sub!x.gif"},
      {"drive root", "C:!web!site!sub", "!x.gif", 0, "C:!!x.gif"},
  };
  for (const Case& c : cases) {
    char key[1024];
    EXPECT_EQ(buildrefkey(c.base, c.value, key, sizeof key), c.wantStatus) << c.name;
    EXPECT_EQ(std::string(key), c.want) << c.name;
  }
}

TEST(RefKey, CutToTheKeySize) {
  char key[8];
  // An 8-byte key holds seven characters and the terminator, so "!web!site!abcdefgh" is cut to
  // "!web!si".
  buildrefkey("!web!site", ".!abcdefgh", key, sizeof key);
  EXPECT_STREQ(key, "!web!si");
}

}  // namespace
