// The digest as the login sees it: with the salt of names.nsf.
#include <gtest/gtest.h>

#include <filesystem>

#include "directory_fixture.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/directory/directory_settings.h"

namespace {

// Hashes with the salt kept in this directory's names.nsf. MAXWORD as the length means the
// password runs up to its NUL.
std::string Digest(const char* password) {
  char buf[PASSWORD_DIGEST_TEXT_SIZE];
  EXPECT_EQ(0, SECHashPasswordText(password, MAXWORD, buf, sizeof buf));
  return buf;
}

TEST_F(DirectoryTest, DigestFollowsPasswordAndSalt) {
  std::string stored = Digest("Tr0ub4dor&3");
  // Equal digests for the same password show that the salt does not change between calls.
  EXPECT_EQ(stored, Digest("Tr0ub4dor&3")) << "same password, same digest";
  EXPECT_NE(stored, Digest("tr0ub4dor&3")) << "case of the password";
  EXPECT_NE(stored, Digest("Tr0ub4dor&")) << "shorter password";

  BYTE raw[PASSWORD_DIGEST_SIZE];
  // The raw form takes an explicit length, 11 here, and byte 0 comes out zero, as in
  // DerivePasswordDigest.
  ASSERT_EQ(0, SECHashPassword("Tr0ub4dor&3", 11, raw));
  EXPECT_EQ(raw[0], 0);

  char small[PASSWORD_DIGEST_TEXT_SIZE - 1];
  // A buffer one byte short of PASSWORD_DIGEST_TEXT_SIZE is refused.
  EXPECT_EQ(ERR_BUFFER_TOO_SMALL, SECHashPasswordText("x", MAXWORD, small, sizeof small));
}

TEST_F(DirectoryTest, InitKeepsTheSaltSoStoredDigestsStayValid) {
  AddUser("Kim/Acme", "kim", "", "s3cret");
  std::string salt;
  ASSERT_EQ(0, xrq::ReadServerPasswordSalt(&salt));
  std::vector<std::string> done;
  // Running InitDirectory again on an existing book must report no changes and keep the salt. A
  // new salt would make kim's stored digest stop matching.
  ASSERT_EQ(0, xrq::InitDirectory("names.nsf", &done));
  EXPECT_TRUE(done.empty()) << "second init changed " << done.front();
  std::string again;
  ASSERT_EQ(0, xrq::ReadServerPasswordSalt(&again));
  EXPECT_EQ(salt, again);
  bool ok = false;
  ASSERT_EQ(0, xrq::CheckPersonPassword("kim", "s3cret", &ok));
  EXPECT_TRUE(ok);
}

TEST_F(DirectoryTest, PasswordChecksAreExact) {
  AddUser("Kim/Acme", "kim", "", "s3cret");
  struct Case {
    const char* name;
    const char* typed;
    bool ok;
  } cases[] = {
      {"right", "s3cret", true},
      {"wrong", "secret", false},
      {"other case", "S3CRET", false},
      {"trailing blank", "s3cret ", false},
      {"empty", "", false},
  };
  // The typed text is compared exactly: case matters and a trailing blank is not trimmed.
  for (const Case& c : cases) {
    // ok starts at the opposite of the expected result, so a call that leaves it untouched fails
    // the check.
    bool ok = !c.ok;
    ASSERT_EQ(0, xrq::CheckPersonPassword("kim", c.typed, &ok)) << c.name;
    EXPECT_EQ(ok, c.ok) << c.name;
  }
  // SetPersonPassword takes the full name, and afterwards the old password no longer matches.
  ASSERT_EQ(0, xrq::SetPersonPassword("Kim/Acme", "n3w"));
  bool ok = true;
  ASSERT_EQ(0, xrq::CheckPersonPassword("kim", "s3cret", &ok));
  EXPECT_FALSE(ok) << "old password after a change";
  ASSERT_EQ(0, xrq::CheckPersonPassword("kim", "n3w", &ok));
  EXPECT_TRUE(ok);
  // An unknown person is reported as ERR_NOT_FOUND rather than ignored.
  EXPECT_EQ(ERR_NOT_FOUND, xrq::SetPersonPassword("nobody", "x"));
}

TEST_F(DirectoryTest, LowerCaseCopyOfTheDigestNeverMatches) {
  AddUser("Kim/Acme", "kim", "", "s3cret");
  std::string lower = Digest("s3cret");
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : lower) c = (char)tolower((unsigned char)c);
  // Guards that lower-casing changed the text; an unchanged text would make the test prove
  // nothing.
  ASSERT_NE(lower, Digest("s3cret"));
  // Store the lower-case text directly, as a foreign tool might have.
  std::vector<xrq::PersonInfo> all;
  // With only kim added, entry 0 is kim's note.
  ASSERT_EQ(0, xrq::ListPersons(&all));
  DBHANDLE db;
  NOTEHANDLE note;
  ASSERT_EQ(0, NSFDbOpen("names.nsf", &db));
  ASSERT_EQ(0, NSFNoteOpen(db, all.at(0).noteId, 0, &note));
  ASSERT_EQ(0, NSFItemSetText(note, "HTTPPassword", lower.c_str(), MAXWORD));
  ASSERT_EQ(0, NSFNoteUpdate(note, 0));
  NSFNoteClose(note);
  NSFDbClose(db);
  bool ok = true;
  ASSERT_EQ(0, xrq::CheckPersonPassword("kim", "s3cret", &ok));
  // The digest text is compared with case, so a lower-cased copy of the right digest is rejected.
  EXPECT_FALSE(ok);
}

TEST_F(DirectoryTest, NoSaltNoDigest) {
  // Without names.nsf there is no salt, so hashing fails. raw is never initialised here, so the
  // all-zero check shows that the call zeroes its output on failure.
  std::filesystem::remove(dir_ + "/names.nsf");
  BYTE raw[PASSWORD_DIGEST_SIZE];
  EXPECT_NE(0, SECHashPassword("x", 1, raw));
  for (BYTE b : raw) EXPECT_EQ(b, 0);
}

}  // namespace
