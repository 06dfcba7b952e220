// The fuzz targets run the HTML code alone. The server log is formatted (so
// every message's format meets its arguments) and dropped; there is no user
// log, as in an import whose user log could not be opened.
#include <stdarg.h>
#include <stdio.h>

#include "notesapi/addin.h"
#include "sessionlog/userlog.h"

DBHANDLE userLogDb = NULLHANDLE;

// The declared signature puts a 16-bit status before the variable
// arguments; x86-64 passes it in a full register, which va_start expects.
#pragma clang diagnostic ignored "-Wvarargs"

void AddInLogMessageText(const char* format, DWORD status, ...) {
  char text[2048];
  va_list ap;
  va_start(ap, status);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
}

void addsessionlog(Site*, const char*) {}
void htmlerror(Site*) {}
