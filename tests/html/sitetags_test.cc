/*
 * Tests the handlers for site tags that bind pages to databases, views and links. fixdbname is
 * checked on its own. The tag cases scan one page per HTML string, named a.html, b.html and so on.
 * Each case compares a one-line description of the Site's databases, asset database, pages, views
 * and link assets, and also the session log entries. Two more tests check the unnamed-database
 * message at a high log level and a direct linktag call on a page that was never scanned.
 */
#include "html/sitetags.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "host/loglevel.h"
#include "html_helpers.h"

namespace {

// The rule as the table shows it: a leading drive and a leading "/" are removed, and ".nsf" is
// appended unless the name already ends in .nsf, .ntf or .ns4 in any case. A dot inside a
// directory name does not count as an extension.
TEST(FixDbName, Rule) {
  struct Case {
    const char* name;
    const char* path;
    const char* want;
  };
  const Case cases[] = {
      {"drive and root", "C:/web/site", "web/site.nsf"},
      {"root", "/web/site.nsf", "web/site.nsf"},
      {"root after drive twice", "/C:/x.nsf", "x.nsf"},
      {"other extension", "site.db", "site.db.nsf"},
      {"upper case kept", "SITE.NSF", "SITE.NSF"},
      {"template", "lib.ntf", "lib.ntf"},
      {"old", "old.ns4", "old.ns4"},
      {"dot in a directory", "a.b/site", "a.b/site.nsf"},
      {"no dot", "site", "site.nsf"},
      {"empty", "", ".nsf"},
  };
  for (const Case& c : cases) {
    char path[255];
    // fixdbname edits the path in place, so each case is copied into a writable 255-byte buffer
    // first.
    snprintf(path, sizeof path, "%s", c.path);
    fixdbname(path, sizeof path);
    EXPECT_STREQ(path, c.want) << c.name;
  }
}

// Only 8 of the 12 bytes are given. "abcdefg" already fills seven characters plus the terminator,
// so ".nsf" cannot be appended and the text stays unchanged. Bytes 8 to 11 must keep their X.
TEST(FixDbName, NeverWritesPastThePath) {
  char buf[12];
  memset(buf, 'X', sizeof buf);
  snprintf(buf, 8, "abcdefg");
  fixdbname(buf, 8);
  EXPECT_STREQ(buf, "abcdefg");
  for (size_t i = 8; i < sizeof buf; i++) EXPECT_EQ(buf[i], 'X') << i;
}

// The database side of the model as one line.
std::string Describe(const Site* site) {
  // Parts appear in a fixed order: databases as db:path(name,assetcandidate), then the asset
  // database, pages with their database or "-" and "+view", views with their selection and
  // columns, and links; for example "db:a.nsf(,1) | page:a.html->a.nsf".
  std::vector<std::string> parts;
  for (DatabaseNode* db = site->headdb; db != nullptr; db = db->next) {
    parts.push_back(std::string("db:") + db->path + "(" + db->name + "," + std::to_string(db->assetcandidate) + ")");
  }
  if (site->assetDb != nullptr) parts.push_back(std::string("asset:") + site->assetDb->path);
  for (PageNode* p = site->firstPage; p != nullptr; p = p->next) {
    parts.push_back(std::string("page:") + p->name + "->" + (p->db ? p->db->path : "-") +
                    ((p->flags & PAGE_HAS_VIEW) ? "+view" : ""));
  }
  for (VIEWDEF* v = site->firstView; v != nullptr; v = v->next) {
    std::string cols;
    for (ColumnNode* c = v->columns; c != nullptr; c = c->next) cols += std::string(cols.empty() ? "" : ",") + c->title;
    parts.push_back(std::string("view:") + v->name + "@" + (v->db ? v->db->path : "-") + " auto=" +
                    std::to_string(v->autocreate) + " sel=" + v->selection + " cols=" + cols);
  }
  for (AssetLink* a = site->firstAsset; a != nullptr; a = a->next) {
    // Only ASSET_NODE entries are shown, so ordinary reference keys such as a page's own key are
    // left out.
    if (a->kind == ASSET_NODE) parts.push_back(std::string("link:") + a->ourl + "=>" + a->nurl);
  }
  return Join(parts, " | ");
}

struct Case {
  const char* name;
  // The nth entry of pages is scanned as the nth letter's page, so the order of entries decides
  // which page declares a database first.
  std::vector<std::string> pages;  // one page a.html, b.html, ... per entry
  std::string want;
  std::vector<std::string> session;
};

class SiteTags : public ImportFixture {};

TEST_F(SiteTags, Cases) {
  // Worked outcomes: without a blank before "-->", the dashes stay in src and ".nsf" is added
  // after them. A src repeated in another case fills only an empty name ("Second", not "Third"),
  // and the repeating pages get no database. In autocreate, the forms before the first comma,
  // split at "|", build the selection, and the later non-empty parts become column titles. An
  // empty form part gives @ALL.
  const Case cases[] = {
      {"backslash path from the root", {"<dominosite name=\"Web\" src=\"\\web\\site.nsf\">"},
       "db:web/site.nsf(Web,1) | page:a.html->web/site.nsf", {}},
      {"comment form", {"<!--DOMINOSITE name=\"My Site\" src=\"a.nsf\" -->"}, "db:a.nsf(My Site,1) | page:a.html->a.nsf",
       {}},
      {"comment form without blank before dashes", {"<!--dominosite src=\"a.nsf\"-->"},
       "db:a.nsf--.nsf(,1) | page:a.html->a.nsf--.nsf", {}},
      {"no src records nothing", {"<dominosite name=x>"}, "page:a.html->-", {}},
      {"same src twice, name filled later",
       {"<dominosite src=a.nsf>", "<dominosite name=Second src=A.NSF>", "<dominosite name=Third src=a.nsf>"},
       "db:a.nsf(Second,1) | page:a.html->a.nsf | page:b.html->- | page:c.html->-", {}},
      {"asset database new, with its name",
       {"<dominosite src=a.nsf assetsrc=\"media\" assetname=\"Media DB\">"},
       "db:a.nsf(,1) | db:media.nsf(Media DB,1) | asset:media.nsf | page:a.html->a.nsf", {}},
      {"asset database already declared",
       {"<dominosite name=A src=a.nsf>", "<dominosite src=b.nsf assetsrc=a.nsf assetname=ignored>",
        "<dominosite src=c.nsf assetsrc=d.nsf>"},
       "db:a.nsf(A,1) | db:b.nsf(,1) | db:c.nsf(,1) | asset:a.nsf | page:a.html->a.nsf | page:b.html->b.nsf | "
       "page:c.html->c.nsf",
       {}},
      {"duplicate tag does not look at assetsrc",
       {"<dominosite src=a.nsf>", "<dominosite src=a.nsf assetsrc=m.nsf>"},
       "db:a.nsf(,1) | page:a.html->a.nsf | page:b.html->-", {}},
      {"view with forms and columns",
       {"<dominoview src=\"db\\v.nsf\" view=\"Orders\" autocreate=\"Order|Invoice,Customer,,Total\">"},
       "db:db/v.nsf(,0) | page:a.html->db/v.nsf+view | view:Orders@db/v.nsf auto=1 "
       "sel=((FORM=\"Order\") | (FORM=\"Invoice\")) cols=Customer,Total",
       {}},
      {"view of all documents", {"<!--dominoview view=All autocreate=\",Name\" -->"},
       "page:a.html->-+view | view:All@- auto=1 sel=@ALL cols=Name", {}},
      {"view only referred to, on a declared database",
       {"<dominosite src=a.nsf>", "<dominoview src=A.nsf view=V>"},
       "db:a.nsf(,1) | page:a.html->a.nsf | page:b.html->a.nsf+view | view:V@a.nsf auto=0 sel= cols=", {}},
      {"view without src keeps the page database",
       {"<dominosite src=a.nsf><dominoview view=V>"},
       "db:a.nsf(,1) | page:a.html->a.nsf+view | view:V@- auto=0 sel= cols=", {}},
      {"view without view argument", {"<dominoview src=a.nsf>"}, "page:a.html->-",
       {"DOMINOVIEW Found, but no view arg! page='a.html'"}},
      {"link", {"<dominolink src=\"/web/other.nsf/page\">"},
       "page:a.html->- | link:!web!site!a.html=>/web/other.nsf/page", {}},
      {"link with backslashes", {"<!--dominolink src=\"\\x\\y\" -->"}, "page:a.html->- | link:!web!site!a.html=>/x/y",
       {}},
      {"link without src", {"<dominolink>"}, "page:a.html->-",
       {"DOMINOLINK Found, but no src argument! page='a.html'"}},
  };
  for (const Case& c : cases) {
    Reset();
    // The name is an array so that its first letter can be bumped per page: a.html, b.html,
    // c.html.
    char name[] = "a.html";
    for (const std::string& html : c.pages) {
      ScanPage(name, html);
      name[0]++;
    }
    EXPECT_EQ(Describe(site_), c.want) << c.name;
    EXPECT_EQ(SessionLog(), c.session) << c.name;
  }
}

TEST_F(SiteTags, UnnamedDatabaseIsLogged) {
  // The message is expected at level 4, and the level is put back to 2 right after the scan.
  LogLevel = 4;
  ScanPage("a.html", "<dominosite src=a.nsf>");
  LogLevel = 2;
  EXPECT_NE(ServerLog().find("XRQIMP:  database not named"), std::string::npos);
}

TEST_F(SiteTags, LinkOnPageScannedLaterIsCreated) {
  // The tag handler also works when the page's own entry is missing.
  PageNode* page = Page("/web/site", "x.html");
  // linktag is called directly, so no scan has recorded x.html's key. The handler adds it as the
  // single ASSET_NODE entry.
  linktag(site_, page, "<dominolink src=/a/b>");
  ASSERT_NE(site_->firstAsset, nullptr);
  EXPECT_STREQ(site_->firstAsset->ourl, "!web!site!x.html");
  EXPECT_EQ(site_->firstAsset->kind, ASSET_NODE);
  EXPECT_EQ(site_->assetCount, 1);
}

}  // namespace
