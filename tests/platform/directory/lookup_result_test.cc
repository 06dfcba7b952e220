// Walking the lookup result block the way the login code does.
#include "platform/directory/lookup_result.h"

#include <gtest/gtest.h>

#include "notesapi/names.h"
#include "notesapi/status.h"

namespace xrq {
namespace {

// Builds an item marked present. A default LookupItem instead stands for an item the match lacks.
LookupItem Item(std::vector<std::string> values) {
  LookupItem i;
  i.present = true;
  i.values = std::move(values);
  return i;
}

class LookupResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three records. "jane" has two matches, and the second match lacks its second item. "nobody"
    // has no matches. "bob" has one match whose second item is a single empty value.
    LookupRecord jane{"jane", {}};
    jane.matches.push_back({{Item({"CN=Jane Doe/O=Acme", "Jane Doe/Acme"}), Item({"(ABC)"})}});
    jane.matches.push_back({{Item({"CN=Jane Doe/OU=Dev/O=Acme"}), LookupItem{}}});
    LookupRecord nobody{"nobody", {}};
    LookupRecord bob{"bob", {}};
    bob.matches.push_back({{Item({"CN=Bob/O=Acme"}), Item({""})}});
    // The encoded block lives in block_ for the whole test, and base_ points into it.
    block_ = EncodeLookupResult({jane, nobody, bob});
    base_ = block_.data();
  }
  std::string block_;
  void* base_;
};

TEST_F(LookupResultTest, WalksNamesAndMatchesInOrder) {
  // n starts at a sentinel so the test can see it overwritten with the match count.
  WORD n = 99;
  void* name = NAMELocateNextName(base_, nullptr, &n);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(n, 2);
  void* m1 = NAMELocateNextMatch(base_, name, nullptr);
  void* m2 = NAMELocateNextMatch(base_, name, m1);
  ASSERT_NE(m1, nullptr);
  ASSERT_NE(m2, nullptr);
  // After the last match the walk returns null.
  EXPECT_EQ(NAMELocateNextMatch(base_, name, m2), nullptr);
  char buf[64];
  ASSERT_EQ(NAMEGetTextItem(m2, 0, 0, buf, sizeof buf), NOERROR);
  EXPECT_STREQ(buf, "CN=Jane Doe/OU=Dev/O=Acme");

  name = NAMELocateNextName(base_, name, &n);
  ASSERT_NE(name, nullptr);
  // A record with no matches is still returned by the name walk, with a count of 0. A zero count
  // therefore does not mean the walk has ended.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(NAMELocateNextMatch(base_, name, nullptr), nullptr);

  name = NAMELocateNextName(base_, name, &n);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(n, 1);
  // Past the last record the walk returns null and also resets the count to 0.
  EXPECT_EQ(NAMELocateNextName(base_, name, &n), nullptr);
  EXPECT_EQ(n, 0);
}

TEST_F(LookupResultTest, ReadsItemValues) {
  WORD n;
  void* name = NAMELocateNextName(base_, nullptr, &n);
  void* m1 = NAMELocateNextMatch(base_, name, nullptr);
  void* m2 = NAMELocateNextMatch(base_, name, m1);
  struct Case {
    const char* name;
    void* match;
    WORD item, value, bufSize;
    STATUS status;
    const char* text;
  } cases[] = {
      {"first value", m1, 0, 0, 64, NOERROR, "CN=Jane Doe/O=Acme"},
      {"second value", m1, 0, 1, 64, NOERROR, "Jane Doe/Acme"},
      {"second item", m1, 1, 0, 64, NOERROR, "(ABC)"},
      {"cut to buffer", m1, 0, 0, 6, NOERROR, "CN=Ja"},
      {"value past the end", m1, 0, 2, 64, ERR_NO_ENTRY, ""},
      {"item past the end", m1, 2, 0, 64, ERR_ITEM_NOT_FOUND, ""},
      {"missing item reads empty", m2, 1, 0, 64, NOERROR, ""},
      {"missing item has one value", m2, 1, 1, 64, ERR_NO_ENTRY, ""},
  };
  // Each case passes match, item index, value index and buffer size. A 6-byte buffer keeps 5
  // characters plus the NUL and still reports NOERROR. An absent item reads as one empty value.
  for (const Case& c : cases) {
    // The buffer starts as "junk", so every case shows that an empty string is written even when
    // the call fails.
    char buf[64] = "junk";
    EXPECT_EQ(NAMEGetTextItem(c.match, c.item, c.value, buf, c.bufSize), c.status) << c.name;
    EXPECT_STREQ(buf, c.text) << c.name;
  }
}

TEST_F(LookupResultTest, RefusesForeignPointers) {
  char junk[32] = "not a lookup block";
  WORD n = 7;
  // A buffer that is not an encoded lookup result is rejected, and the count is zeroed.
  EXPECT_EQ(NAMELocateNextName(junk, nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(NAMELocateNextName(nullptr, nullptr, &n), nullptr);
  void* name = NAMELocateNextName(base_, nullptr, &n);
  // A "previous" pointer outside the block ends the walk instead of
  // wandering off.
  EXPECT_EQ(NAMELocateNextName(base_, junk, &n), nullptr);
  EXPECT_EQ(NAMELocateNextMatch(base_, junk, nullptr), nullptr);
  EXPECT_EQ(NAMELocateNextMatch(base_, name, junk), nullptr);
  char buf[8];
  // For a null match only a non-success status is required; the exact code is not pinned.
  EXPECT_NE(NAMEGetTextItem(nullptr, 0, 0, buf, sizeof buf), NOERROR);
}

TEST(LookupResultEmptyTest, NoRecords) {
  // Encoding an empty record list yields a block with no first record.
  std::string block = EncodeLookupResult({});
  WORD n = 5;
  EXPECT_EQ(NAMELocateNextName(block.data(), nullptr, &n), nullptr);
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace xrq
