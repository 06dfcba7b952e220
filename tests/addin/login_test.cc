// Password checks against a real directory made by xrq-admin, including the
// stored values no admin command writes: an empty password and a digest in
// lower-case hexadecimal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "addin_helpers.h"
#include "config/config.h"
#include "ftp/ftp.h"
#include "util/fwtext.h"
#include "host/loglevel.h"
#include "notesapi/names.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"

namespace {

class LoginTest : public ::testing::Test {
 protected:
  // Runs once per suite. It builds a real data directory with xrq-admin (init, then three
  // persons), opens the runtime on it and creates the configuration, and only then rewrites the
  // stored passwords of two persons.
  static void SetUpTestSuite() {
    tmp = new TempDir;
    data = tmp->path + "/data";
    std::string admin = std::string(XRQ_BINARY_DIR) + "/xrq-admin --data " + data + " ";
    ASSERT_EQ(system((admin + "init --server xrq/Local >/dev/null").c_str()), 0) << "xrq-admin must be built";
    const char* persons[][3] = {{"Jane Doe/Acme", "jane", "Jane-Pw"},
                                {"Eve Empty/Acme", "empty", "Eve-Pw"},
                                {"Lou Lower/Acme", "lower", "Lou-Pw"}};
    for (const auto& p : persons) {
      // The password reaches xrq-admin on standard input, and single quotes keep names with blanks
      // as one argument.
      std::string cmd = "echo '" + std::string(p[2]) + "' | " + admin + "user add '" + p[0] + "' --short " + p[1] +
                        " --password-stdin >/dev/null";
      ASSERT_EQ(system(cmd.c_str()), 0) << p[0];
    }
    // The runtime is opened only after xrq-admin has written the directory, and it must be open
    // before RewritePassword makes any NSF call.
    ASSERT_EQ(OSRuntimeInit(data.c_str()), 0);
    ASSERT_EQ(createconfigdb("CN=xrq/O=Local"), 0);
    // Leaves "empty" with an empty stored HTTPPassword.
    RewritePassword("empty", [](const std::string&) { return std::string(); });
    // Lower-cases the stored digest text of "lower", so it no longer matches the upper-case form
    // that digesttext produces.
    RewritePassword("lower", [](const std::string& stored) {
      std::string lower = stored;
      for (char& c : lower) c = (char)tolower((unsigned char)c);
      return lower;
    });
  }

  static void TearDownTestSuite() {
    // The runtime is closed before the temporary directory that holds its files is removed.
    OSRuntimeTerm();
    delete tmp;
  }

  // Replace the stored HTTPPassword of the person with this short name.
  template <typename F>
  static void RewritePassword(const char* shortName, F change) {
    // Walks every document note of names.nsf and reads ShortName. It rewrites HTTPPassword only in
    // the first match and stops there. The test fails if no person matches.
    DBHANDLE db = NULLHANDLE;
    ASSERT_EQ(NSFDbOpen("names.nsf", &db), 0);
    HANDLE ids = NULLHANDLE;
    DWORD count = 0;
    ASSERT_EQ(NSFDbGetNoteIDs(db, NOTE_CLASS_DOCUMENT, &ids, &count), 0);
    // The ID list stays locked while it is read, then is unlocked and freed after the loop.
    const NOTEID* list = static_cast<const NOTEID*>(OSLockObject(ids));
    bool found = false;
    for (DWORD i = 0; i < count && !found; i++) {
      NOTEHANDLE note = NULLHANDLE;
      ASSERT_EQ(NSFNoteOpen(db, list[i], 0, &note), 0);
      char name[64] = "";
      NSFItemGetText(note, "ShortName", name, sizeof(name));
      if (std::string(name) == shortName) {
        char stored[64] = "";
        NSFItemGetText(note, "HTTPPassword", stored, sizeof(stored));
        std::string now = change(stored);
        ASSERT_EQ(NSFItemSetText(note, "HTTPPassword", now.c_str(), (WORD)now.size()), 0);
        ASSERT_EQ(NSFNoteUpdate(note, 0), 0);
        found = true;
      }
      // Every opened note is closed, whether or not it matched.
      NSFNoteClose(note);
    }
    OSUnlockObject(ids);
    OSMemFree(ids);
    NSFDbClose(db);
    ASSERT_TRUE(found) << shortName;
  }

  static TempDir* tmp;
  static std::string data;
};

TempDir* LoginTest::tmp = nullptr;
std::string LoginTest::data;

TEST_F(LoginTest, CheckPassword) {
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    bool admitted;
    const char* userNameAfter;
  };
  // On success checkpassword replaces the typed name with the full canonical name. On refusal the
  // name stays as typed. An empty stored password refuses even an empty password, and a lower-case
  // stored digest is not accepted.
  const Case cases[] = {
      {"short name", "jane", "Jane-Pw", true, "CN=Jane Doe/O=Acme"},
      {"wrong password", "jane", "jane-pw", false, "jane"},
      {"unknown user", "nobody", "Jane-Pw", false, "nobody"},
      {"empty stored password, its old password", "empty", "Eve-Pw", false, "empty"},
      {"empty stored password, empty password", "empty", "", false, "empty"},
      {"stored digest in lower case", "lower", "Lou-Pw", false, "lower"},
  };
  // Level 4 writes the reason for each refusal to xrq.log, which the check below reads for the
  // blank-password line. The level is then set back to 2.
  LogLevel.store(4);  // shows why each refusal happened
  for (const Case& c : cases) {
    ResetSessionForTest();
    fw_copy(session.userName, c.user);
    EXPECT_EQ(checkpassword(session.userName, c.password), c.admitted) << c.name;
    EXPECT_STREQ(session.userName, c.userNameAfter) << c.name;
  }
  LogLevel.store(2);
  std::stringstream log;
  log << std::ifstream(data + "/xrq.log").rdbuf();
  EXPECT_NE(log.str().find("FTP Control Task: Attempt to log in on account with blank password \"empty\""),
            std::string::npos);
}

}  // namespace
