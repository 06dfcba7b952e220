/*
 * Supplies the fixture and file helpers the store tests share: each test gets a fresh temporary
 * data directory holding a notes.ini with kServer and kBuild, and that directory is removed
 * afterwards. The note helpers create, store and reopen notes through the public store calls.
 */
#include "tests/platform/store/store_helpers.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "platform/env.h"

std::string MakeTempDir(const char* tag) {
  std::string t = std::string("/tmp/xrq-store-") + tag + "-XXXXXX";
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back('\0');
  // mkdtemp fills in the XXXXXX in place; without a directory nothing else can run, so the process
  // stops.
  if (mkdtemp(buf.data()) == nullptr) abort();
  return buf.data();
}

void RemoveTree(const std::string& path) {
  struct stat st;
  // lstat keeps a symlink from being followed, so removing a data directory never deletes what its
  // links point at.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    for (const std::string& n : ListDir(path)) RemoveTree(path + "/" + n);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Uses lstat, so a dangling symlink counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  if (d == nullptr) return names;
  while (struct dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  // Sorted so two listings compare equal whatever order the directory yields.
  std::sort(names.begin(), names.end());
  return names;
}

void StoreTest::SetUp() {
  dir_ = MakeTempDir("data");
  WriteFile(dir_ + "/notes.ini",
            std::string("ServerName=") + kServer + "\nServerBuild=" + std::to_string(kBuild) + "\n");
  xrq::SetDataDirectory(dir_);
}

void StoreTest::TearDown() { RemoveTree(dir_); }

// Returns 0 if the note cannot be created or stored.
NOTEID AddNote(DBHANDLE db, WORD noteClass, const std::vector<std::pair<std::string, std::string>>& texts) {
  NOTEHANDLE n = NULLHANDLE;
  if (NSFNoteCreate(db, &n) != NOERROR) return 0;
  NSFNoteSetInfo(n, _NOTE_CLASS, &noteClass);
  for (const auto& t : texts) NSFItemSetText(n, t.first.c_str(), t.second.c_str(), MAXWORD);
  NOTEID id = 0;
  if (NSFNoteUpdate(n, 0) == NOERROR) NSFNoteGetInfo(n, _NOTE_ID, &id);
  NSFNoteClose(n);
  return id;
}

// Closes the passed handle; the caller must use only the returned one.
NOTEHANDLE ReopenNote(DBHANDLE db, NOTEHANDLE note) {
  EXPECT_EQ(NOERROR, NSFNoteUpdate(note, 0));
  NOTEID id = 0;
  NSFNoteGetInfo(note, _NOTE_ID, &id);
  NSFNoteClose(note);
  NOTEHANDLE again = NULLHANDLE;
  EXPECT_EQ(NOERROR, NSFNoteOpen(db, id, 0, &again));
  return again;
}
