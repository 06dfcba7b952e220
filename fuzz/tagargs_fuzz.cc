// The tag utilities and the reference key on arbitrary tags, names and
// positions: no crash, no overrun, results within their bounds.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_helpers.h"
#include "html/refkey.h"
#include "html/tagargs.h"
#include "util/fwtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzzsettings(data[0]);
  // The argument name runs to the first NUL, the tag is the rest.
  std::string input((const char*)data + 1, size - 1);
  size_t cut = input.find('\0');
  std::string name = cut == std::string::npos ? "src" : input.substr(0, cut);
  std::string tag = cut == std::string::npos ? input : input.substr(cut + 1);
  tag = tag.substr(0, strnlen(tag.c_str(), tag.size()));

  int pos = findarg(name.c_str(), tag.c_str());
  if (pos != -1 && (pos < 0 || (size_t)pos > tag.size())) abort();

  char value[17];
  int n = getarg(name.c_str(), tag.c_str(), value, 16);
  if (n < 0 || n > 16 || strlen(value) != (size_t)n) abort();

  char normal[TOKEN_SIZE];
  normalizetag(tag.c_str(), normal, sizeof normal);
  if (strlen(normal) > tag.size()) abort();
  char small[8];
  normalizetag(tag.c_str(), small, sizeof small);

  gettagname(tag.c_str());
  tagkind(tagname);

  fw_copy(token, sizeof token, tag.c_str());
  int at = findintoken(name.c_str(), data[0]);
  if (at != -1 && (at < 0 || (size_t)at > tag.size())) abort();

  ArgSpan span;
  char arg[256];
  readargvalue(tag.c_str(), 0, arg, 255, data[0] & 1, &span);

  char base[128];
  fw_copy(base, name.c_str());
  char key[300];
  buildrefkey(base, tag.c_str(), key, sizeof key);
  char tiny[4];
  buildrefkey(base, tag.c_str(), tiny, sizeof tiny);
  return 0;
}
