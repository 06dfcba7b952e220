// In-process named message queues.
#ifndef XRQ_NOTESAPI_MQ_H
#define XRQ_NOTESAPI_MQ_H

#include "notesapi/global.h"

#define MQ_MAX_MSGSIZE 65000
#define MQ_WAIT_FOR_MSG 0x0001

// A name that exists already gives ERR_MQ_EXISTS. quota: most messages
// queued at once, 0 for no limit.
STATUS MQCreate(const char* name, WORD quota, DWORD options);
// ERR_MQ_NOT_FOUND when no queue has the name.
STATUS MQOpen(const char* name, DWORD options, MQHANDLE* retQueue);
// Higher priority is received first; FIFO within a priority.
STATUS MQPut(MQHANDLE queue, WORD priority, const char* buffer, WORD length, DWORD options);
// With MQ_WAIT_FOR_MSG waits up to timeoutMs (0: forever) and gives
// ERR_MQ_TIMEOUT when none came; without it gives ERR_MQ_EMPTY at once.
// A message longer than bufSize gives ERR_MQ_BFR_TOO_SMALL and stays queued.
STATUS MQGet(MQHANDLE queue, char* buffer, WORD bufSize, DWORD options, DWORD timeoutMs, WORD* retLength);
// The queue is removed when its last open handle is closed.
STATUS MQClose(MQHANDLE queue, DWORD options);

#endif
