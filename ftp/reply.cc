// The reply queue: handlers queue text under a code; the lines go out
// together as one single- or multi-line reply before the next command.
#include <ctype.h>
#include <errno.h>
#include <poll.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>

#include "ftp/ftp.h"
#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "util/fwtext.h"

namespace {

void trimright(char* text) {
  size_t n = strlen(text);
  while (n > 0 && isspace((unsigned char)text[n - 1])) text[--n] = '\0';
}

void appendline(const char* text) {
  ReplyLine* line = static_cast<ReplyLine*>(malloc(sizeof(ReplyLine)));
  if (line == nullptr) {
    AddInLogMessageText("PANIC!  421 Out of memory", 0);
    exit(6);
  }
  fw_copy(line->text, text);
  line->next = nullptr;
  if (session.replyTail != nullptr) {
    session.replyTail->next = line;
  } else {
    session.replyHead = line;
  }
  session.replyTail = line;
}

// Send all of a line; the control socket is non-blocking, so a line the
// socket takes only in part is finished as room appears. 0, or -1 when the
// connection failed or stayed full for the idle time-out.
int sendall(int sock, const char* data, size_t length) {
  time_t start = time(nullptr);
  while (length > 0) {
    ssize_t sent = send(sock, data, length, MSG_NOSIGNAL);
    if (sent > 0) {
      data += sent;
      length -= (size_t)sent;
      continue;
    }
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
    if (time(nullptr) - start > session.cfg.idleTimeout) return -1;
    struct pollfd p = {sock, POLLOUT, 0};
    poll(&p, 1, 100);
  }
  return 0;
}

}  // namespace

void reply(int code, const char* format, ...) {
  if (code != 0) session.replyCode = code;
  char text[FTP_TEXT_SIZE];
  va_list ap;
  va_start(ap, format);
  fw_vformat(text, sizeof(text), format, ap);
  va_end(ap);
  trimright(text);
  char* start = text;
  for (;;) {
    char* lf = strchr(start, '\n');
    if (lf != nullptr) *lf = '\0';
    trimright(start);
    appendline(start);
    if (lf == nullptr) break;
    start = lf + 1;
  }
}

size_t formatreplyline(char* out, size_t size, int code, const char* text, bool last) {
  return fw_format(out, size, last ? "%3d %s\r\n" : "%3d-%s\r\n", code, text);
}

void flushreply(void) {
  for (ReplyLine* line = session.replyHead; line != nullptr; line = line->next) {
    char wire[FTP_TEXT_SIZE + 8];
    size_t length = formatreplyline(wire, sizeof(wire), session.replyCode, line->text, line->next == nullptr);
    logabove(4, 0, "FTP Control Task OUT: %s", wire);
    if (sendall(session.controlSocket, wire, length) != 0) {
      logabove(1, 0, "Error sending FTP data to client...");
    }
  }
  clearreply();
}

void clearreply(void) {
  ReplyLine* line = session.replyHead;
  while (line != nullptr) {
    ReplyLine* next = line->next;
    free(line);
    line = next;
  }
  session.replyHead = nullptr;
  session.replyTail = nullptr;
}
