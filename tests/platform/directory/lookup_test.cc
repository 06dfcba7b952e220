// Name lookups, address books and groups on real directory files.
#include <gtest/gtest.h>

#include "directory_fixture.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"

namespace {

using Names = std::vector<std::string>;

// Three persons. Two share the common name Jane Doe under different units, and only the first Jane
// has an internet address.
class LookupTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    AddUser("Jane Doe/Sales/Acme", "jdoe", "jane@acme.example");
    AddUser("CN=Jane Doe/OU=Dev/O=Acme", "jdoe2");
    AddUser("Bob Smith/Acme", "bob");
  }
};

// Each key form must find the same person. Both lists are sorted because this test does not fix
// the order of several matches.
TEST_F(LookupTest, FindsAPersonUnderEveryKey) {
  const Names sales{"CN=Jane Doe/OU=Sales/O=Acme"};
  const Names bob{"CN=Bob Smith/O=Acme"};
  const Names both{"CN=Jane Doe/OU=Sales/O=Acme", "CN=Jane Doe/OU=Dev/O=Acme"};
  struct Case {
    const char* name;
    std::string key;
    Names expect;
  } cases[] = {
      {"short name", "bob", bob},
      {"short name, other case", "BOB", bob},
      {"common name", "Bob Smith", bob},
      {"abbreviated", "Bob Smith/Acme", bob},
      {"canonical", "CN=Bob Smith/O=Acme", bob},
      {"canonical, other case", "cn=bob smith/o=acme", bob},
      {"internet address", "jane@acme.example", sales},
      {"same common name twice", "Jane Doe", both},
      {"unknown", "Nobody Here", {}},
      {"empty", "", {}},
      {"part of a name", "Smith", {}},
  };
  // Short and canonical keys match regardless of case, while "Smith" alone finds nothing because
  // only whole keys match. "Jane Doe" hits both people with that common name.
  for (const Case& c : cases) {
    Names got = Lookup(c.key);
    std::sort(got.begin(), got.end());
    Names want = c.expect;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST_F(LookupTest, ParenthesisedNameSpaceAndItems) {
  // "($Users)" is treated as the same name space as "$Users".
  EXPECT_EQ(Lookup("bob", "($Users)"), Names{"CN=Bob Smith/O=Acme"});

  const char* spaces[] = {"$Users"};
  const char* names[] = {"jdoe", "nobody", "bob"};
  const char* items[] = {"FullName", "HTTPPassword", "ShortName", "NoSuchItem"};
  HANDLE h = NULLHANDLE;
  // Three names and four items in one call give one record per name, in the order asked.
  ASSERT_EQ(0, NAMELookup(nullptr, 0, 1, spaces, 3, names, 4, items, &h));
  void* lookup = OSLockObject(h);
  WORD n = 0;
  void* rec = NAMELocateNextName(lookup, nullptr, &n);
  ASSERT_EQ(n, 1);
  void* m = NAMELocateNextMatch(lookup, rec, nullptr);
  char buf[256];
  // Item 0, value 1: FullName holds the abbreviated name as its second value, after the canonical
  // one.
  ASSERT_EQ(0, NAMEGetTextItem(m, 0, 1, buf, sizeof buf));
  EXPECT_STREQ(buf, "Jane Doe/Sales/Acme") << "abbreviated name second";
  ASSERT_EQ(0, NAMEGetTextItem(m, 1, 0, buf, sizeof buf));
  // HTTPPassword holds the digest text, which is a '(' followed by 32 hex digits and a ')' as in
  // the digest vectors, 34 characters in all.
  EXPECT_EQ(strlen(buf), 34u);
  EXPECT_EQ(buf[0], '(');
  ASSERT_EQ(0, NAMEGetTextItem(m, 2, 0, buf, sizeof buf));
  EXPECT_STREQ(buf, "jdoe");
  // An item the person lacks reads as an empty string with a success status.
  ASSERT_EQ(0, NAMEGetTextItem(m, 3, 0, buf, sizeof buf));
  EXPECT_STREQ(buf, "");
  rec = NAMELocateNextName(lookup, rec, &n);
  // "nobody" still has its own record, with no matches.
  EXPECT_EQ(n, 0) << "nobody";
  rec = NAMELocateNextName(lookup, rec, &n);
  EXPECT_EQ(n, 1) << "bob";
  EXPECT_EQ(NAMELocateNextName(lookup, rec, &n), nullptr);
  OSMemFree(h);

  // A server name other than this server's is refused.
  EXPECT_NE(0, NAMELookup("CN=elsewhere/O=Other", 0, 1, spaces, 1, names, 1, items, &h)) << "remote server";
}

TEST_F(LookupTest, PersonWithoutPasswordReadsBlank) {
  DBHANDLE db;
  ASSERT_EQ(0, NSFDbOpen("names.nsf", &db));
  NOTEHANDLE note;
  ASSERT_EQ(0, NSFNoteCreate(db, &note));
  // The person is written directly, with no HTTPPassword item at all.
  NSFItemSetText(note, "Form", "Person", MAXWORD);
  NSFItemSetText(note, "FullName", "CN=No Password/O=Acme", MAXWORD);
  NSFItemSetText(note, "ShortName", "nopw", MAXWORD);
  ASSERT_EQ(0, NSFNoteUpdate(note, 0));
  NSFNoteClose(note);
  NSFDbClose(db);

  bool matches = true;
  // The status is success and matches is set to false. A missing password counts as a mismatch
  // even for an empty typed password.
  EXPECT_EQ(0, xrq::CheckPersonPassword("nopw", "", &matches));
  EXPECT_FALSE(matches) << "a blank stored password never matches";
  EXPECT_EQ(0, xrq::CheckPersonPassword("nopw", "anything", &matches));
  EXPECT_FALSE(matches);
}

TEST_F(LookupTest, AddPersonRefusesDuplicatesAndBlanks) {
  // The duplicate check ignores case and abbreviation, so "bob smith/acme" collides with Bob. An
  // empty password and an empty name are both invalid.
  EXPECT_EQ(ERR_EXISTS, xrq::AddPerson({"bob smith/acme", "", ""}, "x", nullptr));
  EXPECT_EQ(ERR_INVALID_ARG, xrq::AddPerson({"Carol/Acme", "", ""}, "", nullptr));
  EXPECT_EQ(ERR_INVALID_ARG, xrq::AddPerson({"", "", ""}, "x", nullptr));
  std::vector<xrq::PersonInfo> all;
  // None of the refused calls added a person; only the three from SetUp remain.
  ASSERT_EQ(0, xrq::ListPersons(&all));
  EXPECT_EQ(all.size(), 3u);
}

TEST_F(LookupTest, GroupsKeepMemberOrder) {
  bool created = false;
  // Hierarchical members are stored in canonical form, while a flat name like "Admins" is kept as
  // given.
  ASSERT_EQ(0, xrq::AddGroup("Uploaders", {"Jane Doe/Sales/Acme", "CN=Bob Smith/O=Acme", "Admins"}, &created));
  EXPECT_TRUE(created);
  // A name differing only in case reaches the existing group, so created is false. Carol is
  // appended at the end, and Bob, already listed, is not added again.
  ASSERT_EQ(0, xrq::AddGroup("uploaders", {"Carol/Acme", "Bob Smith/Acme"}, &created));
  EXPECT_FALSE(created) << "same group, other case";
  Names members;
  // GroupMembers also matches the group name regardless of case.
  ASSERT_EQ(0, xrq::GroupMembers("UPLOADERS", &members));
  EXPECT_EQ(members, (Names{"CN=Jane Doe/OU=Sales/O=Acme", "CN=Bob Smith/O=Acme", "Admins", "CN=Carol/O=Acme"}));
  EXPECT_EQ(ERR_NOT_FOUND, xrq::GroupMembers("Nobody", &members));
}

TEST_F(LookupTest, GroupListedTwiceIsAmbiguous) {
  DBHANDLE db;
  ASSERT_EQ(0, NSFDbOpen("names.nsf", &db));
  // Two group notes with the same ListName are written directly, so that AddGroup's own checks are
  // not involved.
  for (int i = 0; i < 2; i++) {
    NOTEHANDLE note;
    ASSERT_EQ(0, NSFNoteCreate(db, &note));
    NSFItemSetText(note, "Form", "Group", MAXWORD);
    NSFItemSetText(note, "ListName", "Twice", MAXWORD);
    ASSERT_EQ(0, NSFNoteUpdate(note, 0));
    NSFNoteClose(note);
  }
  NSFDbClose(db);
  Names members;
  // Both reading and adding refuse to choose between the two groups. AddGroup also accepts a null
  // created pointer.
  EXPECT_EQ(ERR_TOO_MANY, xrq::GroupMembers("Twice", &members));
  EXPECT_EQ(ERR_TOO_MANY, xrq::AddGroup("Twice", {"x"}, nullptr));
}

TEST_F(LookupTest, ServerName) {
  char buf[MAXUSERNAME];
  // The name comes from ServerName in the fixture's notes.ini.
  ASSERT_EQ(0, SECKFMGetUserName(buf));
  EXPECT_STREQ(buf, "CN=xrq/O=Local");
}

// Two directories: lookups search both in NAMES order, groups and new
// persons live in the first.
class TwoDirectoriesTest : public DirectoryTest {
 protected:
  // The NAMES setting lists the books in search order. It gives "names" without an extension, and
  // a path inside a subdirectory.
  std::string ExtraIni() override { return "NAMES=names, sub/second.nsf\n"; }
  std::vector<std::string> Books() override { return {"names.nsf", "sub/second.nsf"}; }
};

TEST_F(TwoDirectoriesTest, SearchesEveryDirectoryInOrder) {
  WORD count = 0, length = 0;
  HANDLE h = NULLHANDLE;
  // NAME_GET_AB_LOCAL returns every book as consecutive NUL-terminated strings, and count is the
  // number of books. "names" is reported as "names.nsf".
  ASSERT_EQ(0, NAMEGetAddressBooks(nullptr, NAME_GET_AB_LOCAL, &count, &length, &h));
  ASSERT_EQ(count, 2);
  const char* p = (const char*)OSLockObject(h);
  EXPECT_STREQ(p, "names.nsf");
  EXPECT_STREQ(p + strlen(p) + 1, "sub/second.nsf");
  OSMemFree(h);
  // NAME_GET_AB_FIRSTONLY limits the result to the first book.
  ASSERT_EQ(0, NAMEGetAddressBooks(nullptr, NAME_GET_AB_FIRSTONLY, &count, &length, &h));
  EXPECT_EQ(count, 1);
  OSMemFree(h);

  // AddUser writes to the first book.
  AddUser("Ann/Acme", "ann");
  // A person and a group written straight into the second directory.
  DBHANDLE db;
  ASSERT_EQ(0, NSFDbOpen("sub/second.nsf", &db));
  // Both notes carry FullName, ShortName and ListName. The lookup below finds only one person from
  // this book, so the Group note is not taken as a person.
  for (const char* form : {"Person", "Group"}) {
    NOTEHANDLE note;
    ASSERT_EQ(0, NSFNoteCreate(db, &note));
    NSFItemSetText(note, "Form", form, MAXWORD);
    NSFItemSetText(note, "FullName", "CN=Ann/OU=Far/O=Acme", MAXWORD);
    NSFItemSetText(note, "ShortName", "ann", MAXWORD);
    NSFItemSetText(note, "ListName", "FarGroup", MAXWORD);
    ASSERT_EQ(0, NSFNoteUpdate(note, 0));
    NSFNoteClose(note);
  }
  NSFDbClose(db);

  // Matches follow the NAMES order, so the first book's Ann comes before the second book's.
  EXPECT_EQ(Lookup("ann"), (Names{"CN=Ann/O=Acme", "CN=Ann/OU=Far/O=Acme"}));
  Names members;
  EXPECT_EQ(ERR_NOT_FOUND, xrq::GroupMembers("FarGroup", &members)) << "groups come from the first directory only";
}

TEST_F(TwoDirectoriesTest, MissingDirectoryFailsTheLookup) {
  // Deleting a book that NAMES still lists makes the lookup fail rather than search only the
  // remaining book.
  std::filesystem::remove(dir_ + "/sub/second.nsf");
  const char* spaces[] = {"$Users"};
  const char* names[] = {"ann"};
  const char* items[] = {"FullName"};
  HANDLE h = NULLHANDLE;
  // ERR() strips flag bits so that only the error code is compared. On failure no handle is
  // returned.
  EXPECT_EQ(ERR_NOEXIST, ERR(NAMELookup(nullptr, 0, 1, spaces, 1, names, 1, items, &h)));
  EXPECT_EQ(h, NULLHANDLE);
}

}  // namespace
