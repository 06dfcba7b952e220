/*
 * Implements the password digest on OpenSSL. DerivePasswordDigest runs PBKDF2-HMAC-SHA256 over the
 * password and salt into bytes 1 to 16 of a 17-byte buffer, and PasswordDigestText renders those
 * bytes as text. NewPasswordSalt draws the salt from RAND_bytes, and WipeSecret clears a string's
 * bytes with OPENSSL_cleanse before emptying it.
 */
#include "platform/directory/password_digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace xrq {

bool DerivePasswordDigest(const char* password, size_t length, const std::string& salt, BYTE* out) {
  // Byte 0 is always zero, and the derived key starts at out + 1.
  out[0] = 0;
  // OpenSSL takes int lengths, so larger inputs are refused rather than cast.
  if (length > (size_t)INT32_MAX || salt.size() > (size_t)INT32_MAX) return false;
  // An empty password still derives a digest; callers decide whether blank
  // passwords are allowed.
  static const char kEmpty[] = "";
  int ok = PKCS5_PBKDF2_HMAC(password != nullptr ? password : kEmpty, (int)length,
                             (const unsigned char*)salt.data(), (int)salt.size(), kPasswordIterations,
                             EVP_sha256(), (int)kPasswordDigestBytes, out + 1);
  return ok == 1;
}

std::string PasswordDigestText(const BYTE* digest17) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "(";
  // Starts at index 1, past the zero lead byte: 16 bytes give 32 digits inside the parentheses.
  for (size_t i = 1; i <= kPasswordDigestBytes; i++) {
    text += kHex[digest17[i] >> 4];
    text += kHex[digest17[i] & 0x0F];
  }
  text += ')';
  return text;
}

std::string NewPasswordSalt() {
  unsigned char bytes[kPasswordSaltSize];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
  return std::string((const char*)bytes, sizeof bytes);
}

void WipeSecret(std::string* secret) {
  if (secret == nullptr || secret->empty()) return;
  OPENSSL_cleanse(secret->data(), secret->size());
  secret->clear();
}

}  // namespace xrq
