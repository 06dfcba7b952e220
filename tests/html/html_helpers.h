// A real runtime on a temporary data directory, a Site, and a session note
// in a real user log database, for the pass-1 tests.
#ifndef XRQ_TESTS_HTML_HTML_HELPERS_H
#define XRQ_TESTS_HTML_HTML_HELPERS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/site.h"

class ImportFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh Site and session note; the server log starts over too.
  void Reset();
  void DropSite();

  // A page of the site in directory (a POSIX path).
  PageNode* Page(const char* directory, const char* name);
  // Scans html as the page's text.
  void Scan(PageNode* page, const std::string& html);
  // A new page /web/site/<name> with html scanned.
  PageNode* ScanPage(const char* name, const std::string& html);

  std::vector<std::string> SessionLog();
  // What the server log got since the last Reset.
  std::string ServerLog();
  // The AssetLink keys in list order, joined by blanks.
  std::string Keys();

  std::string dataDir_;
  Site* site_ = nullptr;
  size_t logStart_ = 0;
};

// "a b c" of a list of texts.
std::string Join(const std::vector<std::string>& items, const char* sep = " ");

#endif
