/*
 * Tests the first HTML pass, which walks a page's tags and records each referenced URL as an asset
 * key on the Site. A table of cases resets the fixture before each one and scans the HTML as
 * /web/site/index.html. It then compares the ordered key list, the page's PAGE_EXTENDED bit and
 * the pending JavaScript counter. Further tests cover the error path for unquoted JavaScript URLs,
 * the single asset list that pages of one Site share, and how preprocessfile sorts uploaded files
 * by extension and reports files it cannot open.
 */
#include "html/pass1.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/loglevel.h"
#include "html/tokenizer.h"
#include "html_helpers.h"

namespace {

class Pass1 : public ImportFixture {};

// One scan of index.html. wantKeys holds only the keys that follow the page's own key, which the
// test always expects first. wantExtended is the expected PAGE_EXTENDED bit, and wantPending is
// the expected javascriptPending after the scan.
struct Case {
  const char* name;
  std::string html;
  std::string wantKeys;  // after the page's own key
  bool wantExtended;
  int wantPending;
};

TEST_F(Pass1, RecordsReferences) {
  // The value is 257 dots followed by "/x.gif", longer than one value can be; the last case of the
  // table expects only the key "!" from it.
  const std::string deep = "<a href=\"" + std::string(257, '.') + "/x.gif\">";
  // Worked keys from /web/site: "../img/x.gif" turns its slashes into "!" and its ".." drops
  // "site", giving !web!img!x.gif; "/x.gif" gives !!x.gif; a plain "x.gif" stays as written.
  // Duplicates are matched without regard to case, and the first spelling is kept, so "IMG.GIF"
  // then "img.gif" leaves one key.
  const Case cases[] = {
      {"page key first", "", "", false, 0},
      {"reference key examples",
       "<img src=\"../img/x.gif\"><a href=\"../../x.gif\"><a href=\"./x.gif\"><a href=\"/x.gif\"><a href=\"x.gif\">",
       "!web!img!x.gif !x.gif !web!site!x.gif !!x.gif x.gif", false, 0},
      {"same image twice in two cases", "<img src=\"IMG.GIF\"><img src=\"img.gif\"><img src=\"./a.gif\">"
       "<img src=\"./A.GIF\">", "IMG.GIF !web!site!a.gif", false, 0},
      {"img src lowsrc dynsrc in order", "<img dynsrc=\"c.avi\" lowsrc=\"b.gif\" src=\"a.gif\">", "a.gif b.gif c.avi",
       false, 0},
      {"every tag of the table",
       "<base href=ba><link href=li><area href=ar><bgsound src=bg><embed src=em><frame src=fr><iframe src=if>"
       "<body background=bo><table background=ta><th background=th><td background=td><meta href=no>"
       "<dominosearch src=no><span src=no>",
       "ba li ar bg em fr if bo ta th td", false, 0},
      {"end tag and unknown tag ignored", "</a href=x><p href=y>", "", false, 0},
      {"unquoted value read whole", "<img src=images/a.gif>", "images!a.gif", false, 0},
      {"backslashes are separators", "<img src=\"images\\a.gif\">", "images!a.gif", false, 0},
      {"spacing normalized", "<img  src = \"a.gif\" >", "a.gif", false, 0},
      {"javascript with src records nothing", "<script language=\"JavaScript\" src=\"a.js\">", "", false, 1},
      {"javascript1.2", "<script language=javascript1.2 src=a.js>", "", false, 1},
      {"vbscript", "<script language=VBScript src=a.js>", "", false, 0},
      {"script without language", "<script src=\"a.js\">", "a.js", false, 0},
      {"script source in a script string", "<script src=\\\"b.js\\\">", "b.js", false, 0},
      {"param with relative value", "<param name=x value=\"./a.class\" src=\"y.nsf\">", "!web!site!a.class", false, 0},
      {"param with plain value", "<param value=\"a.class\">", "", false, 0},
      {"applet records nothing", "<applet code=\"A.class\" codebase=\"./java\">", "", false, 0},
      {"special link", "<a href=\"xrq:something\">", "xrq:something", true, 0},
      {"special link any case", "<a href=\"XRQ:x\">", "XRQ:x", true, 0},
      {"relative special link is no special link", "<a href=\"./xrq:x\">", "!web!site!xrq:x", false, 0},
      {"view list twice", "<dominoviewlist><!--dominoviewlist -->", "", true, 0},
      {"dominoform urls recorded", "<form name=f><dominoform success=\"ok.html\" failure=\"../no.html\">",
       "ok.html !web!no.html", false, 0},
      {"javascript comment urls",
       "<script language=JavaScript><!-- a.src='./images/on.gif'; b.src='../x.gif'; --></script>",
       "!web!site!images!on.gif !web!x.gif", false, 0},
      {"javascript value with two relative parts found twice", "<script language=JavaScript><!-- x='././a.gif' -->",
       "!web!site!.!a.gif", false, 0},
      {"comment after script without relative path",
       "<script language=JavaScript><!-- x=1 --><!-- y='./a.gif' -->", "", false, 0},
      // A value is read to 255 characters, so its run of dots is never too long.
      {"dot run cut with the value", deep, "!", false, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh Site, so keys and counters from the previous case do not carry
    // over.
    Reset();
    PageNode* page = ScanPage("index.html", c.html);
    // The page's own key is its directory and name with each "/" turned into "!".
    std::string want = "!web!site!index.html" + (c.wantKeys.empty() ? "" : " " + c.wantKeys);
    EXPECT_EQ(Keys(), want) << c.name;
    EXPECT_EQ((page->flags & PAGE_EXTENDED) != 0, c.wantExtended) << c.name;
    EXPECT_EQ(javascriptPending, c.wantPending) << c.name;
    // The JavaScript URL counter is expected back at zero after every scan, even in the cases
    // whose comment URLs became keys.
    EXPECT_EQ(javascriptUrls, 0) << c.name;
  }
}

// A relative path without quotes in a script comment puts one generic line in the session note;
// the detail goes to the server log.
TEST_F(Pass1, JavaScriptWithoutQuotesIsAnError) {
  ScanPage("a.html", "<script language=JavaScript><!-- x = ./a.gif -->");
  EXPECT_EQ(SessionLog(), std::vector<std::string>{"HTML Processing error encountered, refer to Notes Log for Details"});
  std::string log = ServerLog();
  EXPECT_NE(log.find("XRQIMP: Unable to locate URLS in Javascript!"), std::string::npos);
}

// Both pages add to one list. "../logo.gif" from sub resolves to the key already recorded from
// a.html, so the count stays at 4: two page keys, logo.gif and b.html.
TEST_F(Pass1, PagesShareTheAssetList) {
  ScanPage("a.html", "<img src=\"./logo.gif\"><a href=\"b.html\">");
  // The page lives in a subdirectory, so it is created with Page and scanned separately rather
  // than through ScanPage.
  PageNode* sub = Page("/web/site/sub", "c.html");
  Scan(sub, "<img src=\"../logo.gif\"><a href=\"../a.html\">");
  EXPECT_EQ(Keys(), "!web!site!a.html !web!site!logo.gif b.html !web!site!sub!c.html");
  EXPECT_EQ(site_->assetCount, 4);
}

// Real files in an upload directory, handed over as the upload list does.
class PreProcess : public ImportFixture {
 protected:
  void Write(const std::string& name, const std::string& text) {
    // The upload directory is created on the first write; later calls find it already there.
    std::filesystem::create_directories(Upload());
    std::ofstream(Upload() + "/" + name) << text;
  }
  // The upload path ends in the same id that Reset gives createsite.
  std::string Upload() { return dataDir_ + "/ftp/000000000123"; }
  void Run(const char* name) { preprocessfile(site_, Upload().c_str(), name); }
};

// The expected results: .HTM, .shtml and .html files become pages whatever the case of their
// extension. The .MCF path and the xrqsite.html path are stored on the Site, and xrqsite.html is a
// page as well. The .GIF file and the file with no extension become no pages, and their "<img
// src=x>" adds no key.
TEST_F(PreProcess, FilesByExtension) {
  Write("picture.GIF", "<img src=x>");
  Write("Page.HTM", "<img src=\"a.gif\">");
  Write("b.shtml", "");
  Write("map.MCF", "");
  Write("xrqsite.html", "");
  Write("noext", "<img src=x>");
  for (const char* name : {"picture.GIF", "Page.HTM", "b.shtml", "map.MCF", "xrqsite.html", "noext"}) Run(name);
  std::vector<std::string> pages;
  for (PageNode* p = site_->firstPage; p != nullptr; p = p->next) pages.push_back(p->name);
  EXPECT_EQ(Join(pages), "Page.HTM b.shtml xrqsite.html");
  EXPECT_EQ(std::string(site_->mcfPath), Upload() + "/map.MCF");
  EXPECT_EQ(std::string(site_->sitemapPath), Upload() + "/xrqsite.html");
  // The upload directory's key starts with "!" because its absolute path begins with "/".
  std::string dir = site_->firstPage->dir;
  EXPECT_EQ(dir[0], '!');
  EXPECT_EQ(Keys(), dir + "!Page.HTM a.gif " + dir + "!b.shtml " + dir + "!xrqsite.html");
  EXPECT_TRUE(SessionLog().empty());
}

TEST_F(PreProcess, MissingFileIsReportedAtEveryLevel) {
  struct Case {
    const char* name;
    int level;
    bool serverLog;
  };
  // At every level the session note gets two entries; the server log message is expected only at
  // level 2.
  const Case cases[] = {{"level 0", 0, false}, {"level 1", 1, false}, {"level 2", 2, true}};
  for (const Case& c : cases) {
    Reset();
    LogLevel = c.level;
    Run("gone.html");
    // An empty name leaves the upload directory itself as the path, which cannot be opened as a
    // file and gives the second session entry.
    Run("");  // a directory is no file
    // LogLevel is set back to 2 so that later cases and tests start from it.
    LogLevel = 2;
    EXPECT_EQ(SessionLog().size(), 2u) << c.name;
    EXPECT_EQ(ServerLog().find("XRQIMP: Unable to open asset 'gone.html'") != std::string::npos, c.serverLog)
        << c.name;
    EXPECT_EQ(site_->pageCount, 0) << c.name;
  }
}

}  // namespace
