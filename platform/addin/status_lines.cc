// Status lines: a process-wide table of (task name, text) in creation order,
// mirrored into the status file on every change while the runtime is open.
// The admin tool opens the runtime too but never changes a status line, so
// it never overwrites a running server's file.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "notesapi/addin.h"
#include "platform/addin/services.h"
#include "platform/addin/status_file.h"
#include "platform/env.h"
#include "platform/handles.h"

namespace xrq {
namespace {

// Status-line handles come from the handle table so that no other kind of
// handle is ever taken for one.
class StatusLineHandle : public HandleObject {};

struct Line {
  HSTATUSLINE handle;
  std::string task;
  std::string text;
};

struct Table {
  std::mutex mu;
  std::vector<Line> lines;
  HMODULE module = NULLHANDLE;
  HSTATUSLINE defaultLine = NULLHANDLE;
  std::string writtenTo;  // data directory whose status file is ours
  bool failureLogged = false;
};

Table& table() {
  static Table* t = new Table;
  return *t;
}


// Called with the table locked, after every change.
void MirrorLocked(Table& t) {
  std::string dir = DataDirectory();
  if (dir.empty()) return;
  StatusFile f;
  f.pid = (long)getpid();
  f.updated = LocalTimeText();
  for (const Line& l : t.lines) f.lines.emplace_back(l.task, l.text);
  if (WriteStatusFile(dir, f)) {
    t.writtenTo = dir;
  } else if (!t.failureLogged) {
    t.failureLogged = true;  // once: a full disk must not flood the log
    AddInLogMessageText("Status file %s could not be written", 0, StatusFilePath(dir).c_str());
  }
}

Line* FindLocked(Table& t, HSTATUSLINE h) {
  if (h == NULLHANDLE) return nullptr;
  for (Line& l : t.lines) {
    if (l.handle == h) return &l;
  }
  return nullptr;
}

void SetText(HSTATUSLINE h, const char* text) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  Line* l = FindLocked(t, h);
  if (l == nullptr) return;
  std::string value = text != nullptr ? text : "";
  if (l->text == value) return;
  l->text = std::move(value);
  MirrorLocked(t);
}

}  // namespace

void StatusLinesReset() {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  t.lines.clear();
  t.module = NULLHANDLE;
  t.defaultLine = NULLHANDLE;
  if (!t.writtenTo.empty()) unlink(StatusFilePath(t.writtenTo).c_str());
  t.writtenTo.clear();
  t.failureLogged = false;
}

}  // namespace xrq

using xrq::table;

HSTATUSLINE AddInCreateStatusLine(const char* taskName) {
  try {
    HSTATUSLINE h = xrq::HandleAdd(std::make_shared<xrq::StatusLineHandle>());
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    t.lines.push_back({h, taskName != nullptr ? taskName : "", ""});
    xrq::MirrorLocked(t);
    return h;
  } catch (...) {
    return NULLHANDLE;
  }
}

void AddInDeleteStatusLine(HSTATUSLINE line) {
  try {
    if (!xrq::HandleTake<xrq::StatusLineHandle>(line)) return;
    auto& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = std::find_if(t.lines.begin(), t.lines.end(), [&](const xrq::Line& l) { return l.handle == line; });
    if (it == t.lines.end()) return;
    t.lines.erase(it);
    if (t.defaultLine == line) t.defaultLine = NULLHANDLE;
    xrq::MirrorLocked(t);
  } catch (...) {
  }
}

void AddInSetStatusLine(HSTATUSLINE line, const char* text) {
  try {
    xrq::SetText(line, text);
  } catch (...) {
  }
}

void AddInSetStatusText(const char* text) {
  try {
    HSTATUSLINE h;
    {
      auto& t = table();
      std::lock_guard<std::mutex> lock(t.mu);
      h = t.defaultLine;
    }
    xrq::SetText(h, text);
  } catch (...) {
  }
}

void AddInQueryDefaults(HMODULE* hModule, HSTATUSLINE* defaultLine) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  if (hModule != nullptr) *hModule = t.module;
  if (defaultLine != nullptr) *defaultLine = t.defaultLine;
}

void AddInSetDefaults(HMODULE hModule, HSTATUSLINE defaultLine) {
  auto& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  t.module = hModule;
  t.defaultLine = defaultLine;
}
