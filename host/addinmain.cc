// The add-in's entry point: banner, one configuration read, the two task
// threads, then idle until the server stops the add-in or both tasks end.
#include <string.h>
#include <unistd.h>

#include "config/config.h"
#include "host/build.h"
#include "host/loglevel.h"
#include "host/taskcontrol.h"
#include "host/tasks.h"
#include "notesapi/addin.h"
#include "util/fwtext.h"

namespace {

void createmainstatusline(void) {
  HMODULE module = NULLHANDLE;
  HSTATUSLINE defaultLine = NULLHANDLE;
  AddInQueryDefaults(&module, &defaultLine);
  if (defaultLine != NULLHANDLE) AddInDeleteStatusLine(defaultLine);
  HSTATUSLINE line = AddInCreateStatusLine("XRQ");
  AddInSetDefaults(module, line);
}

void startthreads(void) {
  if (starttask(ftptask) != 0) AddInLogMessageText("XRQ: Unable to start the FTP Control Task thread", 0);
  if (starttask(importtask) != 0) AddInLogMessageText("XRQ: Unable to start the Import Control Task thread", 0);
}

void idleuntilstopped(void) {
  for (;;) {
    if (AddInIdleDelay(1000)) break;
    if (TaskControl.runningTasks.load() == 0) break;
  }
}

}  // namespace

STATUS AddInMain(HMODULE hModule, int argc, char* argv[]) {
  (void)hModule;
  AddInLogMessageText("XRQ STARTING", 0);
  createmainstatusline();
  AddInSetStatusText("Initializing");
  AddInLogMessageText("XRQ BUILD %s - %s", 0, buildNumber, buildDateTime);
  AddInLogMessageText("XRQ: Server Initializing", 0);

  // "d" makes only the first configuration read fully verbose: the read
  // stores the configured level at its end.
  if (argc == 2 && strcmp(argv[1], "d") == 0) LogLevel.store(5);

  if (readconfig() == 0) {
    startthreads();
    AddInLogMessageText("XRQ server started.", 0);
    char idle[128];
    fw_format(idle, sizeof(idle), "Idle (build %s %s)", buildNumber, buildDateTime);
    AddInSetStatusText(idle);

    idleuntilstopped();

    AddInSetStatusText("Terminating children processes...");
    while (TaskControl.runningTasks.load() != 0) usleep(1000 * 1000);
  }
  AddInLogMessageText("XRQ shutdown complete.", 0);
  return NOERROR;
}
