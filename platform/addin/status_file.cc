/*
 * Writes, reads and checks the status file. WriteStatusFile flattens every field, writes it to a
 * temporary file named for this process, and renames that over the real file. ReadStatusFile
 * requires the "pid" and "updated" header lines in that order, then collects the tab-separated
 * task lines. ProcessAlive lets a reader tell whether the pid in the file still exists.
 */
#include "platform/addin/status_file.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace xrq {
namespace {

// Tabs and line breaks would break the one-line-per-task layout.
std::string Flat(const std::string& s) {
  // Each tab or line break becomes a blank, so "a\tb" is written as "a b".
  std::string out = s;
  for (char& c : out) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

std::string StatusFilePath(const std::string& dataDir) { return dataDir + "/xrq.status"; }

bool WriteStatusFile(const std::string& dataDir, const StatusFile& file) {
  std::string path = StatusFilePath(dataDir);
  // Per-process temporary name: an admin tool never races a server on it.
  std::string tmp = path + ".tmp." + std::to_string((long)getpid());
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "pid " << file.pid << '\n' << "updated " << Flat(file.updated) << '\n';
    for (const auto& line : file.lines) out << Flat(line.first) << '\t' << Flat(line.second) << '\n';
    // Flushing before testing the stream makes buffered write errors show here, before the rename
    // can publish a short file.
    out.flush();
    if (!out) {
      unlink(tmp.c_str());
      return false;
    }
  }
  // The rename replaces the old file in one step, so a reader sees the old or the new contents
  // whole.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool ReadStatusFile(const std::string& dataDir, StatusFile* out) {
  std::ifstream in(StatusFilePath(dataDir));
  if (!in) return false;
  StatusFile f;
  std::string line;
  // rfind with position 0 is a prefix test. stol reads leading digits only, so "pid 12x" gives 12,
  // and "pid x" fails the read.
  if (!std::getline(in, line) || line.rfind("pid ", 0) != 0) return false;
  try {
    f.pid = std::stol(line.substr(4));
  } catch (...) {
    return false;
  }
  if (!std::getline(in, line) || line.rfind("updated ", 0) != 0) return false;
  f.updated = line.substr(8);
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    // A line without a tab is skipped, not treated as an error.
    if (tab == std::string::npos) continue;
    f.lines.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  *out = std::move(f);
  return true;
}

bool ProcessAlive(long pid) {
  if (pid <= 0) return false;
  // EPERM means the process exists but this one may not signal it, so it still counts as alive.
  return kill((pid_t)pid, 0) == 0 || errno == EPERM;
}

}  // namespace xrq
