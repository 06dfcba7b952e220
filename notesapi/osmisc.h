// Memory handles, status texts, notes.ini, the data directory and time.
#ifndef XRQ_NOTESAPI_OSMISC_H
#define XRQ_NOTESAPI_OSMISC_H

#include "notesapi/global.h"

// Memory blocks on the handle table. OSMemFree also releases every other
// memory-like handle the runtime hands out (ACLs, lookup results, entry
// buffers, character-set tables, compiled formulas).
#define MEM_SHARE 0x8000
STATUS OSMemAlloc(WORD type, DWORD size, HANDLE* retHandle);
// Pointer to the block's bytes, or NULL for a bad handle or a handle that
// has no bytes. Stays valid until OSMemFree.
void* OSLockObject(HANDLE h);
BOOL OSUnlockObject(HANDLE h);
STATUS OSMemFree(HANDLE h);
// Size in bytes of a memory block (0 for a bad handle).
DWORD OSMemGetSize(HANDLE h);

// Text of a status code, cut to bufSize. Returns the length written.
WORD OSLoadString(HMODULE hModule, STATUS status, char* buf, WORD bufSize);

// notes.ini. A missing or non-numeric value gives 0.
long OSGetEnvironmentInt(const char* name);
// TRUE when the variable exists; its value is cut to bufSize.
BOOL OSGetEnvironmentString(const char* name, char* buf, WORD bufSize);
// Set (or with value NULL remove) a variable and rewrite notes.ini. A name
// with '=' or a line break, or a value with a line break, is refused
// (ERR_INVALID_ARG): it would write a second variable.
STATUS OSSetEnvironmentVariable(const char* name, const char* value);

// The data directory, without a trailing '/'. Returns its length.
WORD OSGetDataDirectory(char* buf, WORD bufSize);

void OSCurrentTIMEDATE(TIMEDATE* td);

// A number in the default format: 21.0 gives "21", 2121.7 gives "2121.7";
// fifteen significant digits, an exponent from 1E+15 up and below 0.0001
// ("1.5E+20", "1E-05"). Text that does not fit bufSize is not cut: the call
// gives ERR_BUFFER_TOO_SMALL and an empty buf. retLen may be NULL.
STATUS ConvertFLOATToText(const NUMBER* value, char* buf, WORD bufSize, WORD* retLen);
// A time as "YYYY-MM-DD HH:MM:SS" UTC (same buffer rule).
STATUS ConvertTIMEDATEToText(const TIMEDATE* td, char* buf, WORD bufSize, WORD* retLen);

#endif
