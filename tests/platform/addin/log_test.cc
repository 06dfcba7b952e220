/*
 * Checks the runtime's log file, xrq.log in the data directory. Each line starts with a local-time
 * stamp and two spaces, a nonzero status adds its text, and line breaks are flattened. Lines from
 * many threads must stay whole, reopening the runtime appends to the file, and another data
 * directory gets its own log. The fixture fixes the time zone before the runtime opens and
 * restores the earlier setting afterwards.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "notesapi/addin.h"
#include "notesapi/status.h"
#include "tests/platform/addin/runtime_fixture.h"

namespace {

// Local time away from UTC, so a stamp written in UTC shows.
class LogTest : public RuntimeTest {
 protected:
  // TZ is set and tzset is called before RuntimeTest::SetUp, so the zone is already in force when
  // the runtime opens.
  void SetUp() override {
    const char* tz = getenv("TZ");
    // hadTz_ is kept apart from the saved text so that a TZ that was unset is restored as unset,
    // which is not the same as an empty value.
    savedTz_ = tz != nullptr ? tz : "";
    hadTz_ = tz != nullptr;
    setenv("TZ", "XRQ-05:30", 1);
    tzset();
    RuntimeTest::SetUp();
  }
  void TearDown() override {
    // The runtime closes first, while the test zone is still set, and only then does TZ go back.
    RuntimeTest::TearDown();
    if (hadTz_) {
      setenv("TZ", savedTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::string savedTz_;
  bool hadTz_ = false;
};

TEST_F(LogTest, LinesAreStampedInLocalTimeWithStatusTextAppended) {
  time_t before = time(nullptr);
  AddInLogMessageText("XRQ STARTING", 0);
  AddInLogMessageText("XRQ: Unable to open %s", ERR_NOEXIST, "xrqcfg.nsf");
  AddInLogMessageText("%s", ERR_MQ_TIMEOUT, "");
  AddInLogMessageText("two\r\nlines", 0);
  // The 0x4000 bit lies above the code, so the log names only 0x2ABC, a code with no text of its
  // own.
  AddInLogMessageText("odd code", 0x4000 | 0x2ABC);
  time_t after = time(nullptr);

  std::vector<std::string> lines = ReadLines("xrq.log");
  struct Case {
    const char* name;
    std::string text;
  } want[] = {
      {"plain", "XRQ STARTING"},
      {"status appended", "XRQ: Unable to open xrqcfg.nsf: File does not exist"},
      {"status only", "Timed out waiting for a message queue entry"},
      {"line break flattened", "two  lines"},
      {"unknown code", "odd code: Unknown error 0x2ABC"},
  };
  ASSERT_EQ(std::size(want), lines.size());
  // Group 7 is the text after the two spaces; groups 1 to 6 rebuild the stamp for the time check
  // below.
  std::regex stamp(R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)  (.*))");
  for (size_t i = 0; i < lines.size(); i++) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, stamp)) << want[i].name << ": " << lines[i];
    EXPECT_EQ(want[i].text, m[7].str()) << want[i].name;
    struct tm tm = {};
    tm.tm_year = std::stoi(m[1]) - 1900;
    tm.tm_mon = std::stoi(m[2]) - 1;
    tm.tm_mday = std::stoi(m[3]);
    tm.tm_hour = std::stoi(m[4]);
    tm.tm_min = std::stoi(m[5]);
    tm.tm_sec = std::stoi(m[6]);
    // -1 lets mktime decide on daylight saving, and a POSIX zone with no DST part has none.
    tm.tm_isdst = -1;
    time_t t = mktime(&tm);  // reads the stamp as local time
    // One second of slack on each side covers a stamp cut to whole seconds. A stamp written in UTC
    // would be read as local time and land 5.5 hours early, failing this check.
    EXPECT_GE(t, before - 1) << want[i].name << ": not local time";
    EXPECT_LE(t, after + 1) << want[i].name << ": not local time";
  }
}

TEST_F(LogTest, LinesOfManyThreadsNeverMix) {
  const int kThreads = 8, kEach = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    // Each thread writes 300 lines whose 400-character body is its own letter, so any interleaving
    // shows up as a wrong letter or a wrong length.
    threads.emplace_back([t] {
      std::string body(400, (char)('A' + t));
      for (int i = 0; i < kEach; i++) AddInLogMessageText("T%d %s %d", 0, t, body.c_str(), i);
    });
  }
  for (auto& th : threads) th.join();

  std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  )");
  std::vector<std::set<int>> seen(kThreads);
  for (const std::string& l : ReadLines("xrq.log")) {
    ASSERT_GT(l.size(), 21u + 3 + 400) << "short line: " << l;
    ASSERT_TRUE(std::regex_match(l.substr(0, 21), stamp)) << "mixed line: " << l.substr(0, 80);
    std::string rest = l.substr(21);  // "T<t> <body> <i>"
    ASSERT_EQ('T', rest[0]) << "mixed line: " << l.substr(0, 80);
    int t = rest[1] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << l.substr(0, 80);
    ASSERT_EQ(" " + std::string(400, (char)('A' + t)) + " ", rest.substr(2, 402)) << "mixed body";
    // Counting distinct indexes per thread means a lost line leaves that thread's set short of
    // 300.
    seen[t].insert(std::stoi(rest.substr(404)));
  }
  for (int t = 0; t < kThreads; t++) EXPECT_EQ((size_t)kEach, seen[t].size()) << "thread " << t;
}

TEST_F(LogTest, ReopeningAppendsAndAnotherDirectorySwitchesTheFile) {
  AddInLogMessageText("first", 0);
  // Terminating and opening the same directory again must append to the existing xrq.log, not
  // empty it; the OSRuntimeInit on another directory below needs no OSRuntimeTerm before it.
  OSRuntimeTerm();
  ASSERT_EQ(0, OSRuntimeInit(dir_.c_str()));
  AddInLogMessageText("second", 0);
  std::string other = dir_ + "/other";
  std::filesystem::create_directory(other);
  ASSERT_EQ(0, OSRuntimeInit(other.c_str()));
  AddInLogMessageText("third", 0);
  ASSERT_EQ(0, OSRuntimeInit(dir_.c_str()));

  // Each file holds only the lines written while the runtime was open on its directory: two in
  // xrq.log and one in other/xrq.log.
  auto lines = ReadLines("xrq.log");
  ASSERT_EQ(2u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("first"));
  EXPECT_NE(std::string::npos, lines[1].find("second"));
  auto others = ReadLines("other/xrq.log");
  ASSERT_EQ(1u, others.size());
  EXPECT_NE(std::string::npos, others[0].find("third"));
}

}  // namespace
