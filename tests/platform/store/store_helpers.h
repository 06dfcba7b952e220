// Shared by the store tests: a fresh data directory per test and small
// file helpers.
#ifndef XRQ_TESTS_PLATFORM_STORE_STORE_HELPERS_H
#define XRQ_TESTS_PLATFORM_STORE_STORE_HELPERS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notesapi/global.h"

// Sets the data directory to a new temporary folder holding a notes.ini
// with ServerName and ServerBuild; removes it afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& rel) const { return dir_ + "/" + rel; }
  const std::string& dir() const { return dir_; }

  static constexpr const char* kServer = "CN=xrq/O=Local";
  static constexpr int kBuild = 321;

 private:
  std::string dir_;
};

std::string MakeTempDir(const char* tag);
void RemoveTree(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Names in a folder, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& path);

// A new note with the given text items, stored; returns its id.
NOTEID AddNote(DBHANDLE db, WORD noteClass, const std::vector<std::pair<std::string, std::string>>& texts);

// Stores the note, closes it and opens it again from the database.
NOTEHANDLE ReopenNote(DBHANDLE db, NOTEHANDLE note);

#endif
