/*
 * Maps notesapi socket options onto POSIX setsockopt, and switches O_NONBLOCK on or off with
 * fcntl. Both return 0 on success, or an errno value.
 */
#include "notesapi/netio.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

int NETSetSocketOption(int sock, WORD option, int value) {
  int level = SOL_SOCKET;
  int name;
  switch (option) {
    case NET_OPT_REUSEADDR: name = SO_REUSEADDR; break;
    case NET_OPT_OOBINLINE: name = SO_OOBINLINE; break;
    case NET_OPT_SNDBUF: name = SO_SNDBUF; break;
    case NET_OPT_RCVBUF: name = SO_RCVBUF; break;
    case NET_OPT_NODELAY:
      // NODELAY is a TCP-level option; the other options are socket-level.
      level = IPPROTO_TCP;
      name = TCP_NODELAY;
      break;
    // An unknown option returns EINVAL without a system call.
    default: return EINVAL;
  }
  if (setsockopt(sock, level, name, &value, sizeof(value)) != 0) return errno;
  return 0;
}

int NETSetNonBlocking(int sock, BOOL on) {
  // The read-modify-write keeps the other file status flags as they are.
  int flags = fcntl(sock, F_GETFL, 0);
  if (flags < 0) return errno;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (fcntl(sock, F_SETFL, flags) != 0) return errno;
  return 0;
}
