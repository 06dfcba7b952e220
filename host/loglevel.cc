/*
 * Holds the verbosity threshold, starting at 2, and formats leveled messages into one text before
 * passing it to the add-in log.
 */
#include "host/loglevel.h"

#include <stdarg.h>

#include "notesapi/addin.h"
#include "util/fwtext.h"

std::atomic<WORD> LogLevel{2};

void logabove(WORD level, STATUS status, const char* format, ...) {
  if (!loggingabove(level)) return;
  char text[1024];
  va_list ap;
  va_start(ap, format);
  fw_vformat(text, sizeof(text), format, ap);
  va_end(ap);
  AddInLogMessageText("%s", status, text);
}
