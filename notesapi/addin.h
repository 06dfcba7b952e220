// Add-in services: the log, status lines, termination and thread set-up.
#ifndef XRQ_NOTESAPI_ADDIN_H
#define XRQ_NOTESAPI_ADDIN_H

#include "notesapi/global.h"

// Implemented by the add-in; the server program calls it.
STATUS AddInMain(HMODULE hModule, int argc, char* argv[]);

// Format a log line; when status is not 0 its text (OSLoadString) is appended.
// The line goes to standard output and to xrq.log, whole, stamped with the
// local time ("YYYY-MM-DD HH:MM:SS  text"); a line break inside the text
// becomes a blank so that one call is always one line.
// status is a DWORD, not a STATUS, because the last named parameter before
// "..." must be a type that argument promotion leaves alone.
void AddInLogMessageText(const char* format, DWORD status, ...) __attribute__((format(printf, 1, 3)));

// Status lines: a process-wide table of (task name, text), mirrored into
// <data>/xrq.status on every change.
HSTATUSLINE AddInCreateStatusLine(const char* taskName);
void AddInDeleteStatusLine(HSTATUSLINE line);
void AddInSetStatusLine(HSTATUSLINE line, const char* text);
// Sets the text of the default status line (see AddInSetDefaults; there is
// none until it is called, and AddInQueryDefaults gives NULLHANDLE).
void AddInSetStatusText(const char* text);
void AddInQueryDefaults(HMODULE* hModule, HSTATUSLINE* defaultLine);
void AddInSetDefaults(HMODULE hModule, HSTATUSLINE defaultLine);

// Termination: TRUE once SIGINT or SIGTERM arrived.
BOOL AddInShouldTerminate(void);
// Wait up to ms milliseconds, waking early on termination; returns
// AddInShouldTerminate().
BOOL AddInIdleDelay(DWORD ms);

STATUS NotesInitThread(void);
void NotesTermThread(void);

#endif
