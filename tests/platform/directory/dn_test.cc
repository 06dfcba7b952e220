// Distinguished names through the C interface, as the add-in and the
// directory call them.
#include <gtest/gtest.h>

#include "notesapi/names.h"
#include "notesapi/status.h"

namespace {

struct DnCase {
  const char* name;
  const char* input;
  const char* canonical;
  const char* abbreviated;
};

TEST(DnTest, CanonicalizeAndAbbreviate) {
  const DnCase cases[] = {
      {"three parts", "Jane Doe/Sales/Acme", "CN=Jane Doe/OU=Sales/O=Acme", "Jane Doe/Sales/Acme"},
      {"two parts", "Bob/Acme", "CN=Bob/O=Acme", "Bob/Acme"},
      {"two units", "Ann/Dev/East/Acme", "CN=Ann/OU=Dev/OU=East/O=Acme", "Ann/Dev/East/Acme"},
      {"country", "Ann/Acme/US", "CN=Ann/O=Acme/C=US", "Ann/Acme/US"},
      {"already canonical", "CN=Jane Doe/OU=Sales/O=Acme", "CN=Jane Doe/OU=Sales/O=Acme", "Jane Doe/Sales/Acme"},
      {"lower-case keys", "cn=Jane/o=Acme", "cn=Jane/o=Acme", "Jane/Acme"},
      {"flat name", "LocalDomainServers", "LocalDomainServers", "LocalDomainServers"},
      {"flat name with blank", "Jane Doe", "Jane Doe", "Jane Doe"},
      {"internet address", "jane@acme.example", "jane@acme.example", "jane@acme.example"},
      {"blanks around parts", "Jane Doe / Sales / Acme", "CN=Jane Doe/OU=Sales/O=Acme", "Jane Doe/Sales/Acme"},
  };
  for (const DnCase& c : cases) {
    char buf[MAXUSERNAME];
    WORD len = 0;
    ASSERT_EQ(0, DNCanonicalize(0, nullptr, c.input, buf, sizeof buf, &len)) << c.name;
    EXPECT_STREQ(buf, c.canonical) << c.name;
    EXPECT_EQ(len, strlen(c.canonical)) << c.name;
    ASSERT_EQ(0, DNAbbreviate(0, nullptr, c.input, buf, sizeof buf, &len)) << c.name;
    EXPECT_STREQ(buf, c.abbreviated) << c.name;
  }
}

TEST(DnTest, ShortBufferIsCutAndReported) {
  char buf[8];
  WORD len = 0;
  EXPECT_NE(0, DNCanonicalize(0, nullptr, "Jane Doe/Sales/Acme", buf, sizeof buf, &len));
  EXPECT_EQ(strlen(buf), 7u);
}

}  // namespace
