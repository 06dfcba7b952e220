/*
 * Carries import requests from the FTP control task to the import control task over one named
 * message queue. importqueueloop creates and opens the queue, then waits on it in timed slices and
 * hands each message, as a NUL-terminated string, to docommand. The loop ends when a get fails for
 * any reason other than a timeout, when the stop flag is set, or when the add-in is told to
 * terminate. postimportrequest opens the same queue by name on each call, puts one formatted
 * request and closes the queue again.
 */
#include "host/importqueue.h"

#include <string.h>

#include "host/loglevel.h"
#include "host/taskcontrol.h"
#include "host/tasks.h"
#include "import/driver.h"
#include "notesapi/addin.h"
#include "notesapi/mq.h"
#include "notesapi/status.h"
#include "util/fwtext.h"

void importqueueloop(void) {
  logabove(3, 0, "XRQIMP: Initializing the Import Task Message Queue...");
  if (MQCreate(IMPORT_QUEUE_NAME, 0, 0) != NOERROR) {
    AddInLogMessageText("ERROR Initializing Import Task message queue!", 0);
    return;
  }
  logabove(3, 0, "Message Queue created...opening...");
  MQHANDLE queue = NULLHANDLE;
  if (MQOpen(IMPORT_QUEUE_NAME, 0, &queue) != NOERROR) {
    AddInLogMessageText("ERROR Unable to open Import Task message Queue!", 0);
    return;
  }
  logabove(2, 0, "XRQIMP: Initialization complete...");
  AddInSetStatusLine(importStatusLine, "Ready");

  STATUS status = NOERROR;
  while (status == NOERROR) {
    char message[IMPORT_REQUEST_MAX + 1];
    WORD length = 0;
    // The buffer is one byte longer than the get may fill, so the terminator written at
    // message[length] always fits.
    status = MQGet(queue, message, IMPORT_REQUEST_MAX, MQ_WAIT_FOR_MSG, 1000, &length);
    if (status == NOERROR) {
      if (length > IMPORT_REQUEST_MAX) length = IMPORT_REQUEST_MAX;
      message[length] = '\0';
      docommand(message);
    } else if (status == ERR_MQ_TIMEOUT) {
      // A timeout is not an error; clearing status keeps the loop waiting.
      status = NOERROR;
      logabove(4, 0, "XRQIMP: Sleeping...");
    }
    // This check runs after every get, whether it delivered a message or timed out, so a stop is
    // noticed even on an idle queue.
    if (TaskControl.stopFlag.load() != 0 || AddInShouldTerminate()) break;
  }
  MQClose(queue, 0);
}

int postimportrequest(const char* sessionNumber, const char* identity) {
  // Checked before the queue is opened: a request the reader could not
  // take whole must not be posted at all.
  size_t length = strlen("IMPORT ") + strlen(sessionNumber) + 1 + strlen(identity);
  if (length > IMPORT_REQUEST_MAX) {
    AddInLogMessageText("XRQFTP: Import request for session %s too long (user '%s'); not posted", 0,
                        sessionNumber, identity);
    return 1;
  }
  MQHANDLE queue = NULLHANDLE;
  if (MQOpen(IMPORT_QUEUE_NAME, 0, &queue) != NOERROR) {
    AddInLogMessageText("XRQFTP: Error Opening queue!", 0);
    return 1;
  }
  char request[IMPORT_REQUEST_MAX + 1];
  fw_format(request, sizeof(request), "IMPORT %s %s", sessionNumber, identity);
  int result = 0;
  // The terminator is not sent; the reader adds it back from the received length.
  if (MQPut(queue, 65535, request, (WORD)strlen(request), 0) != NOERROR) {
    AddInLogMessageText("XRQFTP: Error Placing import message in Import Task Queue", 0);
    result = 1;
  }
  MQClose(queue, 0);
  return result;
}
