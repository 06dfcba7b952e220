/*
 * Strict UTF-8 decoding, boundary cutting and encoding, plus the Windows-1252 byte decode used as
 * a fallback. Utf8CharLength is the one full decoder, and IsValidUtf8 walks text with it.
 * Utf8CutPoint looks only at continuation-byte bit patterns, so it cuts without validating.
 * EncodeUtf8, and AppendUtf8 over it, write the UTF-8 form of a code point, such as those
 * Cp1252ToCodePoint returns.
 */
#include "platform/charset/utf8.h"

namespace xrq {

const char kReplacementChar[] = "\xEF\xBF\xBD";

size_t Utf8CharLength(const char* s, size_t n) {
  if (n == 0) return 0;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(s);
  uint8_t c = b[0];
  if (c < 0x80) return 1;
  size_t len;
  uint32_t cp;
  // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;  // continuation byte, overlong two-byte lead, or beyond U+10FFFF
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; i++) {
    if ((b[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b[i] & 0x3F);
  }
  // Checked after decoding: E0 80 80 gives 0, below 0x800, so it is overlong; ED A0 80 gives
  // U+D800, a surrogate.
  if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  // F4 90 80 80 decodes to 0x110000 and is rejected here.
  if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  return len;
}

bool IsValidUtf8(const char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    // ASCII runs are the common case; skip them without decoding.
    if (static_cast<uint8_t>(s[i]) < 0x80) {
      i++;
      continue;
    }
    size_t len = Utf8CharLength(s + i, n - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

size_t Utf8CutPoint(const char* s, size_t n, size_t max) {
  if (n <= max) return n;
  size_t k = max;
  // A continuation byte at the cut means a character straddles it: move the
  // cut back to that character's lead byte (at most three steps).
  for (int step = 0; step < 3 && k > 0 && (static_cast<uint8_t>(s[k]) & 0xC0) == 0x80; step++) k--;
  // Still on a continuation byte after three steps, or at the start of s, the text is not UTF-8
  // there, so the cut stays at max.
  if ((static_cast<uint8_t>(s[k]) & 0xC0) == 0x80) return max;
  return k;
}

size_t EncodeUtf8(uint32_t cp, char* buf) {
  if (cp < 0x80) {
    buf[0] = (char)cp;
    return 1;
  }
  if (cp < 0x800) {
    buf[0] = (char)(0xC0 | (cp >> 6));
    buf[1] = (char)(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    buf[0] = (char)(0xE0 | (cp >> 12));
    buf[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
    buf[2] = (char)(0x80 | (cp & 0x3F));
    return 3;
  }
  buf[0] = (char)(0xF0 | (cp >> 18));
  buf[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
  buf[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
  buf[3] = (char)(0x80 | (cp & 0x3F));
  return 4;
}

void AppendUtf8(uint32_t cp, std::string* out) {
  char buf[4];
  out->append(buf, EncodeUtf8(cp, buf));
}

uint32_t Cp1252ToCodePoint(uint8_t b) {
  static const uint16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
  };
  // Only 0x80 to 0x9F differ from Latin-1: 0x93 gives kHigh[0x13], U+201C.
  if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
  return b;
}

}  // namespace xrq
