// The FTP listener: one client at a time, each in a fresh Sandbox with its
// own file list, served until QUIT, time-out or a lost connection.
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "config/config.h"
#include "ftp/ftp.h"
#include "host/build.h"
#include "host/loglevel.h"
#include "host/taskcontrol.h"
#include "host/tasks.h"
#include "notesapi/addin.h"
#include "notesapi/netio.h"
#include "util/fwtext.h"

FtpSession session = {-1};

namespace {

struct ErrorLine {
  int error;
  const char* text;
};

const ErrorLine listenErrors[] = {{ENETDOWN, "   WSAENETDOWN..."},
                                  {EADDRINUSE, "   WSAEADDRINUSE..."},
                                  {EINVAL, "   WSAEINVAL..."},
                                  {ENOBUFS, "   WSAENOBUFS..."}};
const ErrorLine blockingErrors[] = {{EINVAL, "    argp parameter was invalid..."},
                                    {ENOTSOCK, "    mainlistener was invalid..."},
                                    {EINPROGRESS, "    socket was busy..."}};
const ErrorLine acceptErrors[] = {{EMFILE, "   WSAEMFILE..."},
                                  {EFAULT, "   WSAEFAULT..."},
                                  {EINPROGRESS, "   WSAEINPROGRESS..."},
                                  {EINVAL, "   WSAEINVAL..."},
                                  {ENOBUFS, "   WSAENOBUFS..."}};
const ErrorLine optionErrors[] = {{EFAULT, "   WSAEFAULT..."},
                                  {EINPROGRESS, "   WSAEINPROGRESS..."},
                                  {EINVAL, "   WSAEINVAL..."},
                                  {ENOPROTOOPT, "   WSAENOPROTOOPT..."}};

template <size_t N>
void logerror(const ErrorLine (&lines)[N], int error) {
  for (const ErrorLine& line : lines) {
    if (line.error == error) logabove(3, 0, "%s", line.text);
  }
}

void waitnextsecond(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  usleep((useconds_t)((1000000000L - now.tv_nsec) / 1000 + 1000));
}

// A fresh Sandbox directory named by the session number. When the
// directory of this second exists (a session of the same second uploaded
// into it, and its import may still be reading it), wait for the next
// second: an existing Sandbox is never shared. False when none was made.
bool createsandbox(void) {
  for (int tries = 0; tries < 10; tries++) {
    fw_format(session.sessionNumber, sizeof(session.sessionNumber), "%012lu", (unsigned long)time(nullptr));
    char path[FTP_PATH_SIZE + 16];
    fw_format(path, sizeof(path), "%s/%s", session.cfg.ftpDirectory, session.sessionNumber);
    if (mkdir(path, 0777) == 0) return true;
    if (errno != EEXIST) break;
    waitnextsecond();
  }
  AddInLogMessageText("XRQFTPC: Unable to create Sandbox!", 0);
  return false;
}

void queuegreeting(void) {
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) != nullptr) {
    reply(220, "Local time is now %02d:%02d", local.tm_hour, local.tm_min);
  } else {
    AddInLogMessageText("unable to load real time", 0);
  }
  reply(220, "Welcome to the XRQ server!");
  reply(220, "Build %s %s", buildNumber, buildDateTime);
  reply(220, "You will be disconnected after %d seconds of inactivity.", session.cfg.idleTimeout);
}

void logpeer(void) {
  if (!loggingabove(2)) return;
  struct sockaddr_in peer = {};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = session.peerAddress;
  char host[NI_MAXHOST] = "";
  if (getnameinfo(reinterpret_cast<struct sockaddr*>(&peer), sizeof(peer), host, sizeof(host), nullptr, 0,
                  NI_NAMEREQD) != 0 ||
      host[0] == '\0') {
    inet_ntop(AF_INET, &peer.sin_addr, host, sizeof(host));
  }
  logabove(2, 0, "Connection established from %s", host);
}

// Socket set-up of the accepted connection; false ends the session at once.
bool setupcontrol(void) {
  struct sockaddr_in address = {};
  socklen_t length = sizeof(address);
  if (getsockname(session.controlSocket, reinterpret_cast<struct sockaddr*>(&address), &length) != 0) {
    AddInLogMessageText("FTP Control Task: 421 Cannot getsockname( STDIN )", 0);
    return false;
  }
  length = sizeof(address);
  if (getpeername(session.controlSocket, reinterpret_cast<struct sockaddr*>(&address), &length) != 0) {
    AddInLogMessageText("FTP Control Task: 421 Cannot getpeername( STDIN )", 0);
    return false;
  }
  session.peerAddress = address.sin_addr.s_addr;
  logpeer();
  logabove(4, 0, "FTP Control Task: setting default directory");
  fw_copy(session.currentDir, session.cfg.ftpDirectory);
  logabove(4, 0, "FTP Control Task: setting client socket options...");
  int error = NETSetSocketOption(session.controlSocket, NET_OPT_OOBINLINE, 1);
  if (error != 0) {
    AddInLogMessageText("error with setsockopt ( SO_OOBINLINE )", 0);
    logerror(optionErrors, error);
  }
  // Replies are small and each waits for the client's next command: held
  // back for a delayed acknowledgement they would cost tens of
  // milliseconds per upload.
  NETSetSocketOption(session.controlSocket, NET_OPT_NODELAY, 1);
  logabove(4, 0, "FTP Control Task: setting client socket to non-blocking...");
  error = NETSetNonBlocking(session.controlSocket, TRUE);
  if (error != 0) {
    AddInLogMessageText("FTP Control Task: Unable to set client socket as non-blocking", 0);
    logerror(blockingErrors, error);
    return false;
  }
  return true;
}

int openlistener(WORD port) {
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) {
    AddInLogMessageText("FTP Control Task: Unable to establish listening socket (tcp/ip configuration problem?)", 0);
    return -1;
  }
  // Lets a restarted server bind again while connections of the last run
  // sit in TIME_WAIT; a port another program listens on stays refused.
  NETSetSocketOption(sock, NET_OPT_REUSEADDR, 1);
  struct sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(port);
  if (bind(sock, reinterpret_cast<struct sockaddr*>(&local), sizeof(local)) != 0) {
    int error = errno;
    AddInLogMessageText(
        "FTP Control Task: Unable to bind socket to port (port may already be in use by some other software)", 0);
    if (error == EADDRINUSE) logabove(3, 0, "The port may already be in use...");
    close(sock);
    return -1;
  }
  if (listen(sock, 5) != 0) {
    int error = errno;
    AddInLogMessageText("FTP Control Task: Listen Failed", 0);
    logerror(listenErrors, error);
    close(sock);
    return -1;
  }
  int error = NETSetNonBlocking(sock, TRUE);
  if (error != 0) {
    AddInLogMessageText("FTP Control Task: Unable to set listening socket as non-blocking", 0);
    logerror(blockingErrors, error);
    close(sock);
    return -1;
  }
  return sock;
}

void setlisteningstatus(void) {
  ServerConfig cfg;
  configget(&cfg);
  char text[64];
  fw_format(text, sizeof(text), "Listening on port %d", cfg.listenPort);
  AddInSetStatusLine(ftpStatusLine, text);
}

bool transientaccepterror(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED || error == EPROTO;
}

// Serve one accepted connection. false: the listener must end (stopFlag
// already set where the failure calls for it).
bool serve(int client) {
  session.controlSocket = client;
  if (readconfig() != 0) return false;
  logabove(2, 0, "Connection Accepted...");
  int error = NETSetNonBlocking(client, FALSE);
  if (error != 0) {
    AddInLogMessageText("FTP Control Task: Unable to set control socket as blocking", 0);
    logerror(blockingErrors, error);
    TaskControl.stopFlag.store(1);
    return false;
  }
  ftpsession();
  session.controlSocket = -1;
  if (close(client) != 0) {
    AddInLogMessageText("Error closing socket...", 0);
    TaskControl.stopFlag.store(1);
    return false;
  }
  return true;
}

}  // namespace

void resetsession(void) {
  int control = session.controlSocket;
  clearreply();
  session = FtpSession{};
  session.controlSocket = control;
  session.dataSocket = -1;
  configget(&session.cfg);
}

void ftpsession(void) {
  resetsession();
  if (!setupcontrol()) return;
  queuegreeting();
  bool sandboxReady = createsandbox();
  changedir(session.sessionNumber, false);
  fw_copy(session.sandboxRoot, session.currentDir);

  if (sandboxReady && openfilelist(session.sessionNumber) == 0) {
    commandloop();
    closefilelist(session.sessionNumber);
  } else {
    reply(220, "UNABLE TO OPEN FILELIST TEMP FILE! REPORT TO SYSTEM ADMINISTRATOR!");
  }
  logabove(3, 0, "FTP Control Task: Connection Terminated");
  if (session.dataSocket >= 0) close(session.dataSocket);
  session.dataSocket = -1;
  flushreply();
}

void ftplistener(void) {
  ServerConfig cfg;
  configget(&cfg);
  int listener = openlistener(cfg.listenPort);
  if (listener < 0) {
    TaskControl.stopFlag.store(1);
    return;
  }
  for (;;) {
    setlisteningstatus();
    if (AddInShouldTerminate()) break;
    int client = accept(listener, nullptr, nullptr);
    if (client < 0) {
      int error = errno;
      if (transientaccepterror(error)) {
        logabove(4, 0, "FTP Control Task: Sleeping...");
        // Waits on the socket rather than sleeping blindly: a client is
        // served at once, a stop request is still seen within a second.
        struct pollfd p = {listener, POLLIN, 0};
        poll(&p, 1, 1000);
        continue;
      }
      AddInLogMessageText("FTP Control Task: Accept Failed", 0);
      logerror(acceptErrors, error);
      TaskControl.stopFlag.store(1);
      break;
    }
    if (!serve(client)) {
      if (session.controlSocket >= 0) close(session.controlSocket);
      session.controlSocket = -1;
      break;
    }
  }
  close(listener);
}
