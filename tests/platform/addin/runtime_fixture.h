// A fresh data directory with the runtime open on it, for each test.
#ifndef XRQ_TESTS_PLATFORM_ADDIN_RUNTIME_FIXTURE_H
#define XRQ_TESTS_PLATFORM_ADDIN_RUNTIME_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "notesapi/addin.h"
#include "notesapi/runtime.h"

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/xrq-addin-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = std::filesystem::canonical(tmpl).string();
    WriteIni();
    OSLogToStdout(FALSE);
    ASSERT_EQ(0, OSRuntimeInit(dir_.c_str()));
  }
  void TearDown() override {
    OSRuntimeTerm();
    OSRequestTerminate(FALSE);
    OSLogToStdout(TRUE);
    std::filesystem::remove_all(dir_);
  }
  // notes.ini written before the runtime opens; override to fill it.
  virtual void WriteIni() {}

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::vector<std::string> ReadLines(const std::string& name) const {
    std::ifstream in(Path(name));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::string dir_;
};

#endif
