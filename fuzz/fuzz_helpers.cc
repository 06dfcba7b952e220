/*
 * Shared fuzz helpers: a read-only memory stream over the input bytes, and the log level and
 * character translation mode set from one byte.
 */
#include "fuzz_helpers.h"

#include "config/config.h"
#include "host/loglevel.h"

FILE* fuzzstream(const uint8_t* data, size_t size) {
  static char empty[1];
  if (size == 0) {
    FILE* f = fmemopen(empty, 1, "r");
    if (f != NULL) getc(f);  // now at its end
    return f;
  }
  return fmemopen((void*)data, size, "r");
}

void fuzzsettings(uint8_t byte) {
  LogLevel = (byte & 1) ? 5 : 0;
  ServerConfig config;
  configget(&config);
  config.charTranslateMode = (byte >> 1) % 3;
  configput(&config);
}
