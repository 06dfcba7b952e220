// The internet password digest: a salted, deliberately slow key derivation
// (PBKDF2-HMAC-SHA256) cut to 16 bytes, and its stored text form.
#ifndef XRQ_PLATFORM_DIRECTORY_PASSWORD_DIGEST_H
#define XRQ_PLATFORM_DIRECTORY_PASSWORD_DIGEST_H

#include <string>

#include "notesapi/global.h"

namespace xrq {

constexpr int kPasswordIterations = 100000;
constexpr size_t kPasswordSaltSize = 16;
constexpr size_t kPasswordDigestBytes = 16;
// "(" + 32 hex digits + ")".
constexpr size_t kPasswordDigestTextLength = 2 + 2 * kPasswordDigestBytes;

// Fills out[0..16]: out[0] is 0, out[1..16] the digest. False only when the
// crypto library fails.
bool DerivePasswordDigest(const char* password, size_t length, const std::string& salt, BYTE* out);

// "(" + the 16 digest bytes as upper-case hex + ")".
std::string PasswordDigestText(const BYTE* digest17);

// A fresh random salt from the crypto library's generator; empty on failure.
std::string NewPasswordSalt();

// Overwrites a secret held in memory so that it does not linger after use.
void WipeSecret(std::string* secret);

}  // namespace xrq

#endif
