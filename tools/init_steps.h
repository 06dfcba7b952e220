// The steps of `xrq-admin init`, run in table order (init_steps.cc) after
// the data directory exists and the runtime is open on it. Every step must
// be safe to run again: it completes what is missing, leaves what exists
// alone, and says what it did with ctx.Did(). A step fails by throwing
// admin::Failure, which stops init.
//
// Adding a step (templates, the directory's salt, ...): write
// `void InitSomething(admin::InitContext& ctx)` in a file of its own, declare
// it in init_steps.cc and add one row there, after the steps it relies on.
#ifndef XRQ_TOOLS_INIT_STEPS_H
#define XRQ_TOOLS_INIT_STEPS_H

#include <cstddef>
#include <optional>
#include <string>

#include "notesapi/global.h"

namespace admin {

struct InitContext {
  std::string dataDir;                    // absolute
  std::optional<std::string> serverArg;   // --server as given
  std::optional<WORD> buildArg;           // --build
  // Set by the notes.ini step, for the steps after it.
  std::string serverName;  // canonical
  WORD build = 0;

  void Did(const std::string& what) const;
};

using InitStepFn = void (*)(InitContext& ctx);

struct InitStep {
  const char* name;
  InitStepFn run;
};

extern const InitStep kInitSteps[];
extern const size_t kInitStepCount;

// Creates the database at path (relative to the data directory) with a
// title, unless the file exists; an existing file must open as a database.
// Returns true when it created the file.
bool EnsureDatabase(InitContext& ctx, const std::string& path, const std::string& title);

}  // namespace admin

#endif
