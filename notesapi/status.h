// Status codes. The codes below 0x3000 are fixed by what callers test for;
// the runtime's own codes live above. OSLoadString gives the text of each.
#ifndef XRQ_NOTESAPI_STATUS_H
#define XRQ_NOTESAPI_STATUS_H

#include "notesapi/global.h"

#define ERR_NOEXIST 259          // file does not exist
#define ERR_NOT_NSF 513          // file exists but is not a database
#define ERR_DB_VERSION 537       // database of an unsupported version, or damaged
#define ERR_NOT_FOUND 1028       // entry not found (views, design notes, directory)
#define ERR_MQ_TIMEOUT 1119      // message-queue wait timed out

#define ERR_INVALID_HANDLE 0x3001    // invalid or stale handle
#define ERR_MEMORY 0x3002            // out of memory
#define ERR_ITEM_NOT_FOUND 0x3003    // item not found
#define ERR_ACCESS_DENIED 0x3004     // access denied
#define ERR_FORMULA_COMPILE 0x3005   // formula syntax error
#define ERR_EXISTS 0x3006            // already exists
#define ERR_PATH_REFUSED 0x3007      // path leaves the data directory
#define ERR_MQ_NOT_FOUND 0x3008      // message queue does not exist
#define ERR_IO 0x3009                // file read or write error
#define ERR_INVALID_ARG 0x300A       // invalid argument
#define ERR_MQ_EXISTS 0x300B         // message queue already exists
#define ERR_MQ_BFR_TOO_SMALL 0x300C  // message longer than the buffer
#define ERR_MQ_EMPTY 0x300D          // no message in the queue
#define ERR_MQ_QUOTA 0x300E          // message queue is full
#define ERR_NOTE_NOT_FOUND 0x300F    // note not found
#define ERR_NOTE_DELETED 0x3010      // note has been deleted
#define ERR_BUFFER_TOO_SMALL 0x3011  // buffer too small
#define ERR_DB_BUSY 0x3012           // database is busy
#define ERR_FORMULA_EVAL 0x3013      // formula evaluation error
#define ERR_CHARSET_UNKNOWN 0x3014   // unknown character set table
#define ERR_ODS_TYPE 0x3015          // unknown record type
#define ERR_BAD_RECORD 0x3016        // malformed record
#define ERR_NOT_INITIALIZED 0x3017   // runtime not initialised
#define ERR_INTERNAL 0x3018          // internal error
#define ERR_NOT_A_DIRECTORY 0x3019   // data directory missing or not a directory
#define ERR_NO_ENTRY 0x301A          // no such entry (ACL, list)
#define ERR_TOO_MANY 0x301B          // too many entries
#define ERR_TRANSLATE 0x301C         // character translation failed
#define ERR_NOT_IMPLEMENTED 0x301D   // not implemented

#endif
