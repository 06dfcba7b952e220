// Fixed-width text: the one place that copies, appends, formats and compares
// text held in fixed-size buffers (record fields, reply buffers, API output
// buffers). Every function takes the buffer's whole size in bytes, always
// leaves the buffer NUL-terminated and never writes past it; text that does
// not fit is cut. The array overloads take the size from the array's type so
// a field can not be given the wrong width.
#ifndef XRQ_UTIL_FWTEXT_H
#define XRQ_UTIL_FWTEXT_H

#include <stdarg.h>
#include <stddef.h>

// Copy src (NUL-terminated) into dst of size bytes. Returns the length copied.
size_t fw_copy(char* dst, size_t size, const char* src);
// Copy at most n bytes of src (stops early at a NUL).
size_t fw_copyn(char* dst, size_t size, const char* src, size_t n);
// Append src to the text already in dst. Returns the new length.
size_t fw_append(char* dst, size_t size, const char* src);
size_t fw_appendn(char* dst, size_t size, const char* src, size_t n);
// printf into dst, cut at the size. Returns the length written (not the
// length the full text would have had).
size_t fw_format(char* dst, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
size_t fw_vformat(char* dst, size_t size, const char* fmt, va_list ap);

// Compare ignoring ASCII case: <0, 0, >0 like strcmp.
int fw_casecmp(const char* a, const char* b);
int fw_ncasecmp(const char* a, const char* b, size_t n);
// Find needle in hay ignoring case; NULL when absent.
const char* fw_casestr(const char* hay, const char* needle);
// Drop the first n characters of s, in place (all of it when shorter).
void fw_dropfront(char* s, size_t n);
// Replace every occurrence of one character by another, in place.
void fw_replacechar(char* s, char from, char to);
// Upper-/lower-case ASCII letters in place.
void fw_upper(char* s);
void fw_lower(char* s);

#ifdef __cplusplus
template <size_t N>
inline size_t fw_copy(char (&dst)[N], const char* src) { return fw_copy(dst, N, src); }
template <size_t N>
inline size_t fw_copyn(char (&dst)[N], const char* src, size_t n) { return fw_copyn(dst, N, src, n); }
template <size_t N>
inline size_t fw_append(char (&dst)[N], const char* src) { return fw_append(dst, N, src); }
template <size_t N>
inline size_t fw_appendn(char (&dst)[N], const char* src, size_t n) { return fw_appendn(dst, N, src, n); }
template <size_t N, typename... Args>
inline size_t fw_formatf(char (&dst)[N], const char* fmt, Args... args) {
  return fw_format(dst, N, fmt, args...);
}
#endif

#endif
