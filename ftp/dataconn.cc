// Active-mode data connections: PORT connects back to the client at once,
// the next STOR receives one file over that connection.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ftp/ftp.h"
#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "notesapi/netio.h"
#include "util/fwtext.h"

#define STOR_BLOCK 16384
// Requested as both the send and receive buffer size of each data connection; a failure to set
// either one is only logged.
#define DATA_BUFFER_SIZE 51200

namespace {

struct ErrorLine {
  int error;
  const char* text;
};

// Texts logged beside a failed socket or connect, chosen by matching errno.
const ErrorLine connectErrors[] = {
    {EMFILE, "   No more file descriptors available"}, {ENOBUFS, "   No buffer space available"},
    {EINPROGRESS, "   A blocking operation is in progress"}, {ENETDOWN, "   The network may be down"},
    {EINVAL, "   The socket is invalid"},                 {EISCONN, "   The socket is already connected"},
    {ECONNREFUSED, "   The connection was refused"},
};

void logerrorlines(int error, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (connectErrors[i].error == error) logabove(3, 0, "%s", connectErrors[i].text);
  }
}

// Leaves dataSocket at -1, which dostor and takedataconnection read as no connection.
void closedata(void) {
  if (session.dataSocket >= 0) close(session.dataSocket);
  session.dataSocket = -1;
}

// A socket bound to listenPort - 1, ready to connect; -1 after the reply.
int makedatasocket(void) {
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) {
    int error = errno;
    AddInLogMessageText("FTP Control Task: ERROR CONNECTING DATA SOCKET", 0);
    logerrorlines(error, 4);
    reply(425, "Can't make data socket");
    return -1;
  }
  // Address reuse is requested because the fixed local port is bound again at once, as in the
  // retry in doport right after the first socket is closed.
  if (NETSetSocketOption(sock, NET_OPT_REUSEADDR, 1) != 0) {
    reply(421, "error setting setsockopt");
    AddInLogMessageText("FTP Control Task: ERROR SETTING SOCKOPTIONS", 0);
    close(sock);
    return -1;
  }
  struct sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  // The data connection comes from the port just below the configured listening port: with
  // listenPort 21 it is 20.
  local.sin_port = htons((uint16_t)(session.cfg.listenPort - 1));
  if (bind(sock, reinterpret_cast<struct sockaddr*>(&local), sizeof(local)) != 0) {
    reply(421, "error binding socket");
    AddInLogMessageText("FTP Control Task: ERROR BINDING DATA SOCKET", 0);
    close(sock);
    return -1;
  }
  return sock;
}

int connectto(int sock, uint32_t address, WORD port) {
  struct sockaddr_in remote = {};
  remote.sin_family = AF_INET;
  remote.sin_addr.s_addr = address;
  remote.sin_port = htons(port);
  // Returns 0 on success, or the errno of the failed connect, which doport compares against
  // ECONNREFUSED.
  if (connect(sock, reinterpret_cast<struct sockaddr*>(&remote), sizeof(remote)) == 0) return 0;
  return errno;
}

void connectfailed(int sock, const char* dotted, WORD port, int error, const char* message) {
  AddInLogMessageText("%s", 0, message);
  logerrorlines(error, sizeof(connectErrors) / sizeof(connectErrors[0]));
  reply(425, "Error connecting to %s port %d: %s", dotted, port, strerror(error));
  close(sock);
}

// Wait for data up to the idle time-out: a client that stops sending can
// not hold the FTP task for ever. >0 bytes, 0 end of data, -1 error.
ssize_t receiveblock(int sock, char* buffer, size_t size) {
  struct pollfd p = {sock, POLLIN, 0};
  int ready;
  do {
    // poll takes milliseconds, so idleTimeout is in seconds here: 300 gives a 300000 ms wait.
    ready = poll(&p, 1, session.cfg.idleTimeout * 1000);
  } while (ready < 0 && errno == EINTR);
  // A time-out (0) and a poll error both count as a failed read, which makes dostor discard the
  // file.
  if (ready <= 0) return -1;
  ssize_t n;
  do {
    n = recv(sock, buffer, size, 0);
  } while (n < 0 && errno == EINTR);
  return n;
}

bool writeall(int file, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(file, data, length);
    // Loops because write may store fewer bytes than asked. Zero bytes written counts as failure,
    // so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= (size_t)n;
  }
  return true;
}

void discardupload(int file, int data, const char* path, const char* name, int code) {
  close(file);
  close(data);
  // The reply tells the client whether the partial file is gone or still on disk.
  bool removed = unlink(path) == 0;
  reply(code, "%s %s", name, removed ? "removed" : "partially uploaded");
}

}  // namespace

void doport(uint32_t address, WORD port) {
  // Only the control connection's own address is accepted, so PORT cannot point the server at a
  // third host.
  if (address != session.peerAddress) {
    reply(501, "Syntax error.");
    return;
  }
  // A data connection left over from an earlier PORT is closed first, so only the newest one is
  // kept.
  closedata();
  char dotted[INET_ADDRSTRLEN] = "";
  struct in_addr in = {address};
  inet_ntop(AF_INET, &in, dotted, sizeof(dotted));

  int sock = makedatasocket();
  if (sock < 0) return;
  int error = connectto(sock, address, port);
  if (error == ECONNREFUSED) {
    // The client may open its port a moment after sending PORT: one more
    // try a second later, on a fresh socket bound the same way.
    close(sock);
    usleep(1000 * 1000);
    sock = makedatasocket();
    if (sock < 0) return;
    error = connectto(sock, address, port);
    // A second refusal ends with its own 425, and any other error is logged as the second try.
    if (error == ECONNREFUSED) {
      logabove(1, 0, "FTP Control Task: DATA PORT CONNECT REFUSED");
      reply(425, "Data Port Connect Refused");
      close(sock);
      return;
    }
    if (error != 0) {
      connectfailed(sock, dotted, port, error, "FTP Control Task: ERROR CONNECTING DATA PORT (2nd try)");
      return;
    }
  } else if (error != 0) {
    connectfailed(sock, dotted, port, error, "FTP Control Task: ERROR CONNECTING DATA PORT (1st try)");
    return;
  }
  logabove(3, 0, "FTP Control Task: Connected to %s port %d", dotted, port);
  reply(200, "Connected to %s port %d", dotted, port);
  // Stored only after a successful connect; takedataconnection takes it over for the next STOR.
  session.dataSocket = sock;
}

int takedataconnection(void) {
  if (session.dataSocket < 0) {
    reply(425, "No data connection");
    return -1;
  }
  int sock = session.dataSocket;
  // Cleared at once so that each PORT connection serves a single transfer. From here on the caller
  // owns sock and must close it.
  session.dataSocket = -1;
  reply(150, "Opening data connection");
  if (NETSetSocketOption(sock, NET_OPT_SNDBUF, DATA_BUFFER_SIZE) != 0) {
    AddInLogMessageText("FTP Control Task: setsockopt(SO_SNDBUF) failed", 0);
  }
  if (NETSetSocketOption(sock, NET_OPT_RCVBUF, DATA_BUFFER_SIZE) != 0) {
    AddInLogMessageText("FTP Control Task: setsockopt(SO_RCVBUF) failed", 0);
  }
  return sock;
}

void dostor(const char* name) {
  // Names holding a slash, backslash or colon are refused, so a file lands only in the current
  // directory.
  if (strpbrk(name, "\\/:") != nullptr) {
    reply(553, "Invalid filename supplied, all files must be relative to PWD!");
    return;
  }
  // Checked before the file is opened: truncating first and deleting on
  // a missing connection would destroy an earlier upload of the same name
  // that the file list already holds.
  if (session.dataSocket < 0) {
    reply(425, "No data connection");
    return;
  }
  // The file list owns temp.fls in the Sandbox root.
  bool reserved = strcmp(name, FILE_LIST_NAME) == 0 && strcmp(session.currentDir, session.sandboxRoot) == 0;
  char path[FTP_PATH_SIZE + FTP_TEXT_SIZE + 1];
  fw_format(path, sizeof(path), "%s/%s", session.currentDir, name);
  // O_NOFOLLOW: a symbolic link planted in the Sandbox must not lead a
  // write outside it.
  int file = reserved ? -1 : open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  // A reserved name gets the same 553 as a file that cannot be opened.
  if (file < 0) {
    reply(553, "Can't open file");
    return;
  }
  int data = takedataconnection();
  if (data < 0) {
    close(file);
    unlink(path);
    return;
  }
  // The 150 queued by takedataconnection goes out now, before the transfer, instead of with the
  // final reply.
  flushreply();

  // Static, which keeps the 16 KB block off the stack; every STOR reuses it.
  static char block[STOR_BLOCK];
  uint32_t count = 0;
  for (;;) {
    ssize_t n = receiveblock(data, block, sizeof(block));
    // 0 means the client closed the data connection, the normal end of a file.
    if (n == 0) break;
    if (n <= 0) {
      logabove(1, 0, "FTP: Error during read from data connection");
      reply(451, "Error during read from data connection");
      discardupload(file, data, path, name, 451);
      return;
    }
    count += (uint32_t)n;
    if (!writeall(file, block, (size_t)n)) {
      logabove(1, 0, "FTP: Error during write to file");
      reply(450, "Error during write to file");
      discardupload(file, data, path, name, 450);
      return;
    }
  }
  logabove(2, 0, "XRQ: FTP File Uploaded: %s", name);
  reply(226, "File written successfully");
  // Kept as pending rather than written to the file list now; commandloop confirms or drops it
  // after its next read.
  fw_format(session.pendingLine, sizeof(session.pendingLine), "%s\t%s", session.currentDir, name);
  fw_copy(session.pendingPath, path);
  session.pendingBytes = count;
  session.uploadPending = true;
  close(file);
  close(data);
  session.uploadedBytes += count;
}

void confirmupload(void) {
  // The flag is cleared first, so each upload is handed to the file list only once.
  if (!session.uploadPending) return;
  session.uploadPending = false;
  addtofilelist(session.pendingLine);
}

void dropupload(void) {
  if (!session.uploadPending) return;
  session.uploadPending = false;
  // Takes the file's bytes back out of the total that goodbyewithcount reports.
  session.uploadedBytes -= session.pendingBytes;
  logabove(1, 0, "FTP: Client gone during upload, %s removed", session.pendingPath);
  unlink(session.pendingPath);
}
