// The command interpreter: reads command lines with the idle time-out,
// gates them on the login state and hands them to their handlers.
#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>

#include "ftp/ftp.h"
#include "host/loglevel.h"
#include "host/tasks.h"
#include "notesapi/addin.h"
#include "util/fwtext.h"

TransferType transferType = TYPE_ASCII;

namespace {

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isblankchar(char c) { return c != '\0' && isspace((unsigned char)c); }

// Handlers. Each gets the argument text (possibly empty).
void cmdnoop(const char*) { reply(200, "NOOP command successful"); }

void cmdpwd(const char*) { reply(257, "\"%s\" is current directory.\r\n", session.currentDir); }

void cmdcwd(const char* argument) { changedir(argument, true); }

void cmdcdup(const char*) { changedir("..", true); }

void cmdport(const char* argument) {
  uint32_t address = 0;
  WORD port = 0;
  // Only a well-formed six-number argument gets through here; whether the address belongs to the
  // peer is checked later, in doport.
  if (argument[0] == '\0' || !parseport(argument, &address, &port)) {
    reply(501, "Syntax error.");
    return;
  }
  doport(address, port);
}

void cmdstor(const char* argument) {
  if (argument[0] == '\0') {
    reply(501, "No file name.");
    return;
  }
  dostor(argument);
}

void cmdmkd(const char* argument) {
  if (argument[0] == '\0') {
    reply(501, "No directory name.");
    return;
  }
  makedir(argument);
}

void cmdrmd(const char* argument) {
  if (argument[0] == '\0') {
    reply(550, "No directory name.");
    return;
  }
  removedir(argument);
}

// One row of the dispatch table: its lower-case name, whether a login must come first, and the
// handler that gets the argument.
struct Command {
  const char* name;
  bool needsLogin;
  void (*handler)(const char* argument);
};

// In the order they are tried; QUIT is handled by the loop itself.
const Command commands[] = {
    {"user", false, douser}, {"pass", false, dopass}, {"noop", false, cmdnoop}, {"type", false, settype},
    {"port", true, cmdport}, {"stor", true, cmdstor}, {"pwd", true, cmdpwd},    {"xpwd", true, cmdpwd},
    {"cwd", true, cmdcwd},   {"xcwd", true, cmdcwd},  {"cdup", true, cmdcdup},  {"mkd", true, cmdmkd},
    {"xmkd", true, cmdmkd},  {"rmd", true, cmdrmd},   {"xrmd", true, cmdrmd},
};

// A linear, case-insensitive search in which the first matching row decides. A row that needs a
// login answers 550 without calling its handler while session.loggedIn is false.
void dispatch(const char* command, const char* argument) {
  for (const Command& c : commands) {
    if (fw_casecmp(command, c.name) != 0) continue;
    if (c.needsLogin && !session.loggedIn) {
      reply(550, "Not logged in");
      return;
    }
    c.handler(argument);
    return;
  }
  reply(500, "Unknown command.");
}

void goodbyewithcount(void) {
  // The upload total is rounded up to whole kilobytes: 1 byte gives 1, 1024 bytes give 1, and 1025
  // bytes give 2.
  reply(221, "Goodbye.  You uploaded %u and downloaded %d kbytes.", (unsigned)((session.uploadedBytes + 1023ull) / 1024),
        0);
  logabove(2, 0, "  FTP User %s Logged Out", session.userName);
}

// 0 at the end of input for now, -1 when the connection is gone.
int receivemore(void) {
  LineBuffer* in = &session.input;
  struct pollfd p = {session.controlSocket, POLLIN, 0};
  // The 100 ms poll only paces the loop in readcommand. Its result is ignored, and the
  // non-blocking recv decides whether bytes arrived.
  poll(&p, 1, 100);
  // Fills only the free tail of the buffer. takeline has already emptied a full buffer that had no
  // LF, so the size asked for is never 0 here.
  ssize_t n = recv(session.controlSocket, in->data + in->length, sizeof(in->data) - in->length, MSG_DONTWAIT);
  if (n > 0) {
    in->length += (size_t)n;
    return 0;
  }
  if (n == 0) {
    logabove(3, 0, "FTP Control Task: Connection closed by client");
    session.connectionLost = true;
    return -1;
  }
  // A non-blocking read with nothing pending is not an error: the caller checks its time-out and
  // tries again.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  logabove(1, 0, "421 ERROR Reading from Client");
  session.connectionLost = true;
  return -1;
}

}  // namespace

// Removes the first LF-terminated line from input and drops every CR. For example, data
// "NOOP\r\nPWD" gives line "NOOP" and LINE_READY, and leaves "PWD" (length 3) for the next call. A
// line that does not fit lineSize, or the tail of one already cut off, comes back empty as
// LINE_TOO_LONG.
int takeline(LineBuffer* input, char* line, size_t lineSize) {
  line[0] = '\0';
  char* lf = static_cast<char*>(memchr(input->data, '\n', input->length));
  if (lf == nullptr) {
    if (input->length == sizeof(input->data)) {
      // No line end in a full buffer: drop what came, and the rest of
      // the line as it arrives.
      input->overlong = true;
      input->length = 0;
    }
    return LINE_NONE;
  }
  size_t end = (size_t)(lf - input->data);
  size_t kept = 0;
  bool tooLong = input->overlong;
  for (size_t i = 0; i < end && !tooLong; i++) {
    if (input->data[i] == '\r') continue;
    // Keeps room for the terminator: with lineSize 256, at most 255 characters are copied.
    if (kept + 1 >= lineSize) {
      tooLong = true;
      break;
    }
    line[kept++] = input->data[i];
  }
  // The line end is consumed even when the line is refused, so the next call starts at the
  // following command.
  line[tooLong ? 0 : kept] = '\0';
  input->length -= end + 1;
  memmove(input->data, lf + 1, input->length);
  input->overlong = false;
  return tooLong ? LINE_TOO_LONG : LINE_READY;
}

int readcommand(void) {
  session.line[0] = '\0';
  time_t start = time(nullptr);
  for (;;) {
    int taken = takeline(&session.input, session.line, sizeof(session.line));
    if (taken != LINE_NONE) return taken;
    // Idle time counts from the first call, not from the last byte received. A client trickling in
    // a partial line is therefore still cut off after idleTimeout seconds.
    if (time(nullptr) - start > session.cfg.idleTimeout) {
      logabove(3, 0, "FTP Control Task: TIMEOUT EXCEEDED-User %s logged out", session.userName);
      // 0 stands for both a time-out and a lost connection; commandloop tells them apart by
      // session.connectionLost.
      return 0;
    }
    if (receivemore() != 0) return 0;
  }
}

bool splitcommand(char* line, char** command, char** argument) {
  *command = line;
  *argument = line + strlen(line);
  if (!isletter(line[0])) return false;
  size_t i = 0;
  // Lower-cases the leading letters so the table and the "pass" check match. For example, "Stor
  // a.txt " becomes command "stor" and argument "a.txt", with blanks cut on both sides.
  for (; i < FTP_TEXT_SIZE - 1 && isletter(line[i]); i++) line[i] = (char)tolower((unsigned char)line[i]);
  // The command ends at the first blank; a non-letter before it (USER1)
  // stays part of the command and matches nothing.
  while (line[i] != '\0' && !isblankchar(line[i])) i++;
  while (isblankchar(line[i])) line[i++] = '\0';
  *argument = line + i;
  size_t n = strlen(*argument);
  while (n > 0 && isblankchar((*argument)[n - 1])) (*argument)[--n] = '\0';
  return true;
}

bool parseport(const char* argument, uint32_t* address, WORD* port) {
  int numbers[6];
  const char* p = argument;
  for (int i = 0; i < 6; i++) {
    if (i > 0) {
      if (*p != ',') return false;
      p++;
    }
    while (isspace((unsigned char)*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!isdigit((unsigned char)*p)) return false;
    long value = 0;
    while (isdigit((unsigned char)*p)) {
      // Growth stops at 100000 so long digit runs cannot overflow; such a value still fails the
      // 0..255 check.
      if (value < 100000) value = value * 10 + (*p - '0');
      p++;
    }
    if (negative) value = -value;
    // A sign is accepted, but "-0" is the only signed negative form that passes.
    if (value < 0 || value > 255) return false;
    numbers[i] = (int)value;
  }
  *address = htonl(((uint32_t)numbers[0] << 24) | ((uint32_t)numbers[1] << 16) | ((uint32_t)numbers[2] << 8) |
                   (uint32_t)numbers[3]);
  *port = (WORD)(numbers[4] * 256 + numbers[5]);
  return true;
}

void settype(const char* argument) {
  session.replyCode = 200;
  if (argument[0] == '\0') {
    reply(501, "TYPE needs an argument\nOnly A(scii), I(mage) and L(ocal) are supported");
  } else if (argument[0] == 'A') {
    transferType = TYPE_ASCII;
  } else if (argument[0] == 'I') {
    transferType = TYPE_BINARY8;
  } else if (argument[0] == 'L') {
    if (argument[1] == '8') {
      transferType = TYPE_BINARY8;
    } else if (isdigit((unsigned char)argument[1])) {
      reply(504, "Only 8-bit bytes are supported");
    } else {
      reply(0, "Byte size not specified");
      transferType = TYPE_BINARY8;
    }
  } else {
    reply(504, "Unknown TYPE: %s", argument);
  }
  // Reached on every path, so even a refused TYPE reports the type still in force.
  reply(0, "TYPE is now %s", transferType == TYPE_BINARY8 ? "8-bit binary" : "ASCII");
}

void commandloop(void) {
  for (;;) {
    // Sends what the previous command queued before waiting for the next line.
    flushreply();
    char status[FTP_TEXT_SIZE + 32];
    fw_format(status, sizeof(status), "User %s connected", session.userName);
    AddInSetStatusLine(ftpStatusLine, status);

    int got = readcommand();
    // Only a closed or failed connection discards the pending upload. A time-out with the
    // connection still open, or any line received, confirms it and writes its file list line.
    if (got == 0 && session.connectionLost) {
      dropupload();
    } else {
      confirmupload();
    }
    if (got == 0) {
      reply(421, "Timeout");
      logabove(1, 0, "421 Timeout - dropping connection");
      return;
    }
    if (got == LINE_TOO_LONG) {
      logabove(3, 0, "XRQFTP: received a command line too long, refused");
      reply(500, "Command line too long.");
      continue;
    }
    char received[FTP_TEXT_SIZE];
    // Copied before splitcommand lower-cases the line and cuts it in place, so the log shows what
    // the client actually sent.
    fw_copy(received, session.line);
    char* command = nullptr;
    char* argument = nullptr;
    // A line that does not begin with a letter, an empty one included, ends the session with the
    // goodbye reply.
    if (!splitcommand(session.line, &command, &argument)) {
      goodbyewithcount();
      return;
    }
    // Compared after lower-casing, so PASS in any case keeps the password out of the log.
    if (strcmp(command, "pass") == 0) {
      logabove(3, 0, "XRQFTP: received PASS from user (with argument, not echoed)");
    } else {
      logabove(3, 0, "XRQFTP: received '%s' from user...", received);
    }
    if (fw_casecmp(command, "quit") == 0) {
      logabove(2, 0, "FTP Control Task: User %s logged out...", session.userName);
      session.loggedIn = false;
      reply(221, "Goodbye");
      return;
    }
    dispatch(command, argument);
  }
}
