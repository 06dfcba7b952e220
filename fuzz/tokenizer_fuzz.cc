// Any page must tokenize without a crash or an overrun, every token must
// stay within its bounds, and every call must consume input.
#include <stdlib.h>
#include <string.h>

#include "fuzz_helpers.h"
#include "html/tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzsettings(data[0]);
  int charset = (data[0] >> 3) & 1;
  javascriptPending = (data[0] >> 4) & 1;
  javascriptUrls = 0;
  FILE* f = fuzzstream(data + 1, size - 1);
  if (f == NULL) return 0;
  size_t tokens = 0;
  while (gettoken(f, charset) != 0) {
    size_t len = strnlen(token, TOKEN_SIZE);
    if (len >= TOKEN_SIZE) abort();
    if (charset == 0 && len > TOKEN_MAX) abort();
    if (++tokens > size + 1) abort();  // every token consumes input
  }
  fclose(f);
  return 0;
}
