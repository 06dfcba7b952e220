// The digest rule itself: fixed vectors computed by an independent
// PBKDF2-HMAC-SHA256 implementation, so a change of algorithm, iteration
// count, length or text form is caught.
#include "platform/directory/password_digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace xrq {
namespace {

// One fixed vector: the password and salt bytes as given, and the expected digest text.
struct DigestCase {
  const char* name;
  std::string password;
  std::string salt;
  const char* text;
};

TEST(PasswordDigestTest, MatchesIndependentVectors) {
  const DigestCase cases[] = {
      {"plain", "secret", "0123456789abcdef", "(A65C192E8B4400430EEF4EF24E88FF03)"},
      {"empty password", "", "0123456789abcdef", "(5CCDB9DBAE8EEA8CE0764E51C78AFFD4)"},
      {"case matters", "Secret", "0123456789abcdef", "(ED4338F1E0737CC2764AAC5068B7CD59)"},
      {"salt matters", "secret", "fedcba9876543210", "(566EA7FC674BA5A3757EDEB4BF75EF9D)"},
  };
  for (const DigestCase& c : cases) {
    // The buffer is prefilled with 0xAA so the test can see DerivePasswordDigest write byte 0 as
    // zero. The text form then shows 32 hex digits for the other 16 bytes.
    BYTE digest[17];
    std::memset(digest, 0xAA, sizeof digest);
    // The password is passed as a pointer and a length, so an empty password is valid input.
    ASSERT_TRUE(DerivePasswordDigest(c.password.data(), c.password.size(), c.salt, digest)) << c.name;
    EXPECT_EQ(digest[0], 0) << c.name;
    std::string text = PasswordDigestText(digest);
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(text.size(), kPasswordDigestTextLength) << c.name;
  }
}

TEST(PasswordDigestTest, SaltsAreFreshAndFullLength) {
  std::set<std::string> seen;
  // Each of eight salts must have the full length and differ from every earlier one.
  for (int i = 0; i < 8; i++) {
    std::string salt = NewPasswordSalt();
    EXPECT_EQ(salt.size(), kPasswordSaltSize);
    EXPECT_TRUE(seen.insert(salt).second) << "salt repeated";
  }
}

TEST(PasswordDigestTest, WipeLeavesNothing) {
  std::string secret = "hunter2";
  const char* p = secret.data();
  // p keeps the old buffer address so the test can check that all seven characters were zeroed,
  // not just that the string became empty.
  WipeSecret(&secret);
  EXPECT_TRUE(secret.empty());
  for (int i = 0; i < 7; i++) EXPECT_EQ(p[i], '\0');
}

}  // namespace
}  // namespace xrq
