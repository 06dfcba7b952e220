// Opening and closing the runtime on a data directory.
#include <stdlib.h>
#include <sys/stat.h>

#include <mutex>
#include <string>

#include "notesapi/runtime.h"
#include "notesapi/status.h"
#include "platform/addin/services.h"
#include "platform/env.h"
#include "platform/handles.h"

namespace {

// Allocated once and never destroyed, so the lock outlives static destruction.
std::mutex& InitMutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

void TermLocked() {
  xrq::StatusLinesReset();
  // Queue handles unregister their queues as the table lets them go.
  xrq::HandleClear();
  xrq::MessageQueuesReset();
  xrq::LogClose();
  // Clearing the data directory last marks the runtime as closed only once everything else is
  // gone.
  xrq::SetDataDirectory("");
}

}  // namespace

STATUS OSRuntimeInit(const char* dataDir) {
  if (dataDir == nullptr || dataDir[0] == '\0') return ERR_INVALID_ARG;
  try {
    std::lock_guard<std::mutex> lock(InitMutex());
    // realpath makes relative paths and symlinks resolve to one string, so the comparison below
    // sees the same directory given two ways as equal.
    char* resolved = realpath(dataDir, nullptr);
    if (resolved == nullptr) return ERR_NOT_A_DIRECTORY;
    std::string dir = resolved;
    free(resolved);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERR_NOT_A_DIRECTORY;

    std::string current = xrq::DataDirectory();
    if (current == dir) return NOERROR;
    // Reopening on the same directory is a no-op. A different directory closes the old runtime
    // first.
    if (!current.empty()) TermLocked();

    STATUS err = xrq::LogOpen(dir);
    // If the log cannot be opened, the data directory stays empty and the runtime is left closed.
    if (err != NOERROR) return err;
    xrq::SetDataDirectory(dir);
    return NOERROR;
  } catch (...) {
    return ERR_MEMORY;
  }
}

void OSRuntimeTerm(void) {
  try {
    std::lock_guard<std::mutex> lock(InitMutex());
    TermLocked();
  } catch (...) {
  }
}
