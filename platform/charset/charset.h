// Character-set tables behind notesapi/charset.h, for the rest of the
// runtime (rich text converts page text with them).
#ifndef XRQ_PLATFORM_CHARSET_CHARSET_H
#define XRQ_PLATFORM_CHARSET_CHARSET_H

#include <memory>
#include <string>

#include "notesapi/global.h"
#include "platform/handles.h"

namespace xrq {

// A loaded table: the name of the set it converts from. It holds no
// converter itself: a conversion descriptor keeps state and must not be
// used by two threads at once, so every conversion opens its own.
class CharsetTable : public HandleObject {
 public:
  CharsetTable(std::string encoding, WORD id) : encoding_(std::move(encoding)), id_(id) {}
  bool FreedByOSMemFree() const override { return true; }
  const std::string& encoding() const { return encoding_; }
  WORD id() const { return id_; }

 private:
  std::string encoding_;
  WORD id_;
};

// Converts text of one set into UTF-8.
class Utf8Converter {
 public:
  // nullptr when the system has no converter for the set.
  static std::unique_ptr<Utf8Converter> Open(const std::string& encoding);
  ~Utf8Converter();
  Utf8Converter(const Utf8Converter&) = delete;
  Utf8Converter& operator=(const Utf8Converter&) = delete;

  enum class Result { kDone, kInvalid, kFull };
  // Convert into out (size bytes), stopping cleanly before invalid input
  // (kInvalid; a sequence cut off at the end of the input counts) or
  // before a character that does not fit (kFull). *written gets the bytes
  // written; they always end on a whole character.
  Result ConvertBounded(const char* in, size_t n, char* out, size_t size, size_t* written);

  // Stream conversion: appends to *out. Bytes that are not valid in the set
  // become U+FFFD and the conversion goes on; a sequence cut off at the end
  // of in waits for the next Feed.
  void Feed(const char* in, size_t n, std::string* out);
  // End of a stretch of text: a sequence still waiting is incomplete and
  // becomes U+FFFD.
  void Flush(std::string* out);

 private:
  explicit Utf8Converter(void* cd) : cd_(cd) {}
  void Run(const char* in, size_t n, std::string* out);
  void* cd_;  // iconv_t
  std::string pending_;
};

}  // namespace xrq

#endif
