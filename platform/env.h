// The runtime's environment: the data directory and notes.ini. Shared by
// every service of the runtime; set up by OSRuntimeInit.
#ifndef XRQ_PLATFORM_ENV_H
#define XRQ_PLATFORM_ENV_H

#include <map>
#include <optional>
#include <string>

namespace xrq {

// Absolute path of the data directory without a trailing '/'; empty before
// the runtime is initialised.
std::string DataDirectory();
void SetDataDirectory(const std::string& dir);

// notes.ini, read when the data directory is set. Keys compare ignoring case.
std::optional<std::string> IniGet(const std::string& key);
// Sets (or with nullopt removes) a key and rewrites notes.ini atomically
// (write a temporary file, then rename). Returns false on an I/O error.
bool IniSet(const std::string& key, const std::optional<std::string>& value);
// Re-read notes.ini from disk.
void IniReload();

}  // namespace xrq

#endif
