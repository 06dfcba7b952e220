#include "html/refkey.h"

#include <string.h>

#include "util/fwtext.h"

// Length of base once the walk up `levels` directories cut it: the walk goes
// from the last character back to the second, so a base that runs out of
// '!' before the wanted one becomes empty.
static size_t cutlevels(const char* base, int levels) {
  int seen = 0;
  for (size_t i = strlen(base); i-- > 1;) {
    if (base[i] != '!') continue;
    seen++;
    if (seen > levels) return i;
  }
  return 0;
}

static void joinkey(char* key, size_t size, const char* base, size_t baselen, const char* rest) {
  fw_copyn(key, size, base, baselen);
  fw_append(key, size, "!");
  fw_append(key, size, rest);
}

int buildrefkey(const char* base, const char* value, char* key, size_t size) {
  if (size > 0) key[0] = '\0';
  if (value[0] == '.' && value[1] == '.') {
    size_t k = strspn(value, ".!");
    if (k > REFKEY_MAX_DOTS) return -1;
    int levels = (int)(k / 3) - 1;
    joinkey(key, size, base, cutlevels(base, levels), value + k);
  } else if (value[0] == '.') {
    joinkey(key, size, base, strlen(base), value[1] == '\0' ? value + 1 : value + 2);
  } else if (value[0] == '!') {
    joinkey(key, size, base, strcspn(base, "!"), value);
  } else {
    fw_copy(key, size, value);
  }
  return 0;
}
