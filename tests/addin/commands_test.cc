// Parsing of command lines, PORT arguments and TYPE.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addin_helpers.h"
#include "ftp/ftp.h"
#include "util/fwtext.h"

namespace {

// A false first result means the line does not start with a letter, and the pointers are then left
// unchecked. "USER1 bob" shows that the command runs to the first blank, not to the first
// non-letter.
TEST(SplitCommand, LowersTheCommandAndTrimsTheArgument) {
  struct Case {
    const char* name;
    const char* line;
    bool letterFirst;
    const char* command;
    const char* argument;
  };
  const Case cases[] = {
      {"upper case", "USER bob", true, "user", "bob"},
      {"mixed case", "User bob", true, "user", "bob"},
      {"no argument", "NOOP", true, "noop", ""},
      {"blanks around the argument", "CWD \t  my dir  \t", true, "cwd", "my dir"},
      {"non-letter inside the command", "USER1 bob", true, "user1", "bob"},
      {"empty line", "", false, "", ""},
      {"blank first", " USER bob", false, "", ""},
      {"digit first", "1USER", false, "", ""},
  };
  for (const Case& c : cases) {
    char line[FTP_TEXT_SIZE];
    // splitcommand takes a writable line, so the constant case text is copied into a buffer first.
    fw_copy(line, c.line);
    char* command = nullptr;
    char* argument = nullptr;
    bool letter = splitcommand(line, &command, &argument);
    EXPECT_EQ(letter, c.letterFirst) << c.name;
    if (!letter) continue;
    EXPECT_STREQ(command, c.command) << c.name;
    EXPECT_STREQ(argument, c.argument) << c.name;
  }
}

// The argument is h1,h2,h3,h4,p1,p2 and the port is p1*256+p2. For example, 4,1 gives 4*256+1 =
// 1025 and 255,255 gives 65535. Blanks and a sign before a number are accepted, a blank before a
// comma is refused, and text after the sixth number is ignored.
TEST(ParsePort, AcceptsSixNumbersInRange) {
  struct Case {
    const char* name;
    const char* argument;
    bool ok;
    const char* address;
    int port;
  };
  const Case cases[] = {
      {"plain", "10,0,0,1,4,1", true, "10.0.0.1", 1025},
      {"leading blanks and signs", " 127, 0,+0, 1,0,21", true, "127.0.0.1", 21},
      {"text after the sixth number ignored", "127,0,0,1,0,21 and more", true, "127.0.0.1", 21},
      {"highest port", "127,0,0,1,255,255", true, "127.0.0.1", 65535},
      {"number above 255", "10,0,0,256,4,1", false, "", 0},
      {"negative number", "10,0,0,-1,4,1", false, "", 0},
      {"five numbers", "10,0,0,1,4", false, "", 0},
      {"blank before a comma", "10 ,0,0,1,4,1", false, "", 0},
      {"letters", "a,b,c,d,e,f", false, "", 0},
      {"huge number", "99999999999999999999,0,0,1,4,1", false, "", 0},
      {"empty", "", false, "", 0},
  };
  for (const Case& c : cases) {
    uint32_t address = 0;
    WORD port = 0;
    bool ok = parseport(c.argument, &address, &port);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (!ok) continue;
    char dotted[INET_ADDRSTRLEN];
    struct in_addr in = {address};
    inet_ntop(AF_INET, &in, dotted, sizeof(dotted));
    EXPECT_STREQ(dotted, c.address) << c.name;
    EXPECT_EQ(port, c.port) << c.name;
  }
}

// The queue always ends with the current type, even after a refusal. A refused argument (504, or
// 501 when empty) leaves the type as it was, while a bare L is accepted with a warning line.
TEST(SetType, RepliesAndTypeForEachArgument) {
  struct Case {
    const char* name;
    TransferType before;
    const char* argument;
    int code;
    std::vector<std::string> lines;
    TransferType after;
  };
  const Case cases[] = {
      {"I", TYPE_ASCII, "I", 200, {"TYPE is now 8-bit binary"}, TYPE_BINARY8},
      {"A", TYPE_BINARY8, "A", 200, {"TYPE is now ASCII"}, TYPE_ASCII},
      {"A N with a format", TYPE_BINARY8, "A N", 200, {"TYPE is now ASCII"}, TYPE_ASCII},
      {"L 8", TYPE_ASCII, "L8", 200, {"TYPE is now 8-bit binary"}, TYPE_BINARY8},
      {"L without size", TYPE_ASCII, "L", 200, {"Byte size not specified", "TYPE is now 8-bit binary"},
       TYPE_BINARY8},
      {"L7 keeps the type", TYPE_ASCII, "L7", 504, {"Only 8-bit bytes are supported", "TYPE is now ASCII"},
       TYPE_ASCII},
      {"lower case is unknown", TYPE_BINARY8, "a", 504, {"Unknown TYPE: a", "TYPE is now 8-bit binary"},
       TYPE_BINARY8},
      {"empty", TYPE_ASCII, "", 501,
       {"TYPE needs an argument", "Only A(scii), I(mage) and L(ocal) are supported", "TYPE is now ASCII"},
       TYPE_ASCII},
  };
  for (const Case& c : cases) {
    // Each case starts from a clean session so that the reply code and queue hold only this call's
    // replies.
    ResetSessionForTest();
    transferType = c.before;
    settype(c.argument);
    EXPECT_EQ(session.replyCode, c.code) << c.name;
    EXPECT_EQ(PendingReplyLines(), c.lines) << c.name;
    EXPECT_EQ(transferType, c.after) << c.name;
    clearreply();
  }
  // transferType is global, so it is put back to ASCII for the tests that follow.
  transferType = TYPE_ASCII;
}

}  // namespace
