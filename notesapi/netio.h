// Socket options for the add-in's TCP connections. The add-in creates,
// binds, connects and reads its sockets with the POSIX calls; the option
// details live behind these two calls.
#ifndef XRQ_NOTESAPI_NETIO_H
#define XRQ_NOTESAPI_NETIO_H

#include "notesapi/global.h"

#define NET_OPT_REUSEADDR 1  // value 1: allow a local port still in TIME_WAIT
#define NET_OPT_OOBINLINE 2  // value 1: urgent data arrives in the normal stream
#define NET_OPT_SNDBUF 3     // value: send buffer size in bytes
#define NET_OPT_RCVBUF 4     // value: receive buffer size in bytes
#define NET_OPT_NODELAY 5    // value 1: send small segments at once

// Both return 0, or the system error number (errno) of the failure.
int NETSetSocketOption(int sock, WORD option, int value);
int NETSetNonBlocking(int sock, BOOL on);

#endif
