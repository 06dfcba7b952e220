// A fresh data directory with notes.ini, the runtime open on it and an
// initialised names.nsf.
#ifndef XRQ_TESTS_PLATFORM_DIRECTORY_DIRECTORY_FIXTURE_H
#define XRQ_TESTS_PLATFORM_DIRECTORY_DIRECTORY_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "notesapi/names.h"
#include "notesapi/osmisc.h"
#include "notesapi/runtime.h"
#include "platform/directory/directory_admin.h"
#include "platform/directory/directory_design.h"

// Test base that gives each test its own data directory. It writes a notes.ini that names the
// server, opens the runtime on that directory and initialises each book listed by Books().
// Subclasses override ExtraIni and Books to change the layout.
class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the template has to be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/xrq-directory-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    // canonical gives an absolute path with symlinks resolved. Tests later build file paths from
    // dir_, for example to delete a book.
    dir_ = std::filesystem::canonical(tmpl).string();
    // The temporary stream closes at the end of this statement, so notes.ini is complete on disk
    // before the runtime is started on the directory.
    std::ofstream(dir_ + "/notes.ini") << "ServerName=CN=xrq/O=Local\n" << ExtraIni();
    OSLogToStdout(FALSE);
    ASSERT_EQ(0, OSRuntimeInit(dir_.c_str()));
    // Books are initialised only once the runtime is open, and each name is passed as given,
    // including relative paths such as "sub/second.nsf".
    for (const std::string& book : Books()) ASSERT_EQ(0, xrq::InitDirectory(book, nullptr)) << book;
  }
  void TearDown() override {
    // The runtime is shut down before its directory is removed, and logging to stdout is turned
    // back on.
    OSRuntimeTerm();
    OSLogToStdout(TRUE);
    std::filesystem::remove_all(dir_);
  }
  virtual std::string ExtraIni() { return ""; }
  virtual std::vector<std::string> Books() { return {"names.nsf"}; }

  void AddUser(const std::string& name, const std::string& shortName = "", const std::string& email = "",
               const std::string& password = "pw-default") {
    // Empty short name and email are passed through unchanged. The password defaults to a fixed
    // text, so every person created here has one. This ASSERT only ends this helper, not the
    // calling test.
    ASSERT_EQ(0, xrq::AddPerson({name, shortName, email}, password, nullptr)) << name;
  }

  // Full names (first FullName value) of every match of name, via the
  // same calls the login makes.
  std::vector<std::string> Lookup(const std::string& name, const char* nameSpace = "$Users") {
    const char* spaces[] = {nameSpace};
    const char* names[] = {name.c_str()};
    const char* items[] = {"FullName", "HTTPPassword"};
    HANDLE h = NULLHANDLE;
    std::vector<std::string> out;
    // One name space, one name and two items are requested. FullName is item 0, and the loop reads
    // its first value. HTTPPassword is requested only so the call matches the login's.
    EXPECT_EQ(0, NAMELookup(nullptr, 0, 1, spaces, 1, names, 2, items, &h)) << name;
    // When the lookup fails no handle comes back, and the caller gets an empty list along with the
    // recorded failure.
    if (h == NULLHANDLE) return out;
    void* lookup = OSLockObject(h);
    WORD count = 0;
    // The first record belongs to the only name asked for, and count receives its number of
    // matches.
    void* rec = NAMELocateNextName(lookup, nullptr, &count);
    EXPECT_NE(rec, nullptr);
    for (void* m = NAMELocateNextMatch(lookup, rec, nullptr); m != nullptr; m = NAMELocateNextMatch(lookup, rec, m)) {
      char buf[256];
      EXPECT_EQ(0, NAMEGetTextItem(m, 0, 0, buf, sizeof buf));
      out.push_back(buf);
    }
    // Checks the walk against the count reported for the record. For example, the two people named
    // Jane Doe give a count of 2 and two loop passes.
    EXPECT_EQ(count, out.size()) << name;
    OSUnlockObject(h);
    OSMemFree(h);
    return out;
  }

  // Absolute path of this test's data directory; it stays empty until SetUp runs.
  std::string dir_;
};

#endif
