// Little-endian encoding of fixed-size values into byte buffers and strings.
// Every on-disk or in-item binary record is written and read through these,
// never by casting a struct over bytes.
#ifndef XRQ_PLATFORM_CODING_H
#define XRQ_PLATFORM_CODING_H

#include <cstdint>
#include <cstring>
#include <string>

namespace xrq {

// Low byte first: 0x1234 is written as 34 12.
inline void EncodeFixed16(uint8_t* dst, uint16_t v) {
  dst[0] = (uint8_t)v;
  dst[1] = (uint8_t)(v >> 8);
}
inline void EncodeFixed32(uint8_t* dst, uint32_t v) {
  for (int i = 0; i < 4; i++) dst[i] = (uint8_t)(v >> (8 * i));
}
inline void EncodeFixed64(uint8_t* dst, uint64_t v) {
  for (int i = 0; i < 8; i++) dst[i] = (uint8_t)(v >> (8 * i));
}
// The bytes are promoted to int before shifting, so the 16-bit result is exact.
inline uint16_t DecodeFixed16(const uint8_t* src) { return (uint16_t)(src[0] | (src[1] << 8)); }
inline uint32_t DecodeFixed32(const uint8_t* src) {
  uint32_t v = 0;
  // Reading from the last byte down puts src[0] in the low bits: 78 56 34 12 decodes to
  // 0x12345678.
  for (int i = 3; i >= 0; i--) v = (v << 8) | src[i];
  return v;
}
inline uint64_t DecodeFixed64(const uint8_t* src) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; i--) v = (v << 8) | src[i];
  return v;
}
// memcpy moves the IEEE bits without reinterpreting a pointer, and the shifts in EncodeFixed64
// make the byte order independent of the host.
inline void EncodeDouble(uint8_t* dst, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  EncodeFixed64(dst, bits);
}
inline double DecodeDouble(const uint8_t* src) {
  uint64_t bits = DecodeFixed64(src);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

inline void PutFixed16(std::string* dst, uint16_t v) {
  uint8_t b[2];
  EncodeFixed16(b, v);
  dst->append((const char*)b, 2);
}
inline void PutFixed32(std::string* dst, uint32_t v) {
  uint8_t b[4];
  EncodeFixed32(b, v);
  dst->append((const char*)b, 4);
}
inline void PutFixed64(std::string* dst, uint64_t v) {
  uint8_t b[8];
  EncodeFixed64(b, v);
  dst->append((const char*)b, 8);
}
inline void PutDouble(std::string* dst, double d) {
  uint8_t b[8];
  EncodeDouble(b, d);
  dst->append((const char*)b, 8);
}

// A bounded reader: every Get fails (returns false) instead of reading past
// the end.
class Reader {
 public:
  // The reader keeps only a pointer into data, which must stay alive while the reader is used.
  Reader(const void* data, size_t size) : p_((const uint8_t*)data), left_(size) {}
  bool Get8(uint8_t* v) { return Take(1, [&](const uint8_t* s) { *v = s[0]; }); }
  bool Get16(uint16_t* v) { return Take(2, [&](const uint8_t* s) { *v = DecodeFixed16(s); }); }
  bool Get32(uint32_t* v) { return Take(4, [&](const uint8_t* s) { *v = DecodeFixed32(s); }); }
  bool Get64(uint64_t* v) { return Take(8, [&](const uint8_t* s) { *v = DecodeFixed64(s); }); }
  bool GetDouble(double* v) { return Take(8, [&](const uint8_t* s) { *v = DecodeDouble(s); }); }
  // A length taken from the input is checked against what is left before any byte is copied.
  bool GetBytes(size_t n, std::string* out) {
    return Take(n, [&](const uint8_t* s) { out->assign((const char*)s, n); });
  }
  bool Skip(size_t n) { return Take(n, [](const uint8_t*) {}); }
  size_t left() const { return left_; }
  // Points at the next unread byte, for callers that parse the rest themselves.
  const uint8_t* data() const { return p_; }

 private:
  template <typename F>
  bool Take(size_t n, F f) {
    if (n > left_) return false;
    f(p_);
    p_ += n;
    left_ -= n;
    return true;
  }
  const uint8_t* p_;
  size_t left_;
};

}  // namespace xrq

#endif
