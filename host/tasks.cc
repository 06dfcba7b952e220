/*
 * Starts the FTP and import task threads and runs each of them inside one common frame. starttask
 * raises runningTasks, creates a detached thread whose entry point calls the given function, and
 * takes the raise back when creation fails. ftptask and importtask hand their TaskFrame to
 * runframe. runframe creates the task's status line, initializes Notes for the thread, runs the
 * body, then deletes the status line, ends Notes for the thread and lowers runningTasks.
 */
#include "host/tasks.h"

#include <pthread.h>

#include "ftp/ftp.h"
#include "host/importqueue.h"
#include "host/taskcontrol.h"
#include "notesapi/addin.h"

HSTATUSLINE ftpStatusLine = NULLHANDLE;
HSTATUSLINE importStatusLine = NULLHANDLE;

namespace {

// The per-task texts, the global that receives the task's status line, and the body; the two
// frames differ only in these.
struct TaskFrame {
  const char* statusName;
  const char* initMessage;
  const char* errorMessage;
  const char* termMessage;
  HSTATUSLINE* statusLine;
  void (*body)(void);
};

void ftpbody(void) {
  // Sockets need no start-up call here; the listener is the whole body.
  ftplistener();
}

const TaskFrame ftpFrame = {"XRQFTPC",
                            "XRQFTPC: Initializing FTP Control Task...",
                            "Error initializing FTP Control Task",
                            "XRQFTPC: FTP Control Task Terminating...",
                            &ftpStatusLine,
                            ftpbody};

const TaskFrame importFrame = {"XRQIMP",
                               "Initializing Import Control Task...",
                               "Error initializing Import Control Task",
                               "XRQIMP: Import Control Task Terminating...",
                               &importStatusLine,
                               importqueueloop};

// runningTasks was raised by starttask; the frame lowers it as its very
// last action on every path.
void runframe(const TaskFrame* frame) {
  HMODULE module = NULLHANDLE;
  HSTATUSLINE defaultLine = NULLHANDLE;
  AddInQueryDefaults(&module, &defaultLine);
  *frame->statusLine = AddInCreateStatusLine(frame->statusName);
  AddInSetStatusLine(*frame->statusLine, "Initializing");
  AddInLogMessageText("%s", 0, frame->initMessage);

  // On this path NotesTermThread is not called because the thread was never initialized; the
  // status line is still removed and the count lowered, so runningTasks does not stay raised for a
  // task that never ran.
  if (NotesInitThread() != NOERROR) {
    AddInLogMessageText("%s", 0, frame->errorMessage);
    AddInDeleteStatusLine(*frame->statusLine);
    *frame->statusLine = NULLHANDLE;
    TaskControl.runningTasks.fetch_sub(1);
    return;
  }

  frame->body();

  AddInLogMessageText("%s", 0, frame->termMessage);
  AddInSetStatusLine(*frame->statusLine, "Terminating...");
  AddInDeleteStatusLine(*frame->statusLine);
  *frame->statusLine = NULLHANDLE;
  NotesTermThread();
  TaskControl.runningTasks.fetch_sub(1);
}

void* threadentry(void* arg) {
  // The task function travels through pthread's void* argument and is cast back here.
  void (*task)(void) = reinterpret_cast<void (*)(void)>(arg);
  task();
  return nullptr;
}

}  // namespace

void ftptask(void) { runframe(&ftpFrame); }

void importtask(void) { runframe(&importFrame); }

int starttask(void (*task)(void)) {
  TaskControl.runningTasks.fetch_add(1);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Detached, so the thread's resources are released when it ends and no join is needed;
  // runningTasks is the only record that it is still running.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, threadentry, reinterpret_cast<void*>(task));
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    TaskControl.runningTasks.fetch_sub(1);
    return 1;
  }
  return 0;
}
