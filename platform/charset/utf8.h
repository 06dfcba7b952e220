// UTF-8 helpers shared by the character-set and rich-text code.
#ifndef XRQ_PLATFORM_CHARSET_UTF8_H
#define XRQ_PLATFORM_CHARSET_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace xrq {

// Length of the well-formed UTF-8 character at s (n bytes readable), or 0
// when none starts there (overlong forms, surrogates and values above
// U+10FFFF are not well-formed).
size_t Utf8CharLength(const char* s, size_t n);
bool IsValidUtf8(const char* s, size_t n);

// The longest prefix of s (n bytes) of at most max bytes that does not end
// inside a character: a cut never separates a lead byte from its
// continuation bytes. Text that is not UTF-8 is cut at max.
size_t Utf8CutPoint(const char* s, size_t n, size_t max);

// Append the UTF-8 form of a code point.
void AppendUtf8(uint32_t cp, std::string* out);
// UTF-8 form of a code point into buf (4 bytes); returns its length.
size_t EncodeUtf8(uint32_t cp, char* buf);

// The code point of a Windows-1252 byte. The five bytes that set leaves
// undefined map to the C1 control of the same value, so every byte decodes.
uint32_t Cp1252ToCodePoint(uint8_t b);

// U+FFFD, put where input bytes were not valid in their set.
extern const char kReplacementChar[];  // "\xEF\xBF\xBD"

}  // namespace xrq

#endif
