// SECHashPassword and SECHashPasswordText: the digest with the server's salt.
#include <cstring>
#include <string>

#include "notesapi/names.h"
#include "notesapi/status.h"
#include "platform/directory/directory_settings.h"
#include "platform/directory/password_digest.h"
#include "util/fwtext.h"

using namespace xrq;

STATUS SECHashPassword(const char* password, WORD length, BYTE* digest) {
  if (digest == nullptr) return ERR_INVALID_ARG;
  std::memset(digest, 0, PASSWORD_DIGEST_SIZE);
  if (password == nullptr) return ERR_INVALID_ARG;
  try {
    size_t n = length == MAXWORD ? std::strlen(password) : length;
    std::string salt;
    // Never hash without the salt: an unsalted digest would be stored (or
    // accepted) under a different rule than every other.
    STATUS s = ReadServerPasswordSalt(&salt);
    if (s != NOERROR) return s;
    if (!DerivePasswordDigest(password, n, salt, digest)) {
      std::memset(digest, 0, PASSWORD_DIGEST_SIZE);
      return ERR_INTERNAL;
    }
    return NOERROR;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  } catch (...) {
    return ERR_INTERNAL;
  }
}

STATUS SECHashPasswordText(const char* password, WORD length, char* buf, WORD bufSize) {
  if (buf == nullptr || bufSize == 0) return ERR_INVALID_ARG;
  buf[0] = '\0';
  if (bufSize < PASSWORD_DIGEST_TEXT_SIZE) return ERR_BUFFER_TOO_SMALL;
  BYTE digest[PASSWORD_DIGEST_SIZE];
  STATUS s = SECHashPassword(password, length, digest);
  if (s != NOERROR) return s;
  try {
    fw_copy(buf, bufSize, PasswordDigestText(digest).c_str());
  } catch (...) {
    return ERR_MEMORY;
  }
  return NOERROR;
}
