// OSTranslate and table translation into caller buffers. Output is always
// cut on a character boundary and never runs past the size given.
#include <cstring>

#include "notesapi/charset.h"
#include "notesapi/status.h"
#include "platform/charset/charset.h"
#include "platform/charset/utf8.h"

namespace {

// Writes a terminator only when a byte is free after the text; output that fills all outSize bytes
// stays unterminated, so callers must go by the returned length.
void Terminate(char* out, DWORD outSize, DWORD length) {
  if (length < outSize) out[length] = '\0';
}

// memmove lets out overlap in. Utf8CutPoint keeps whole characters: for 61 C3 A9 and outSize 2 it
// returns 1, so only the 0x61 is copied.
DWORD CopyCut(const char* in, DWORD inLength, char* out, DWORD outSize) {
  DWORD n = (DWORD)xrq::Utf8CutPoint(in, inLength, outSize);
  std::memmove(out, in, n);
  return n;
}

// Decodes every byte as Windows-1252 and stops before the first character whose UTF-8 form would
// not fit: 0x80 becomes U+20AC, three bytes E2 82 AC, so with outSize 2 nothing is written.
DWORD Cp1252ToUtf8(const char* in, DWORD inLength, char* out, DWORD outSize) {
  DWORD used = 0;
  for (DWORD i = 0; i < inLength; i++) {
    char buf[4];
    size_t len = xrq::EncodeUtf8(xrq::Cp1252ToCodePoint((uint8_t)in[i]), buf);
    if (used + len > outSize) break;
    std::memcpy(out + used, buf, len);
    used += (DWORD)len;
  }
  return used;
}

}  // namespace

DWORD OSTranslate(WORD mode, const char* in, DWORD inLength, char* out, DWORD outSize) {
  // An absent or zero-sized out buffer gets nothing written, not even a terminator.
  if (out == nullptr || outSize == 0) return 0;
  if (in == nullptr) inLength = 0;
  DWORD n;
  switch (mode) {
    case OS_TRANSLATE_NATIVE_TO_PLATFORM:
      // Text that is already valid UTF-8 passes through unchanged; a single invalid byte makes the
      // whole input be read as Windows-1252.
      n = xrq::IsValidUtf8(in, inLength) ? CopyCut(in, inLength, out, outSize)
                                          : Cp1252ToUtf8(in, inLength, out, outSize);
      break;
    case OS_TRANSLATE_PLATFORM_TO_NATIVE:
      n = CopyCut(in, inLength, out, outSize);
      break;
    default:
      n = 0;
      break;
  }
  Terminate(out, outSize, n);
  return n;
}

STATUS OSTranslateWithTable(HANDLE table, const char* in, DWORD inLength, char* out, DWORD outSize,
                            DWORD* retLength) {
  if (retLength != nullptr) *retLength = 0;
  if (retLength == nullptr || (out == nullptr && outSize != 0) || (in == nullptr && inLength != 0)) {
    return ERR_INVALID_ARG;
  }
  try {
    auto t = xrq::HandleFind<xrq::CharsetTable>(table);
    if (!t) return ERR_INVALID_HANDLE;
    if (outSize == 0) return inLength == 0 ? NOERROR : ERR_BUFFER_TOO_SMALL;
    auto conv = xrq::Utf8Converter::Open(t->encoding());
    if (!conv) return ERR_TRANSLATE;
    size_t written = 0;
    auto result = conv->ConvertBounded(in, inLength, out, outSize, &written);
    *retLength = (DWORD)written;
    Terminate(out, outSize, (DWORD)written);
    switch (result) {
      case xrq::Utf8Converter::Result::kDone: return NOERROR;
      case xrq::Utf8Converter::Result::kFull: return ERR_BUFFER_TOO_SMALL;
      case xrq::Utf8Converter::Result::kInvalid: return ERR_TRANSLATE;
    }
    return ERR_INTERNAL;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
}
