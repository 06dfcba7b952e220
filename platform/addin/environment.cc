// notes.ini variables and the data directory, as the add-in sees them.
#include <stdlib.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "platform/env.h"
#include "util/fwtext.h"

namespace {

// A name or value holding a line break or '=' in the name would write a
// second variable into notes.ini.
bool ValidName(const char* name) {
  return name != nullptr && name[0] != '\0' && strpbrk(name, "=\r\n") == nullptr;
}
bool ValidValue(const char* value) { return value == nullptr || strpbrk(value, "\r\n") == nullptr; }

}  // namespace

long OSGetEnvironmentInt(const char* name) {
  if (name == nullptr) return 0;
  try {
    auto value = xrq::IniGet(name);
    if (!value) return 0;
    // Leading digits count, as with atol; anything else gives 0.
    errno = 0;
    long n = strtol(value->c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : n;
  } catch (...) {
    return 0;
  }
}

BOOL OSGetEnvironmentString(const char* name, char* buf, WORD bufSize) {
  if (buf != nullptr && bufSize != 0) buf[0] = '\0';
  if (name == nullptr) return FALSE;
  try {
    auto value = xrq::IniGet(name);
    if (!value) return FALSE;
    if (buf != nullptr && bufSize != 0) fw_copy(buf, bufSize, value->c_str());
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

STATUS OSSetEnvironmentVariable(const char* name, const char* value) {
  if (!ValidName(name) || !ValidValue(value)) return ERR_INVALID_ARG;
  try {
    if (xrq::DataDirectory().empty()) return ERR_NOT_INITIALIZED;
    std::optional<std::string> v;
    if (value != nullptr) v = value;
    return xrq::IniSet(name, v) ? NOERROR : ERR_IO;
  } catch (...) {
    return ERR_MEMORY;
  }
}

WORD OSGetDataDirectory(char* buf, WORD bufSize) {
  if (buf == nullptr || bufSize == 0) return 0;
  try {
    return (WORD)fw_copy(buf, bufSize, xrq::DataDirectory().c_str());
  } catch (...) {
    buf[0] = '\0';
    return 0;
  }
}
