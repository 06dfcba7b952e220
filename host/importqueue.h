// The import queue: the one channel from the FTP control task to the import
// control task. A request is the text "IMPORT <session number> <identity>".
#ifndef XRQ_HOST_IMPORTQUEUE_H
#define XRQ_HOST_IMPORTQUEUE_H

#define IMPORT_QUEUE_NAME "MQ$XRQIMP"
// The reader's buffer: a longer request is never posted.
#define IMPORT_REQUEST_MAX 256

// Body of the import control task: create and open the queue, hand every
// message to docommand until told to stop, close the queue.
void importqueueloop(void);

// Post the import request of one FTP session. Failures are logged; nothing
// is retried. Returns 0 when the request is on the queue.
int postimportrequest(const char* sessionNumber, const char* identity);

#endif
