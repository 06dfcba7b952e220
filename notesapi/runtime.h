// Starting and stopping the runtime. Programs (the server, the admin tool,
// tests) call these; the add-in never does.
#ifndef XRQ_NOTESAPI_RUNTIME_H
#define XRQ_NOTESAPI_RUNTIME_H

#include "notesapi/global.h"

// Open the runtime on a data directory (must exist: ERR_NOT_A_DIRECTORY
// otherwise; ERR_IO when xrq.log can not be opened). Reads notes.ini and
// opens xrq.log for appending. The status file (xrq.status) is written at the
// first status-line change, so a program that never touches status lines
// (the admin tool) leaves a running server's file alone. Calling it again
// with the same directory is harmless; with another directory it first does
// what OSRuntimeTerm does.
STATUS OSRuntimeInit(const char* dataDir);
// Close every open handle, forget every queue and status line, remove the
// status file this process wrote, close the log.
void OSRuntimeTerm(void);
// Route SIGINT and SIGTERM to the termination flag (AddInShouldTerminate).
void OSInstallSignalHandlers(void);
// Raise or clear the termination flag from code (tests, the admin tool).
void OSRequestTerminate(BOOL on);
// When FALSE, log lines go only to xrq.log, not to standard output.
void OSLogToStdout(BOOL on);

#endif
