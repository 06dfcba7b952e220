// The process-wide verbosity threshold. A message "logged above n" is
// written only while LogLevel is greater than n; messages without a level
// are written with AddInLogMessageText directly.
#ifndef XRQ_HOST_LOGLEVEL_H
#define XRQ_HOST_LOGLEVEL_H

#include <atomic>

#include "notesapi/global.h"

// Written by readconfig (and by AddInMain for the "d" argument) while the
// other task threads read it, so it is a single atomic word.
extern std::atomic<WORD> LogLevel;

inline bool loggingabove(WORD level) { return LogLevel.load(std::memory_order_relaxed) > level; }

// Log the formatted text when LogLevel is above level; a non-zero status
// has its text appended.
void logabove(WORD level, STATUS status, const char* format, ...) __attribute__((format(printf, 3, 4)));

#endif
