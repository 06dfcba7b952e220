/*
 * Checks how the runtime reads and writes ini settings and reports its data directory; the fixture
 * writes the ini file before the runtime opens. Keys match regardless of case, integer reads take
 * a leading number and fall back to 0, and string reads copy into the caller's buffer, cut to fit.
 * Values set must survive a fresh read of the file, and a failed or terminated runtime must refuse
 * requests or report nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"
#include "notesapi/status.h"
#include "platform/env.h"
#include "tests/platform/addin/runtime_fixture.h"

namespace {

class EnvironmentTest : public RuntimeTest {
 protected:
  // Each line tests one parsing rule: a comment, '=' inside a value, spaces around key and value,
  // a sign, text with no number, a number followed by text, a number too large for long, and an
  // empty value.
  void WriteIni() override {
    std::ofstream(Path("notes.ini")) << "; comment\n"
                                        "ServerName=CN=xrq/O=Local\n"
                                        "ServerBuild=200\n"
                                        "  Spaced  =  7  \n"
                                        "Negative=-3\n"
                                        "Junk=abc\n"
                                        "Leading=12abc\n"
                                        "Huge=99999999999999999999999\n"
                                        "Empty=\n";
  }
};

TEST_F(EnvironmentTest, IntGetter) {
  struct Case {
    const char* name;
    long want;
  } cases[] = {
      {"ServerBuild", 200}, {"serverbuild", 200}, {"Spaced", 7},   {"Negative", -3}, {"Junk", 0},
      {"Leading", 12},      {"Huge", 0},          {"Missing", 0}, {"Empty", 0},
  };
  // For example, Leading=12abc reads as 12, but Huge, which is past the range of long, reads as 0,
  // the same as a missing or empty key.
  for (const Case& c : cases) EXPECT_EQ(c.want, OSGetEnvironmentInt(c.name)) << c.name;
}

TEST_F(EnvironmentTest, StringGetterAndSetter) {
  char buf[64];
  EXPECT_TRUE(OSGetEnvironmentString("SERVERNAME", buf, sizeof buf));
  EXPECT_STREQ("CN=xrq/O=Local", buf) << "'=' inside the value";
  EXPECT_TRUE(OSGetEnvironmentString("Empty", buf, sizeof buf));
  EXPECT_STREQ("", buf);
  EXPECT_FALSE(OSGetEnvironmentString("Missing", buf, sizeof buf));
  EXPECT_STREQ("", buf);
  // Five bytes hold four characters and the terminator, so the value is cut to "CN=x" rather than
  // refused.
  char small[5];
  EXPECT_TRUE(OSGetEnvironmentString("ServerName", small, sizeof small));
  EXPECT_STREQ("CN=x", small);

  EXPECT_EQ(0, OSSetEnvironmentVariable("XRQCharTranslateMode", "1"));
  EXPECT_EQ(0, OSSetEnvironmentVariable("serverbuild", "201"));
  // A null value deletes the key, as the failed read of Junk after the reload shows.
  EXPECT_EQ(0, OSSetEnvironmentVariable("Junk", nullptr));
  struct Bad {
    const char* name;
    const char* value;
  } bad[] = {{"", "1"}, {"A=B", "1"}, {"Line\nBreak", "1"}, {"Value", "1\nServerName=CN=evil"}};
  // A name that is empty or holds '=' or a line break is refused, and so is a value with a line
  // break; the ServerName read after the reload shows that the refused value added no key.
  for (const Bad& b : bad) EXPECT_EQ(ERR_INVALID_ARG, OSSetEnvironmentVariable(b.name, b.value)) << b.name;

  // What was written is what a fresh read of the file gives.
  xrq::IniReload();
  EXPECT_EQ(1, OSGetEnvironmentInt("XRQCharTranslateMode"));
  EXPECT_EQ(201, OSGetEnvironmentInt("ServerBuild"));
  EXPECT_FALSE(OSGetEnvironmentString("Junk", buf, sizeof buf));
  EXPECT_FALSE(OSGetEnvironmentString("Value", buf, sizeof buf));
  EXPECT_TRUE(OSGetEnvironmentString("ServerName", buf, sizeof buf));
  EXPECT_STREQ("CN=xrq/O=Local", buf);
}

TEST_F(EnvironmentTest, DataDirectoryAndInitErrors) {
  char buf[MAXPATH];
  // OSGetDataDirectory returns the length of the path it copied, which here is the fixture's
  // canonical directory.
  EXPECT_EQ(dir_.size(), OSGetDataDirectory(buf, sizeof buf));
  EXPECT_EQ(dir_, buf);

  std::ofstream(Path("plain")) << "x";
  struct Case {
    const char* name;
    std::string dir;
    STATUS want;
  } cases[] = {
      {"missing", dir_ + "/nope", ERR_NOT_A_DIRECTORY},
      {"a file", Path("plain"), ERR_NOT_A_DIRECTORY},
      {"empty", "", ERR_INVALID_ARG},
  };
  // Each bad directory fails with its own status, and the next check shows the runtime stays on
  // the fixture's directory.
  for (const Case& c : cases) EXPECT_EQ(c.want, OSRuntimeInit(c.dir.c_str())) << c.name;
  EXPECT_EQ(dir_.size(), OSGetDataDirectory(buf, sizeof buf)) << "a failed init changed the runtime";

  // A trailing slash names the same directory.
  EXPECT_EQ(0, OSRuntimeInit((dir_ + "/").c_str()));
  OSRuntimeTerm();
  // After OSRuntimeTerm the getters return 0 and the setter reports ERR_NOT_INITIALIZED, so no
  // earlier setting is visible.
  EXPECT_EQ(0, OSGetDataDirectory(buf, sizeof buf));
  EXPECT_EQ(0, OSGetEnvironmentInt("ServerBuild"));
  EXPECT_EQ(ERR_NOT_INITIALIZED, OSSetEnvironmentVariable("X", "1"));
}

}  // namespace
