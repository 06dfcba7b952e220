// ACLs: a new database's ACL, lookups by canonical or abbreviated name,
// roles, storing and copying.
#include <cstring>

#include "notesapi/names.h"
#include "notesapi/nsfdb.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "tests/platform/store/store_helpers.h"

namespace {

// Each test gets a fresh acl.nsf, opened in db_. TearDown closes it before the base class tears
// down the store.
class AclTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(NOERROR, NSFDbCreate("acl.nsf"));
    ASSERT_EQ(NOERROR, NSFDbOpen("acl.nsf", &db_));
  }
  void TearDown() override {
    NSFDbClose(db_);
    StoreTest::TearDown();
  }
  WORD Level(HANDLE acl, const char* name) {
    // The level starts at 99, which is not one of the levels these tests expect, so a lookup that
    // fails to set it shows up as a mismatch.
    WORD level = 99;
    EXPECT_EQ(NOERROR, ACLLookupAccess(acl, name, &level, nullptr, nullptr)) << name;
    return level;
  }
  DBHANDLE db_ = NULLHANDLE;
};

struct Entry {
  std::string name;
  WORD level;
  WORD flags;
};

// This is the callback for ACLEnumEntries. It records each entry's name, level and flags, and
// ignores the privileges.
STATUS CollectEntry(void* ctx, const char* name, WORD level, const ACL_PRIVILEGES*, WORD flags) {
  ((std::vector<Entry>*)ctx)->push_back({name, level, flags});
  return NOERROR;
}

std::vector<std::string> Names(HANDLE acl) {
  std::vector<Entry> entries;
  EXPECT_EQ(NOERROR, ACLEnumEntries(acl, CollectEntry, &entries));
  std::vector<std::string> names;
  // Each entry becomes "name:level" in enumeration order, so comparing against a vector also
  // checks the order of the entries.
  for (const Entry& e : entries) names.push_back(e.name + ":" + std::to_string(e.level));
  return names;
}

TEST_F(AclTest, NewDatabaseHasServerAsManagerAndDefaultNoAccess) {
  HANDLE acl;
  ASSERT_EQ(NOERROR, NSFDbReadACL(db_, &acl));
  EXPECT_EQ((std::vector<std::string>{"-Default-:0", std::string(kServer) + ":6"}), Names(acl));
  EXPECT_EQ(ACL_LEVEL_MANAGER, Level(acl, "xrq/Local"));
  EXPECT_EQ(ACL_LEVEL_NOACCESS, Level(acl, "Somebody Else/Local"));
  EXPECT_EQ(NOERROR, OSMemFree(acl));
  // Once the ACL handle is freed it is no longer valid. Freeing it again, or looking anything up
  // through it, returns ERR_INVALID_HANDLE.
  EXPECT_EQ(ERR_INVALID_HANDLE, OSMemFree(acl));
  EXPECT_EQ(ERR_INVALID_HANDLE, ACLLookupAccess(acl, "x", nullptr, nullptr, nullptr));
}

TEST_F(AclTest, LookupsCanonicaliseBothSides) {
  HANDLE acl;
  ASSERT_EQ(NOERROR, NSFDbReadACL(db_, &acl));
  // A null name updates -Default-. Setting it to Author gives the fallback level that unmatched
  // lookups are expected to get below.
  ASSERT_EQ(NOERROR, ACLUpdateEntry(acl, nullptr, ACL_UPDATE_LEVEL, nullptr, ACL_LEVEL_AUTHOR, nullptr, 0));
  ASSERT_EQ(NOERROR, ACLAddEntry(acl, "LocalDomainServers", ACL_LEVEL_MANAGER, nullptr, 0x0042));
  ASSERT_EQ(NOERROR, ACLAddEntry(acl, "Jane Doe/Sales/Acme", ACL_LEVEL_MANAGER, nullptr, ACL_FLAG_PERSON));
  ASSERT_EQ(NOERROR, ACLAddEntry(acl, "CN=John Roe/O=Acme", ACL_LEVEL_EDITOR, nullptr, ACL_FLAG_PERSON));
  ASSERT_EQ(NOERROR, ACLAddEntry(acl, "Ann Poe/Acme/US", ACL_LEVEL_DESIGNER, nullptr, ACL_FLAG_PERSON));
  // The ACL is stored, freed and read back, so the lookups below run against what was saved rather
  // than the in-memory copy.
  ASSERT_EQ(NOERROR, NSFDbStoreACL(db_, acl));
  OSMemFree(acl);
  ASSERT_EQ(NOERROR, NSFDbReadACL(db_, &acl));  // the stored ACL, read back

  struct Case {
    const char* lookup;
    WORD level;
  } cases[] = {
      {"CN=Jane Doe/OU=Sales/O=Acme", ACL_LEVEL_MANAGER},
      {"Jane Doe/Sales/Acme", ACL_LEVEL_MANAGER},
      {"cn=jane doe/ou=sales/o=acme", ACL_LEVEL_MANAGER},
      {"John Roe/Acme", ACL_LEVEL_EDITOR},
      {"CN=John Roe/O=Acme", ACL_LEVEL_EDITOR},
      {"CN=Ann Poe/O=Acme/C=US", ACL_LEVEL_DESIGNER},
      {"localdomainservers", ACL_LEVEL_MANAGER},
      {"Jane Doe/Acme", ACL_LEVEL_AUTHOR},
      {"Jane Doe", ACL_LEVEL_AUTHOR},
      {"", ACL_LEVEL_AUTHOR},
  };
  for (const Case& c : cases) EXPECT_EQ(c.level, Level(acl, c.lookup)) << c.lookup;

  // Duplicates are found after names are canonicalised and case is ignored. This covers the added
  // entries and -Default- alike.
  EXPECT_EQ(ERR_EXISTS, ACLAddEntry(acl, "CN=Jane Doe/OU=Sales/O=Acme", ACL_LEVEL_READER, nullptr, 0));
  EXPECT_EQ(ERR_EXISTS, ACLAddEntry(acl, "-default-", ACL_LEVEL_READER, nullptr, 0));
  // Level 7 is refused, because Manager (6) is the highest level.
  EXPECT_EQ(ERR_INVALID_ARG, ACLAddEntry(acl, "Too High", 7, nullptr, 0));
  WORD flags = 0;
  ASSERT_EQ(NOERROR, ACLLookupAccess(acl, "LocalDomainServers", nullptr, nullptr, &flags));
  // Entry flags come back exactly as they were stored.
  EXPECT_EQ(0x0042, flags);

  ASSERT_EQ(NOERROR, ACLDeleteEntry(acl, "CN=Jane Doe/OU=Sales/O=Acme"));
  EXPECT_EQ(ACL_LEVEL_AUTHOR, Level(acl, "Jane Doe/Sales/Acme")) << "deleted: falls back to -Default-";
  EXPECT_EQ(ERR_NO_ENTRY, ACLDeleteEntry(acl, "Jane Doe/Sales/Acme"));
  EXPECT_NE(NOERROR, ACLDeleteEntry(acl, "-Default-"));
  EXPECT_EQ(ERR_NO_ENTRY, ACLUpdateEntry(acl, "Nobody", ACL_UPDATE_LEVEL, nullptr, 1, nullptr, 0));
  // Renaming with ACL_UPDATE_NAME keeps the entry's level. The new name is then found by its
  // canonical form.
  ASSERT_EQ(NOERROR, ACLUpdateEntry(acl, "John Roe/Acme", ACL_UPDATE_NAME, "Jim Roe/Acme", 0, nullptr, 0));
  EXPECT_EQ(ACL_LEVEL_EDITOR, Level(acl, "CN=Jim Roe/O=Acme"));
  OSMemFree(acl);
}

TEST_F(AclTest, RolesAndCopy) {
  HANDLE acl;
  ASSERT_EQ(NOERROR, NSFDbReadACL(db_, &acl));
  WORD idx = 99;
  // The first role takes index 0. The loop then takes indices 1 up to ACL_PRIVCOUNT-1, naming each
  // "[R<i>]", and the read-back of index 79 below relies on that naming. One more role gives
  // ERR_TOO_MANY.
  ASSERT_EQ(NOERROR, ACLAddPrivilege(acl, "[AllDocReaders]", &idx));
  EXPECT_EQ(0, idx);
  // Role names are matched regardless of case.
  EXPECT_EQ(ERR_EXISTS, ACLAddPrivilege(acl, "[alldocreaders]", &idx));
  for (int i = 1; i < ACL_PRIVCOUNT; i++) {
    ASSERT_EQ(NOERROR, ACLAddPrivilege(acl, ("[R" + std::to_string(i) + "]").c_str(), &idx)) << i;
  }
  EXPECT_EQ(ERR_TOO_MANY, ACLAddPrivilege(acl, "[OneTooMany]", &idx));

  ACL_PRIVILEGES roles = {};
  ACLSetPrivilege(&roles, 0);
  ACLSetPrivilege(&roles, 79);
  ASSERT_EQ(NOERROR,
            ACLUpdateEntry(acl, "", ACL_UPDATE_LEVEL | ACL_UPDATE_PRIVILEGES, nullptr, ACL_LEVEL_READER, &roles, 0));
  ASSERT_EQ(NOERROR, NSFDbStoreACL(db_, acl));
  OSMemFree(acl);

  ASSERT_EQ(NOERROR, NSFDbCreate("copy.nsf"));
  DBHANDLE copy;
  ASSERT_EQ(NOERROR, NSFDbOpen("copy.nsf", &copy));
  // Copying the ACL carries over both the role names and the entries' role bits. The read-back
  // below is taken from the copy, not from db_.
  ASSERT_EQ(NOERROR, NSFDbCopyACL(db_, copy));
  ASSERT_EQ(NOERROR, NSFDbReadACL(copy, &acl));
  char name[64];
  ASSERT_EQ(NOERROR, ACLGetPrivName(acl, 0, name, sizeof name));
  EXPECT_STREQ("[AllDocReaders]", name);
  ASSERT_EQ(NOERROR, ACLGetPrivName(acl, 79, name, sizeof name));
  EXPECT_STREQ("[R79]", name);
  ACL_PRIVILEGES back = {};
  WORD level = 0;
  ASSERT_EQ(NOERROR, ACLLookupAccess(acl, "Anyone", &level, &back, nullptr));
  EXPECT_EQ(ACL_LEVEL_READER, level);
  EXPECT_TRUE(ACLIsPrivSet(&back, 0));
  EXPECT_TRUE(ACLIsPrivSet(&back, 79));
  // Role 1 exists but was never granted, so its bit stays clear.
  EXPECT_FALSE(ACLIsPrivSet(&back, 1));
  OSMemFree(acl);
  NSFDbClose(copy);
}

}  // namespace
