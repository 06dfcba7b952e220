// Basic types of the runtime's C interface. Every interface header includes
// this one. Declarations only.
#ifndef XRQ_NOTESAPI_GLOBAL_H
#define XRQ_NOTESAPI_GLOBAL_H

#include <stddef.h>
#include <stdint.h>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#define MAXWORD 0xFFFFu
#define MAXDWORD 0xFFFFFFFFu

// Status of every call: 0 is success, the error code is status & 0x3FFF.
typedef WORD STATUS;
#define NOERROR 0
#define ERR(s) ((STATUS)((s) & 0x3FFF))

// Handles are process-wide 32-bit numbers, never 0 when valid. A stale or
// wrong-kind handle makes a call fail with ERR_INVALID_HANDLE.
typedef DWORD HANDLE;
typedef HANDLE DBHANDLE;
typedef HANDLE NOTEHANDLE;
typedef HANDLE MQHANDLE;
typedef HANDLE HCOLLECTION;
typedef HANDLE HMODULE;
typedef HANDLE HSTATUSLINE;
typedef HANDLE FORMULAHANDLE;
#define NULLHANDLE ((HANDLE)0)

typedef DWORD NOTEID;
typedef double NUMBER;

// A point in time, UTC: microseconds since 1970-01-01 00:00:00.
typedef struct {
  int64_t usec;
} TIMEDATE;

// A note's universal id: 16 random bytes, fixed at creation.
typedef struct {
  BYTE bytes[16];
} UNID;

// Longest path the runtime hands out or accepts, terminator included.
#define MAXPATH 1024
// Longest user or server name, terminator included.
#define MAXUSERNAME 256

#endif
