/*
 * Tests mapassets on a site built by hand. Each reference key in a table is added as an AssetLink,
 * mapassets runs once, and the links are then checked in list order. Each link is checked for its
 * new URL, kind, target name and holding database, and its original key must be unchanged. A
 * second test checks that an over-long new URL is cut to 255 characters. Keys use ! where paths
 * use /, as the site model stores them.
 */
#include "import/mapassets.h"

#include <gtest/gtest.h>

#include <string>

#include "import/site.h"
#include "util/fwtext.h"

namespace {

// One site: pages in the Sandbox root and in sub/, their databases, and one
// AssetLink per row, keyed as pass 1 keys them (the Sandbox here is
// /d/xrq/000000000001, so its dir is !d!xrq!000000000001).
TEST(MapAssets, GivesEveryReferenceItsNewUrl) {
  // This is the Sandbox directory /d/xrq/000000000001 in stored form. Keys below it are matched
  // against uploaded pages or mapped into the asset database.
  const std::string root = "!d!xrq!000000000001";
  struct Case {
    const char* name;
    std::string ourl;
    std::string nurl;
    int kind;
    std::string target;
    const char* db;  // path of the database that holds the target
  };
  // The rows pin down several rules. html, htm and shtml in any case map to the page's own
  // database without $file, and a page that was not uploaded keeps its relative name. Any other
  // name under the Sandbox, including a name with no extension, goes to the asset database as
  // htmlmedia/name/$file/name. Blanks become + and an anchor is carried over. Keys outside the
  // Sandbox only get ! turned back into /.
  const Case cases[] = {
      {"image from the root page", root + "!images!logo.gif", "/sub/site.nsf/htmlmedia/logo.gif/$file/logo.gif",
       ASSET_LOCAL_MEDIA, "logo.gif", "sub/site.nsf"},
      {"page with anchor", root + "!about.html#team", "/site.nsf/htmlmedia/about.html#team", ASSET_LOCAL_HTML,
       "about.html", "site.nsf"},
      {"page key case ignored", root + "!SUB!Deep.HTM", "/other.nsf/htmlmedia/deep.htm", ASSET_LOCAL_HTML, "deep.htm",
       "other.nsf"},
      {"blank in a file name", root + "!my logo.gif", "/sub/site.nsf/htmlmedia/my+logo.gif/$file/my+logo.gif",
       ASSET_LOCAL_MEDIA, "my logo.gif", "sub/site.nsf"},
      {"media with anchor", root + "!x.gif#a", "/sub/site.nsf/htmlmedia/x.gif/$file/x.gif#a", ASSET_LOCAL_MEDIA,
       "x.gif", "sub/site.nsf"},
      {"no extension is media", root + "!README", "/sub/site.nsf/htmlmedia/README/$file/README", ASSET_LOCAL_MEDIA,
       "README", "sub/site.nsf"},
      {"dot in a directory only", root + "!v1.2!file", "/sub/site.nsf/htmlmedia/file/$file/file", ASSET_LOCAL_MEDIA,
       "file", "sub/site.nsf"},
      {"upper-case shtml is a page", root + "!news.SHTML", "/site.nsf/htmlmedia/news.shtml", ASSET_LOCAL_HTML,
       "news.shtml", "site.nsf"},
      {"page not uploaded keeps its relative text", root + "!missing.html", "missing.html", ASSET_LOCAL_HTML, "",
       nullptr},
      {"web address", "http:!!host!x.html", "http://host/x.html", ASSET_NOT_LOCAL, "", nullptr},
      {"plain relative name", "images!a.gif", "images/a.gif", ASSET_NOT_LOCAL, "", nullptr},
      {"mail address with blank", "mailto:a b@c", "mailto:a+b@c", ASSET_NOT_LOCAL, "", nullptr},
      // A drive letter in a page's own reference is a local file to the
      // original system, and stays one here.
      {"drive letter reference", "c:" + root + "!logo2.gif", "/sub/site.nsf/htmlmedia/logo2.gif/$file/logo2.gif",
       ASSET_LOCAL_MEDIA, "logo2.gif", "sub/site.nsf"},
  };

  Site* site = createsite("000000000001");
  DatabaseNode* sitedb = siteadddb(site, "site.nsf", "Site", 1);
  DatabaseNode* other = siteadddb(site, "other.nsf", "Other", 1);
  site->assetDb = siteadddb(site, "sub/site.nsf", "Assets", 1);
  addpage(site, "/d/xrq/000000000001", "about.html")->db = sitedb;
  addpage(site, "/d/xrq/000000000001", "news.shtml")->db = sitedb;
  addpage(site, "/d/xrq/000000000001/sub", "deep.htm")->db = other;
  // Links are appended in table order, which the check loop relies on when it walks firstAsset
  // alongside cases.
  for (const Case& c : cases) siteaddasset(site, c.ourl.c_str());
  // This link is added after all table rows, so the check loop never reaches it. It is preset to
  // ASSET_NODE with a blank in its URL.
  ASSETNODE* special = siteaddasset(site, (root + "!about2.html").c_str());
  fw_copy(special->nurl, "/web/other site.nsf/page");
  special->kind = ASSET_NODE;

  ASSERT_EQ(mapassets(site), 0);
  AssetLink* link = site->firstAsset;
  for (const Case& c : cases) {
    ASSERT_NE(link, nullptr) << c.name;
    EXPECT_EQ(link->nurl, c.nurl) << c.name;
    EXPECT_EQ(link->kind, c.kind) << c.name;
    EXPECT_EQ(link->target, c.target) << c.name;
    EXPECT_STREQ(link->db != nullptr ? link->db->path : nullptr, c.db) << c.name;
    EXPECT_EQ(link->ourl, c.ourl) << c.name << ": ourl is read only";
    link = link->next;
  }
  EXPECT_STREQ(special->nurl, "/web/other+site.nsf/page") << "an ASSETNODE only has its blanks turned";
  EXPECT_EQ(special->kind, ASSET_NODE);
  EXPECT_EQ(special->db, nullptr);
  destroysite(site);
  // mapassets reports a null site with -1.
  EXPECT_EQ(mapassets(nullptr), -1);
}

TEST(MapAssets, NewUrlStaysWithin255Characters) {
  Site* site = createsite("000000000001");
  // The asset database path is 204 characters and the file name 154. The built URL would therefore
  // pass 255 and must be cut, while target keeps the full file name.
  site->assetDb = siteadddb(site, (std::string(200, 'p') + ".nsf").c_str(), "", 1);
  std::string file = std::string(150, 'f') + ".gif";
  siteaddasset(site, ("!s!" + file).c_str());
  siteaddasset(site, "!s!b.gif");
  ASSERT_EQ(mapassets(site), 0);
  EXPECT_EQ(strlen(site->firstAsset->nurl), 255u);
  EXPECT_EQ(site->firstAsset->target, file);
  destroysite(site);
}

}  // namespace
