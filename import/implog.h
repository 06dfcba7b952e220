// Logging of the import: LogLevel gating over AddInLogMessageText.
#ifndef XRQ_IMPORT_IMPLOG_H
#define XRQ_IMPORT_IMPLOG_H

#include "notesapi/addin.h"
#include "notesapi/global.h"

// The process-wide verbosity threshold.
WORD importloglevel(void);

// A message logged only when LogLevel is greater than n.
#define LOGABOVE(n, ...)                                   \
  do {                                                     \
    if (importloglevel() > (n)) AddInLogMessageText(__VA_ARGS__); \
  } while (0)
#define LOGALWAYS(...) AddInLogMessageText(__VA_ARGS__)

#endif
