// The two task threads of the add-in and the frame they run in.
#ifndef XRQ_HOST_TASKS_H
#define XRQ_HOST_TASKS_H

#include "notesapi/global.h"

// Thread bodies: each runs its task inside the common frame and ends its
// thread itself.
void ftptask(void);
void importtask(void);

// Start a task thread (detached, default stack size). runningTasks is raised
// before the thread is created and lowered again when creation fails.
// Returns 0, or 1 when the thread could not be created.
int starttask(void (*task)(void));

// Each task's own status line; valid while the task runs, used only by the
// thread that owns it.
extern HSTATUSLINE ftpStatusLine;
extern HSTATUSLINE importStatusLine;

#endif
