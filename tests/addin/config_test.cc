// Conversions of the configuration read and the password digest text.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "ftp/ftp.h"

namespace {

// Conversion stops at the first non-digit, so "2121.7" gives 2121 and "12abc" gives 12. Empty or
// non-numeric text gives 0, and "-1" wraps to 65535 in a WORD.
TEST(ConfigToWord, StandardDecimalConversion) {
  struct Case {
    const char* text;
    WORD value;
  };
  const Case cases[] = {{"21", 21},   {"2121.7", 2121}, {"", 0},    {"abc", 0},
                        {"+5", 5},    {"12abc", 12},    {"0", 0},   {"-1", 65535}};
  for (const Case& c : cases) EXPECT_EQ(configtoword(c.text), c.value) << "text '" << c.text << "'";
}

// Relative values go under the data directory with backslashes turned into slashes. A leading
// slash or backslash, or a drive letter, makes the value absolute.
TEST(DirectoryRule, JoinsRelativeValuesToTheDataDirectory) {
  struct Case {
    const char* name;
    const char* value;
    const char* result;
  };
  const Case cases[] = {
      {"default", "domino\\xrq", "/data/domino/xrq"},
      {"relative", "ftp", "/data/ftp"},
      {"absolute", "/srv/ftp", "/srv/ftp"},
      {"leading backslash", "\\ftp", "/ftp"},
      {"drive letter", "D:\\ftp", "D:/ftp"},
  };
  for (const Case& c : cases) {
    char out[256];
    ASSERT_EQ(directoryrule(c.value, "/data", out, sizeof(out)), 0) << c.name;
    EXPECT_STREQ(out, c.result) << c.name;
  }
  char out[256];
  // 250 characters joined under "/data/" do not fit 256 bytes, so the call returns 1 and leaves
  // the output empty.
  EXPECT_EQ(directoryrule(std::string(250, 'd').c_str(), "/data", out, sizeof(out)), 1) << "too long";
  EXPECT_STREQ(out, "");
}

TEST(DigestText, ParenthesisedUpperCaseHexOfBytesOneToSixteen) {
  BYTE digest[17];
  // Byte i is i*17: byte 1 is 0x11, byte 15 is 0xFF and byte 16 wraps from 272 to 0x10. Byte 0 is
  // not part of the text.
  for (int i = 0; i < 17; i++) digest[i] = (BYTE)(i * 17);
  char out[40];
  digesttext(digest, out, sizeof(out));
  EXPECT_STREQ(out, "(112233445566778899AABBCCDDEEFF10)");
}

}  // namespace
