// Reply queue and wire format, and the line reader of the control
// connection, over a real socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "addin_helpers.h"
#include "ftp/ftp.h"

namespace {

// Each reply call splits its text at LF, trims trailing blanks and CR from each line, cuts each
// line to 255 characters and queues them under the given code.
TEST(Reply, QueuesLinesTrimmedAndCut) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string longText(300, 'x');
  const Case cases[] = {
      {"single", "NOOP command successful", {"NOOP command successful"}},
      {"trailing CR LF removed", "\"/s\" is current directory.\r\n", {"\"/s\" is current directory."}},
      {"split at LF, each trimmed", "first  \r\nsecond\t\nthird", {"first", "second", "third"}},
      {"cut at 255", longText, {std::string(255, 'x')}},
  };
  for (const Case& c : cases) {
    ResetSessionForTest();
    reply(200, "%s", c.text.c_str());
    EXPECT_EQ(PendingReplyLines(), c.lines) << c.name;
    EXPECT_EQ(session.replyCode, 200) << c.name;
    clearreply();
  }
}

TEST(Reply, CodeZeroKeepsTheCurrentCode) {
  ResetSessionForTest();
  // A later call with code 0 adds its line under the code already set, so the closing line of an
  // error keeps 504.
  reply(504, "Only 8-bit bytes are supported");
  reply(0, "TYPE is now %s", "ASCII");
  EXPECT_EQ(session.replyCode, 504);
  EXPECT_EQ(PendingReplyLines().size(), 2u);
  clearreply();
}

// flushreply writes every line as "code-text" except the last, which is "code text", each ending
// in CR LF, and then empties the queue.
TEST(Reply, FlushSendsOneMultiLineReplyAndEmptiesTheQueue) {
  SocketPair pair;
  ResetSessionForTest();
  // The add-in writes to the server end, and the test reads what arrived at the client end.
  session.controlSocket = pair.server;
  reply(220, "Local time is now 10:00");
  reply(220, "Welcome to the XRQ server!");
  reply(220, "You will be disconnected after %d seconds of inactivity.", 30);
  flushreply();
  EXPECT_EQ(pair.ReadAvailable(),
            "220-Local time is now 10:00\r\n220-Welcome to the XRQ server!\r\n"
            "220 You will be disconnected after 30 seconds of inactivity.\r\n");
  EXPECT_TRUE(PendingReplyLines().empty());
  flushreply();  // nothing pending: nothing sent
  EXPECT_EQ(pair.ReadAvailable(), "");
  session.controlSocket = -1;
}

// The code fills three characters, right-aligned (5 becomes "  5"). The last argument picks a
// blank for the final line or a hyphen for the others.
TEST(Reply, CodeIsRightAlignedInThreeCharacters) {
  char out[64];
  formatreplyline(out, sizeof(out), 5, "x", true);
  EXPECT_STREQ(out, "  5 x\r\n");
  formatreplyline(out, sizeof(out), 421, "Timeout", false);
  EXPECT_STREQ(out, "421-Timeout\r\n");
}

// Arrivals are fed into the LineBuffer the way readcommand would. A line over 255 characters, or a
// full buffer with no LF, yields LINE_TOO_LONG with an empty line, and the text up to the next LF
// is dropped. Every case must leave the buffer empty.
TEST(LineReader, TakesLinesAndKeepsWhatFollows) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;  // arrivals, one after another
    std::vector<std::string> lines;  // every line taken, in order
    std::vector<int> results;
  };
  const std::string longLine(300, 'a');
  const std::string noLf(FTP_RECV_SIZE, 'b');
  const Case cases[] = {
      {"one line, CR removed", {"NOOP\r\n"}, {"NOOP"}, {LINE_READY}},
      {"two commands in one read", {"NOOP\r\nPWD\r\n"}, {"NOOP", "PWD"}, {LINE_READY, LINE_READY}},
      {"split over reads", {"US", "ER bob\r", "\n"}, {"USER bob"}, {LINE_READY}},
      {"bare LF", {"QUIT\n"}, {"QUIT"}, {LINE_READY}},
      {"empty line", {"\r\n"}, {""}, {LINE_READY}},
      {"line over 255 characters refused, next kept", {longLine + "\r\nNOOP\r\n"}, {"", "NOOP"},
       {LINE_TOO_LONG, LINE_READY}},
      {"1024 bytes without LF dropped to the LF", {noLf, "tail\r\nNOOP\r\n"}, {"", "NOOP"},
       {LINE_TOO_LONG, LINE_READY}},
  };
  for (const Case& c : cases) {
    LineBuffer in = {};
    std::vector<std::string> lines;
    std::vector<int> results;
    char line[FTP_TEXT_SIZE];
    for (const std::string& r : c.reads) {
      size_t used = 0;
      while (used < r.size()) {
        // Each chunk is limited to the free room in in.data, so memcpy never overruns it. The
        // no-LF case fills the buffer exactly.
        size_t n = std::min(r.size() - used, sizeof(in.data) - in.length);
        memcpy(in.data + in.length, r.data() + used, n);
        in.length += n;
        used += n;
        int got;
        // All complete lines are drained before more data is added. LINE_NONE means no full line
        // is buffered yet.
        while ((got = takeline(&in, line, sizeof(line))) != LINE_NONE) {
          results.push_back(got);
          lines.push_back(line);
        }
      }
    }
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(results, c.results) << c.name;
    EXPECT_EQ(in.length, 0u) << c.name;
  }
}

TEST(LineReader, ReadCommandServesPipelinedCommandsFromOneSegment) {
  SocketPair pair;
  ResetSessionForTest();
  session.controlSocket = pair.server;
  session.cfg.idleTimeout = 5;
  pair.Write("NOOP\r\nPWD\r\n");
  // Both commands arrive in one segment. The second readcommand is served from the buffer without
  // waiting for more data.
  ASSERT_EQ(readcommand(), LINE_READY);
  EXPECT_STREQ(session.line, "NOOP");
  ASSERT_EQ(readcommand(), LINE_READY);
  EXPECT_STREQ(session.line, "PWD");
  pair.CloseClient();
  // Once the peer has closed, readcommand returns 0 without waiting out the 5-second idle time.
  EXPECT_EQ(readcommand(), 0) << "a closed connection ends the session at once";
  session.controlSocket = -1;
}

TEST(LineReader, SilentClientTimesOutAfterTheIdleTime) {
  SocketPair pair;
  ResetSessionForTest();
  session.controlSocket = pair.server;
  session.cfg.idleTimeout = 1;
  time_t start = time(nullptr);
  // With no data and a 1-second idle time, readcommand returns 0. The upper bound of 4 seconds
  // allows for scheduling and for time() counting whole seconds.
  EXPECT_EQ(readcommand(), 0);
  time_t took = time(nullptr) - start;
  EXPECT_GE(took, 1);
  EXPECT_LE(took, 4);
  session.controlSocket = -1;
}

}  // namespace
