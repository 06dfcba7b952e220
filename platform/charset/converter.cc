// Conversion into UTF-8 through the system's iconv.
#include <errno.h>
#include <iconv.h>

#include "platform/charset/charset.h"
#include "platform/charset/utf8.h"

namespace xrq {

std::unique_ptr<Utf8Converter> Utf8Converter::Open(const std::string& encoding) {
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == (iconv_t)-1) return nullptr;
  return std::unique_ptr<Utf8Converter>(new Utf8Converter(cd));
}

Utf8Converter::~Utf8Converter() { iconv_close((iconv_t)cd_); }

Utf8Converter::Result Utf8Converter::ConvertBounded(const char* in, size_t n, char* out, size_t size,
                                                    size_t* written) {
  iconv((iconv_t)cd_, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  size_t left = n;
  char* dst = out;
  size_t room = size;
  Result result = Result::kDone;
  // iconv writes whole characters only, so whatever it stops on, the
  // output up to dst is clean.
  if (iconv((iconv_t)cd_, &src, &left, &dst, &room) == (size_t)-1) {
    result = errno == E2BIG ? Result::kFull : Result::kInvalid;
  }
  *written = (size_t)(dst - out);
  return result;
}

void Utf8Converter::Feed(const char* in, size_t n, std::string* out) {
  if (pending_.empty()) {
    Run(in, n, out);
    return;
  }
  std::string joined;
  joined.swap(pending_);
  joined.append(in, n);
  Run(joined.data(), joined.size(), out);
}

void Utf8Converter::Flush(std::string* out) {
  if (!pending_.empty()) out->append(kReplacementChar);
  pending_.clear();
  iconv((iconv_t)cd_, nullptr, nullptr, nullptr, nullptr);
}

void Utf8Converter::Run(const char* in, size_t n, std::string* out) {
  char* src = const_cast<char*>(in);
  size_t left = n;
  while (left > 0) {
    size_t used = out->size();
    // Three output bytes per input byte cover every set we load.
    size_t room = left * 3 + 16;
    out->resize(used + room);
    char* dst = out->data() + used;
    size_t r = iconv((iconv_t)cd_, &src, &left, &dst, &room);
    int err = errno;
    out->resize((size_t)(dst - out->data()));
    if (r != (size_t)-1) break;
    if (err == E2BIG) continue;
    if (err == EINVAL) {
      pending_.assign(src, left);
      break;
    }
    // EILSEQ: mark the byte and go on after it.
    out->append(kReplacementChar);
    src++;
    left--;
    iconv((iconv_t)cd_, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace xrq
