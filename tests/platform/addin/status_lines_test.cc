/*
 * Checks that the runtime keeps the status file xrq.status in the data directory in step with its
 * status lines. The file holds a pid line, an updated line, then one task name, a TAB and its text
 * for each live line. AddInSetStatusText changes the default line set by AddInSetDefaults, and an
 * orderly OSRuntimeTerm removes the file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "notesapi/addin.h"
#include "notesapi/osmisc.h"
#include "tests/platform/addin/runtime_fixture.h"

namespace {

using StatusLineTest = RuntimeTest;

// Lines after the "pid" and "updated" header lines.
std::vector<std::string> Tasks(const std::vector<std::string>& file) {
  // A file shorter than the two header lines yields no tasks instead of an iterator past its end.
  return std::vector<std::string>(file.begin() + (file.size() >= 2 ? 2 : file.size()), file.end());
}

TEST_F(StatusLineTest, StatusFileFollowsEveryChange) {
  EXPECT_FALSE(std::filesystem::exists(Path("xrq.status"))) << "opening the runtime alone must not write it";

  HMODULE mod;
  // def starts nonzero, so the check proves that AddInQueryDefaults writes NULLHANDLE while no
  // default is set.
  HSTATUSLINE def = 1;
  AddInQueryDefaults(&mod, &def);
  EXPECT_EQ(NULLHANDLE, def);
  AddInDeleteStatusLine(def);  // harmless

  HSTATUSLINE main = AddInCreateStatusLine("XRQ");
  ASSERT_NE(NULLHANDLE, main);
  AddInSetDefaults(mod, main);
  AddInSetStatusText("Initializing");
  HSTATUSLINE ftp = AddInCreateStatusLine("XRQFTPC");
  AddInSetStatusLine(ftp, "Listening on port 21");
  HSTATUSLINE imp = AddInCreateStatusLine("XRQIMP");
  // TABs and the line break become spaces, since a TAB separates name from text and each task must
  // stay on one line.
  AddInSetStatusLine(imp, "Ready\twith\ttabs\nand a break");

  auto file = ReadLines("xrq.status");
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ("pid " + std::to_string(getpid()), file[0]);
  // rfind from position 0 returns 0 only when file[1] starts with "updated ".
  EXPECT_EQ(0u, file[1].rfind("updated ", 0)) << file[1];
  EXPECT_EQ((std::vector<std::string>{"XRQ\tInitializing", "XRQFTPC\tListening on port 21",
                                      "XRQIMP\tReady with tabs and a break"}),
            Tasks(file));

  AddInDeleteStatusLine(ftp);
  AddInSetStatusLine(ftp, "gone");  // stale handle: ignored
  HANDLE mem;
  ASSERT_EQ(0, OSMemAlloc(0, 4, &mem));
  AddInSetStatusLine(mem, "wrong kind");  // ignored
  AddInDeleteStatusLine(mem);
  // The block keeps its size, so neither call treated the memory handle as a status line.
  EXPECT_EQ(4u, OSMemGetSize(mem)) << "a memory handle was taken for a status line";
  OSMemFree(mem);
  AddInSetStatusText("Idle");
  EXPECT_EQ((std::vector<std::string>{"XRQ\tIdle", "XRQIMP\tReady with tabs and a break"}),
            Tasks(ReadLines("xrq.status")));

  HSTATUSLINE gotDefault;
  AddInQueryDefaults(nullptr, &gotDefault);
  EXPECT_EQ(main, gotDefault);
  AddInDeleteStatusLine(main);
  // With the default line deleted, AddInSetStatusText has no line to change and adds none.
  AddInSetStatusText("no default line any more");
  EXPECT_EQ((std::vector<std::string>{"XRQIMP\tReady with tabs and a break"}), Tasks(ReadLines("xrq.status")));

  // An orderly stop leaves no status file, so the server reads as stopped.
  OSRuntimeTerm();
  EXPECT_FALSE(std::filesystem::exists(Path("xrq.status")));
  std::vector<std::string> leftovers;
  // Listing the whole directory also catches a temporary file left from rewriting xrq.status.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) leftovers.push_back(e.path().filename());
  EXPECT_EQ((std::vector<std::string>{"xrq.log"}), leftovers) << "temporary file left behind";
}

}  // namespace
