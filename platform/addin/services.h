// What the runtime's services (log, status lines, queues) share with the
// code that starts and stops the runtime. Internal to platform/.
#ifndef XRQ_PLATFORM_ADDIN_SERVICES_H
#define XRQ_PLATFORM_ADDIN_SERVICES_H

#include <string>

#include "notesapi/global.h"

namespace xrq {

// The local time now as "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeText();

// Opens <dir>/xrq.log for appending; lines logged before this go to
// standard output only. Returns 0 or ERR_IO.
STATUS LogOpen(const std::string& dir);
void LogClose();

// Empties the status-line table and removes the status file when this
// process wrote it, so a stopped server reads as not running.
void StatusLinesReset();

// Forgets every queue, including queues created but never opened.
void MessageQueuesReset();

}  // namespace xrq

#endif
