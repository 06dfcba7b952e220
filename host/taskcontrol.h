// The control block shared by the main thread and the two task threads.
#ifndef XRQ_HOST_TASKCONTROL_H
#define XRQ_HOST_TASKCONTROL_H

#include <atomic>

#include "notesapi/global.h"

struct TaskControlBlock {
  // Task threads started and not yet ended. Raised by the code that starts
  // a thread, before the thread exists, so the idle loop never sees 0 while
  // a thread is about to run; lowered by the thread as its last action.
  std::atomic<DWORD> runningTasks;
  // 1 once the FTP control task failed on its listening socket; never reset.
  std::atomic<DWORD> stopFlag;
};

extern TaskControlBlock TaskControl;

#endif
