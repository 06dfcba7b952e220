#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "config/config.h"
#include "util/fwtext.h"

namespace {

std::mutex configLock;
ServerConfig current = {21, 900, 1, 1, 0, "", "", ""};

}  // namespace

void configget(ServerConfig* out) {
  std::lock_guard<std::mutex> hold(configLock);
  *out = current;
}

void configput(const ServerConfig* in) {
  std::lock_guard<std::mutex> hold(configLock);
  current = *in;
}

int directoryrule(const char* value, const char* dataDir, char* out, size_t size) {
  char joined[1024];
  bool asIs = value[0] == '/' || value[0] == '\\' || (value[0] != '\0' && value[1] == ':');
  if (asIs) {
    fw_copy(joined, value);
  } else {
    fw_format(joined, sizeof(joined), "%s/%s", dataDir, value);
  }
  fw_replacechar(joined, '\\', '/');
  if (strlen(joined) + 1 > size) {
    out[0] = '\0';
    return 1;
  }
  fw_copy(out, size, joined);
  return 0;
}

WORD configtoword(const char* text) {
  // strtol stops at the first character that is not part of the number and
  // gives 0 for an empty text, as the conversion requires.
  long value = strtol(text, nullptr, 10);
  return (WORD)value;
}
