/*
 * Defines the shared control block zeroed: no tasks running, stop flag clear.
 */
#include "host/taskcontrol.h"

TaskControlBlock TaskControl = {{0}, {0}};
