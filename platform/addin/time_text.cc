// The clock and the default text forms of numbers and times.
#include <math.h>
#include <stdio.h>
#include <time.h>

#include <chrono>
#include <cstring>

#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "util/fwtext.h"

namespace {

// A number cut to the buffer would read as another number, so text that
// does not fit is refused rather than cut.
STATUS Deliver(const char* text, char* buf, WORD bufSize, WORD* retLen) {
  size_t n = strlen(text);
  if (retLen != nullptr) *retLen = 0;
  if (buf == nullptr || bufSize == 0) return ERR_BUFFER_TOO_SMALL;
  if (n >= bufSize) {
    buf[0] = '\0';
    return ERR_BUFFER_TOO_SMALL;
  }
  fw_copy(buf, bufSize, text);
  if (retLen != nullptr) *retLen = (WORD)n;
  return NOERROR;
}

}  // namespace

void OSCurrentTIMEDATE(TIMEDATE* td) {
  if (td == nullptr) return;
  auto now = std::chrono::system_clock::now().time_since_epoch();
  td->usec = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

// Fifteen significant digits, as a double holds them reliably: whole numbers
// have no decimal point, 0.1 + 0.2 shows as 0.3, and numbers from 1E+15 up
// or below 0.0001 switch to an exponent ("1.5E+20", "1E-05").
STATUS ConvertFLOATToText(const NUMBER* value, char* buf, WORD bufSize, WORD* retLen) {
  if (value == nullptr) return ERR_INVALID_ARG;
  double v = *value;
  char text[64];
  if (isnan(v)) {
    fw_copy(text, sizeof text, "NaN");
  } else if (isinf(v)) {
    fw_copy(text, sizeof text, v < 0 ? "-Infinity" : "Infinity");
  } else {
    if (v == 0) v = 0;  // no "-0"
    fw_format(text, sizeof text, "%.15G", v);
  }
  return Deliver(text, buf, bufSize, retLen);
}

STATUS ConvertTIMEDATEToText(const TIMEDATE* td, char* buf, WORD bufSize, WORD* retLen) {
  if (td == nullptr) return ERR_INVALID_ARG;
  // Floor division so times before 1970 land on the right second.
  int64_t secs = td->usec / 1000000;
  if (td->usec % 1000000 < 0) secs--;
  time_t t = (time_t)secs;
  struct tm tm;
  if (gmtime_r(&t, &tm) == nullptr) return ERR_INVALID_ARG;
  char text[64];
  if (strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm) == 0) return ERR_INVALID_ARG;
  return Deliver(text, buf, bufSize, retLen);
}
