// Starting and stopping the runtime. Programs (the server, the admin tool,
// tests) call these; the add-in never does.
#ifndef XRQ_NOTESAPI_RUNTIME_H
#define XRQ_NOTESAPI_RUNTIME_H

#include "notesapi/global.h"

// Open the runtime on a data directory (must exist). Reads notes.ini, opens
// xrq.log for appending and the status mirror. Calling it again with the same
// directory is harmless; with another directory it reinitialises.
STATUS OSRuntimeInit(const char* dataDir);
// Close every open handle and the log.
void OSRuntimeTerm(void);
// Route SIGINT and SIGTERM to the termination flag (AddInShouldTerminate).
void OSInstallSignalHandlers(void);
// Raise or clear the termination flag from code (tests, the admin tool).
void OSRequestTerminate(BOOL on);
// When FALSE, log lines go only to xrq.log, not to standard output.
void OSLogToStdout(BOOL on);

#endif
