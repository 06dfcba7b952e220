// The console log: every line goes to standard output and to <data>/xrq.log
// as "YYYY-MM-DD HH:MM:SS  text" in local time. A line is written whole with
// one write() under a lock, so lines of two threads never mix, and the log
// file is opened O_APPEND so even another process appending cannot split one.
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>

#include "notesapi/addin.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"
#include "notesapi/status.h"
#include "platform/addin/services.h"

namespace xrq {
namespace {

struct Log {
  std::mutex mu;
  int fd = -1;
  std::atomic<bool> toStdout{true};
};

Log& log() {
  static Log* l = new Log;  // never destroyed: threads may log during exit
  return *l;
}

std::string VFormat(const char* format, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::string out((size_t)n + 1, '\0');
  vsnprintf(out.data(), out.size(), format, ap);
  out.resize((size_t)n);
  return out;
}

// One call is one line: a line break inside a message would let the text
// forge a line of its own, so it becomes a blank.
void FlattenLineBreaks(std::string& text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

void WriteLine(const std::string& text) {
  std::string line = LocalTimeText() + "  " + text + "\n";
  Log& l = log();
  std::lock_guard<std::mutex> lock(l.mu);
  if (l.toStdout.load()) {
    fwrite(line.data(), 1, line.size(), stdout);
    fflush(stdout);
  }
  if (l.fd >= 0) WriteAll(l.fd, line);
}

}  // namespace

std::string LocalTimeText() {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  char buf[32];
  size_t n = strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return std::string(buf, n);
}

STATUS LogOpen(const std::string& dir) {
  std::string path = dir + "/xrq.log";
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return ERR_IO;
  Log& l = log();
  std::lock_guard<std::mutex> lock(l.mu);
  if (l.fd >= 0) close(l.fd);
  l.fd = fd;
  return NOERROR;
}

void LogClose() {
  Log& l = log();
  std::lock_guard<std::mutex> lock(l.mu);
  if (l.fd >= 0) close(l.fd);
  l.fd = -1;
}

}  // namespace xrq

void OSLogToStdout(BOOL on) { xrq::log().toStdout.store(on != FALSE); }

void AddInLogMessageText(const char* format, DWORD status, ...) {
  try {
    std::string text;
    if (format != nullptr) {
      va_list ap;
      va_start(ap, status);
      text = xrq::VFormat(format, ap);
      va_end(ap);
    }
    if (status != NOERROR) {
      char reason[256];
      OSLoadString(NULLHANDLE, status, reason, sizeof reason);
      text += text.empty() ? "" : ": ";
      text += reason;
    }
    xrq::FlattenLineBreaks(text);
    xrq::WriteLine(text);
  } catch (...) {
    // Out of memory while logging: the line is lost, the caller goes on.
  }
}
