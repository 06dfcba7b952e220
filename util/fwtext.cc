/*
 * Implements bounded C-string helpers. Copies and appends stop one byte short of the buffer size
 * and write a NUL whenever the size is non-zero, and formatting wraps vsnprintf while reporting
 * the length actually kept. The whole-string forms call the n-limited forms with the largest
 * size_t. Comparison and search fold case with tolower on unsigned bytes.
 */
#include "util/fwtext.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

size_t fw_copyn(char* dst, size_t size, const char* src, size_t n) {
  if (size == 0) return 0;
  size_t len = 0;
  if (src != nullptr) {
    // Copying stops at n bytes, at a NUL, or when only the terminator's byte is left. With size 4
    // and src "hello", dst becomes "hel" and 3 is returned; a null src gives "".
    while (len < n && len + 1 < size && src[len] != '\0') {
      dst[len] = src[len];
      len++;
    }
  }
  dst[len] = '\0';
  return len;
}

size_t fw_copy(char* dst, size_t size, const char* src) { return fw_copyn(dst, size, src, (size_t)-1); }

size_t fw_appendn(char* dst, size_t size, const char* src, size_t n) {
  if (size == 0) return 0;
  // The length of dst is bounded by size-1, so a dst with no NUL inside the buffer counts as full:
  // it gets a NUL in its last byte and nothing is appended.
  size_t have = strnlen(dst, size - 1);
  return have + fw_copyn(dst + have, size - have, src, n);
}

size_t fw_append(char* dst, size_t size, const char* src) { return fw_appendn(dst, size, src, (size_t)-1); }

size_t fw_vformat(char* dst, size_t size, const char* fmt, va_list ap) {
  if (size == 0) return 0;
  int n = vsnprintf(dst, size, fmt, ap);
  if (n < 0) {
    dst[0] = '\0';
    return 0;
  }
  // vsnprintf returns the full length, which is clamped to what fit: size 8 with a 12-character
  // result returns 7.
  return (size_t)n < size ? (size_t)n : size - 1;
}

size_t fw_format(char* dst, size_t size, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  size_t n = fw_vformat(dst, size, fmt, ap);
  va_end(ap);
  return n;
}

int fw_ncasecmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; i++) {
    int ca = tolower((unsigned char)a[i]);
    int cb = tolower((unsigned char)b[i]);
    if (ca != cb) return ca - cb;
    // Both strings ended at the same place, so they compare equal.
    if (ca == 0) return 0;
  }
  return 0;
}

int fw_casecmp(const char* a, const char* b) { return fw_ncasecmp(a, b, (size_t)-1); }

const char* fw_casestr(const char* hay, const char* needle) {
  size_t n = strlen(needle);
  for (const char* p = hay; *p != '\0'; p++) {
    if (fw_ncasecmp(p, needle, n) == 0) return p;
  }
  // An empty needle matches at the start of hay, even when hay is empty.
  return n == 0 ? hay : nullptr;
}

void fw_dropfront(char* s, size_t n) {
  size_t len = strlen(s);
  if (n > len) n = len;
  // The move includes the NUL, so the shortened string stays terminated.
  memmove(s, s + n, len - n + 1);
}

void fw_replacechar(char* s, char from, char to) {
  for (; *s != '\0'; s++) {
    if (*s == from) *s = to;
  }
}

void fw_upper(char* s) {
  for (; *s != '\0'; s++) *s = (char)toupper((unsigned char)*s);
}

void fw_lower(char* s) {
  for (; *s != '\0'; s++) *s = (char)tolower((unsigned char)*s);
}
