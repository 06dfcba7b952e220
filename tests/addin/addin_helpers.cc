/*
 * Test scaffolding for the add-in. It provides a Unix socket pair whose server end is non-blocking
 * for the add-in and whose client end the test reads by polling, a session reset, the queued reply
 * lines as strings, and a temporary directory that removes itself.
 */
#include "addin_helpers.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "ftp/ftp.h"

SocketPair::SocketPair() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
    server = fds[0];
    client = fds[1];
    // Only the add-in's end is made non-blocking; the test's client end stays blocking, and
    // ReadAvailable guards its reads with poll.
    fcntl(server, F_SETFL, fcntl(server, F_GETFL) | O_NONBLOCK);
  }
}

SocketPair::~SocketPair() {
  if (server >= 0) close(server);
  CloseClient();
}

void SocketPair::Write(const std::string& data) {
  ssize_t n = write(client, data.data(), data.size());
  (void)n;
}

std::string SocketPair::ReadAvailable() {
  std::string out;
  char buf[4096];
  struct pollfd p = {client, POLLIN, 0};
  // Each poll waits up to 100 ms, so the loop returns once nothing more arrives for that long, or
  // at once when the peer closes and read returns 0.
  while (poll(&p, 1, 100) > 0) {
    ssize_t n = read(client, buf, sizeof(buf));
    if (n <= 0) break;
    out.append(buf, (size_t)n);
  }
  return out;
}

void SocketPair::CloseClient() {
  if (client >= 0) close(client);
  client = -1;
}

void ResetSessionForTest() {
  session.controlSocket = -1;
  resetsession();
  // Set after resetsession so every test starts with a 30-second idle timeout, the value the
  // greeting test expects in its text.
  session.cfg.idleTimeout = 30;
}

std::vector<std::string> PendingReplyLines() {
  std::vector<std::string> lines;
  for (ReplyLine* l = session.replyHead; l != nullptr; l = l->next) lines.push_back(l->text);
  return lines;
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/xrq_addin_XXXXXX";
  char* made = mkdtemp(tmpl);
  // If mkdtemp fails, path stays empty, and the destructor then removes nothing.
  path = made != nullptr ? made : "";
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}
