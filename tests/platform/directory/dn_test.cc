// Distinguished names: canonical and abbreviated forms.
#include <gtest/gtest.h>

#include <cstring>

#include "notesapi/names.h"
#include "notesapi/status.h"

namespace {

TEST(DistinguishedNames, CanonicaliseAndAbbreviate) {
  struct Case {
    const char* name;
    const char* canonical;
    const char* abbreviated;
  } cases[] = {
      {"Jane Doe/Sales/Acme", "CN=Jane Doe/OU=Sales/O=Acme", "Jane Doe/Sales/Acme"},
      {"CN=Jane Doe/OU=Sales/O=Acme", "CN=Jane Doe/OU=Sales/O=Acme", "Jane Doe/Sales/Acme"},
      {"Jane Doe/East/Sales/Acme", "CN=Jane Doe/OU=East/OU=Sales/O=Acme", "Jane Doe/East/Sales/Acme"},
      {"Ann Poe/Acme/US", "CN=Ann Poe/O=Acme/C=US", "Ann Poe/Acme/US"},
      {"xrq/Local", "CN=xrq/O=Local", "xrq/Local"},
      {"Jane / Acme", "CN=Jane/O=Acme", "Jane / Acme"},
      {"LocalDomainServers", "LocalDomainServers", "LocalDomainServers"},
      {"cn=lower/o=case", "cn=lower/o=case", "lower/case"},
  };
  // Inputs that are already canonical, or flat names without a slash, must pass through. A
  // two-letter last part becomes C=, as in "Ann Poe/Acme/US". Lower-case keys keep their case when
  // canonicalised but are still stripped when abbreviated.
  for (const Case& c : cases) {
    char buf[256];
    WORD len = 0;
    ASSERT_EQ(NOERROR, DNCanonicalize(0, nullptr, c.name, buf, sizeof buf, &len)) << c.name;
    EXPECT_STREQ(c.canonical, buf) << c.name;
    // len is the length without the terminating NUL.
    EXPECT_EQ(strlen(c.canonical), len) << c.name;
    ASSERT_EQ(NOERROR, DNAbbreviate(0, nullptr, c.name, buf, sizeof buf, &len)) << c.name;
    EXPECT_STREQ(c.abbreviated, buf) << c.name;
  }
  char small[8];
  // With an 8-byte buffer the call fails yet still writes the first 7 characters plus a NUL, which
  // is exactly "CN=Jane". The length pointer may be null.
  EXPECT_EQ(ERR_BUFFER_TOO_SMALL, DNCanonicalize(0, nullptr, "Jane Doe/Acme", small, sizeof small, nullptr));
  EXPECT_STREQ("CN=Jane", small);
}

}  // namespace
