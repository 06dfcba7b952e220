// xrq-admin status: the status lines of the server running on the data
// directory, from the status file it keeps up to date.
#include "platform/addin/status_file.h"
#include "tools/admin.h"
#include "tools/output.h"

namespace admin {

int CmdStatus(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  ctx.args.Positionals(0, 0);
  xrq::StatusFile file;
  bool found = xrq::ReadStatusFile(ctx.dataDir, &file);
  // A file whose process is gone was left by a server that did not stop
  // in order.
  bool running = found && xrq::ProcessAlive(file.pid);
  if (json) {
    Json out{{"running", running}};
    if (found) {
      out["pid"] = file.pid;
      out["updated"] = file.updated;
    }
    Json tasks = Json::array();
    if (running) {
      for (const auto& line : file.lines) tasks.push_back(Json{{"task", line.first}, {"status", line.second}});
    }
    out["tasks"] = tasks;
    PrintJson(out);
    return 0;
  }
  if (!running) {
    if (found) {
      printf("not running (stale status file of process %ld, last updated %s)\n", file.pid, file.updated.c_str());
    } else {
      printf("not running\n");
    }
    return 0;
  }
  printf("running, process %ld, updated %s\n\n", file.pid, file.updated.c_str());
  TextTable table({"TASK", "STATUS"});
  for (const auto& line : file.lines) table.Row({line.first, line.second});
  table.Print();
  return 0;
}

}  // namespace admin
