/*
 * Checks the fixed-width text helpers from util/fwtext.h. The bounded copy, append and format
 * calls must always leave a terminated string inside the destination. The case-insensitive compare
 * and search, the front-drop and the character-replace helpers are checked on short inputs,
 * including a drop larger than the string.
 */
#include "util/fwtext.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FwText, CopyCutsAtWidthAndTerminates) {
  struct Case {
    const char* name;
    const char* src;
    size_t width;
    const char* want;
  } cases[] = {
      {"fits", "abc", 8, "abc"},
      {"exact", "abcdefg", 8, "abcdefg"},
      {"cut", "abcdefghij", 8, "abcdefg"},
      {"empty", "", 4, ""},
      {"one byte", "abc", 1, ""},
  };
  for (const Case& c : cases) {
    char buf[16];
    // Filling with 'X' lets the loop below catch any byte written at or past width; with width 1
    // only the terminator fits, so "abc" copies as "".
    memset(buf, 'X', sizeof buf);
    size_t n = fw_copy(buf, c.width, c.src);
    EXPECT_STREQ(c.want, buf) << c.name;
    EXPECT_EQ(strlen(c.want), n) << c.name;
    for (size_t i = c.width; i < sizeof buf; i++) EXPECT_EQ('X', buf[i]) << c.name << " wrote past width";
  }
}

TEST(FwText, AppendAndFormatNeverOverrun) {
  char field[8] = "abc";
  // The 8-byte field has room for only 4 more characters after "abc", so the result is "abcdefg"
  // and the returned length is 7, not 11.
  EXPECT_EQ(7u, fw_append(field, "defghijk"));
  EXPECT_STREQ("abcdefg", field);
  char out[6];
  // "1234-xyz" into 6 bytes keeps 5 characters plus the terminator, and the count returned is
  // those 5.
  EXPECT_EQ(5u, fw_formatf(out, "%d-%s", 1234, "xyz"));
  EXPECT_STREQ("1234-", out);
  char small[4] = "ab";
  EXPECT_EQ(3u, fw_appendn(small, "cdef", 2));
  EXPECT_STREQ("abc", small);
}

TEST(FwText, CaseAndReplace) {
  EXPECT_EQ(0, fw_casecmp("Index.HTML", "index.html"));
  EXPECT_LT(fw_casecmp("a", "B"), 0);
  EXPECT_EQ(0, fw_ncasecmp("IMPORT 1", "import 2", 6));
  EXPECT_STREQ("Body>x", fw_casestr("<Body>x", "body"));
  EXPECT_EQ(nullptr, fw_casestr("abc", "abd"));
  char front[] = "c:x";
  fw_dropfront(front, 2);
  EXPECT_STREQ("x", front);
  fw_dropfront(front, 9);
  EXPECT_STREQ("", front);
  char path[] = "a\\b\\c";
  fw_replacechar(path, '\\', '/');
  EXPECT_STREQ("a/b/c", path);
}
