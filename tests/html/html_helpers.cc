/*
 * Gives each test a runtime on a fresh temporary data directory, a user log database in it, and a
 * Site whose session note lives in that database. SetUp creates the directory, starts the runtime
 * and opens the database, then builds the first Site. Reset and DropSite can then run any number
 * of times. TearDown drops the Site, closes the database, stops the runtime and deletes the
 * directory. HTML is scanned from memory through a temporary file, and the readers turn the
 * session note, the server log file and the asset list into strings for comparison.
 */
#include "html_helpers.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/pass1.h"
#include "html/tokenizer.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/runtime.h"
#include "sessionlog/userlog.h"

void ImportFixture::SetUp() {
  // mkdtemp rewrites the six X's in place, so the template has to be a writable array rather than
  // a string literal.
  char tmpl[] = "/tmp/xrq-html-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dataDir_ = tmpl;
  ASSERT_EQ(OSRuntimeInit(dataDir_.c_str()), NOERROR);
  OSLogToStdout(FALSE);
  ASSERT_EQ(NSFDbCreate("xrqlog.nsf"), NOERROR);
  ASSERT_EQ(NSFDbOpen("xrqlog.nsf", &userLogDb), NOERROR);
  // Reset creates the session note in userLogDb, so the database must already be open here.
  Reset();
}

void ImportFixture::DropSite() {
  // With no Site it returns at once, so TearDown and Reset can both call it without checking
  // first.
  if (site_ == nullptr) return;
  if (site_->logNote != NULLHANDLE) NSFNoteClose(site_->logNote);
  site_->logNote = NULLHANDLE;
  destroysite(site_);
  site_ = nullptr;
}

void ImportFixture::Reset() {
  DropSite();
  // The upload directory of the PreProcess tests is named by this same id.
  site_ = createsite("000000000123");
  ASSERT_NE(site_, nullptr);
  ASSERT_EQ(NSFNoteCreate(userLogDb, &site_->logNote), NOERROR);
  javascriptPending = javascriptUrls = 0;
  // logStart_ is zeroed first so that ServerLog returns the whole file; its size then becomes the
  // new start. For example, a 300-byte log sets logStart_ to 300, and later reads return only what
  // comes after it.
  logStart_ = 0;
  logStart_ = ServerLog().size();
}

void ImportFixture::TearDown() {
  DropSite();
  if (userLogDb != NULLHANDLE) NSFDbClose(userLogDb);
  userLogDb = NULLHANDLE;
  OSRuntimeTerm();
  std::filesystem::remove_all(dataDir_);
}

PageNode* ImportFixture::Page(const char* directory, const char* name) { return addpage(site_, directory, name); }

void ImportFixture::Scan(PageNode* page, const std::string& html) {
  // The scanner reads from a FILE, so the text goes into an anonymous temporary file and is
  // rewound before scanning.
  FILE* f = tmpfile();
  fwrite(html.data(), 1, html.size(), f);
  rewind(f);
  scanhtmlforURLs(site_, page, f);
  fclose(f);
}

PageNode* ImportFixture::ScanPage(const char* name, const std::string& html) {
  PageNode* page = Page("/web/site", name);
  Scan(page, html);
  return page;
}

std::vector<std::string> ImportFixture::SessionLog() {
  std::vector<std::string> out;
  WORD n = NSFItemGetTextListEntries(site_->logNote, "SessionLog");
  for (WORD i = 0; i < n; i++) {
    char buf[1024];
    // Each entry is read into a 1024-byte buffer before it is copied into the result.
    NSFItemGetTextListEntry(site_->logNote, "SessionLog", i, buf, sizeof buf);
    out.push_back(buf);
  }
  return out;
}

std::string ImportFixture::ServerLog() {
  std::ifstream in(dataDir_ + "/xrq.log");
  std::stringstream s;
  s << in.rdbuf();
  std::string all = s.str();
  // A log file that is missing, or no longer than the saved start, gives an empty string.
  return logStart_ < all.size() ? all.substr(logStart_) : std::string();
}

std::string ImportFixture::Keys() {
  std::vector<std::string> keys;
  for (AssetLink* a = site_->firstAsset; a != nullptr; a = a->next) keys.push_back(a->ourl);
  return Join(keys);
}

std::string Join(const std::vector<std::string>& items, const char* sep) {
  std::string s;
  for (const std::string& i : items) {
    // The separator goes only between items: {"a","b","c"} gives "a b c", and an empty list gives
    // "".
    if (!s.empty()) s += sep;
    s += i;
  }
  return s;
}
