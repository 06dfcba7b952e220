// The status file <data>/xrq.status: a running server's status lines, read
// by the admin tool. Rewritten whole on every change (temporary file, then
// rename) so a reader never sees half of it. The first line names the
// writing process so that a file left by a server that died can be told
// from a live one:
//
//   pid 4242
//   updated 2024-05-01 12:00:00
//   XRQ<TAB>Idle (build 200 ...)
//   XRQFTPC<TAB>Listening on port 21
#ifndef XRQ_PLATFORM_ADDIN_STATUS_FILE_H
#define XRQ_PLATFORM_ADDIN_STATUS_FILE_H

#include <string>
#include <utility>
#include <vector>

namespace xrq {

struct StatusFile {
  long pid = 0;
  std::string updated;  // local time, "YYYY-MM-DD HH:MM:SS"
  std::vector<std::pair<std::string, std::string>> lines;  // task name, text
};

std::string StatusFilePath(const std::string& dataDir);
bool WriteStatusFile(const std::string& dataDir, const StatusFile& file);
// False when the file is missing or not a status file.
bool ReadStatusFile(const std::string& dataDir, StatusFile* out);
// True while a process of that id exists.
bool ProcessAlive(long pid);

}  // namespace xrq

#endif
