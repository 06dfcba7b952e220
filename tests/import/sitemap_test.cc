/*
 * Tests the site-map readers and the map mode of the site tree run. pathcmp is checked against a
 * table of sitemapper entries and stored page directories. readMCF is run on small map files
 * written to a scratch directory. readSM is run on generated sitemapper pages with a temp.fls
 * upload list, and runsitetree on a map file, to check the home page, database inheritance and
 * orphan placement. Trees are compared through tree(), which reduces the descend and sibling links
 * to a map from page name to child names.
 */
#include "import/sitemap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "import/site.h"
#include "import/sitetree.h"
#include "import/uploadlist.h"
#include "tests/import/import_helpers.h"
#include "util/fwtext.h"

namespace {

// Session number for every site here. pathcmp takes it to find where the Sandbox begins inside a
// stored directory.
const char kSession[] = "000000000001";

TEST(PathCmp, ComparesTheEntryDirectoryWithThePageDirectoryInTheSandbox) {
  struct Case {
    const char* name;
    const char* entry;
    const char* dir;
    int parent;
    int want;
  };
  // Each entry starts with one # per depth level, then ./ and a path. With parent set to 1, the
  // call compares the directory one level above the entry's own. 0 means a match and -1 a
  // mismatch: ##./products/widget.html against the Sandbox root with parent 1 gives 0. The session
  // must be a whole directory component, so digits elsewhere in the data directory do not count. A
  // longer name that only begins with the session does not count either.
  const Case cases[] = {
      {"same subdirectory", "##./products/widget.html", "!d!xrq!000000000001!products", 0, 0},
      {"other subdirectory", "##./products/widget.html", "!d!xrq!000000000001!other", 0, -1},
      {"parent of a first-level entry is the root", "##./products/widget.html", "!d!xrq!000000000001", 1, 0},
      {"parent flag on a subdirectory page", "##./products/widget.html", "!d!xrq!000000000001!products", 1, -1},
      {"root entry, root page", "#./a.html", "!d!xrq!000000000001", 0, 0},
      {"root entry's parent, root page", "#./a.html", "!d!xrq!000000000001", 1, 0},
      {"two levels deep", "###./a/b/c.html", "!d!xrq!000000000001!a!b", 0, 0},
      {"parent two levels deep", "###./a/b/c.html", "!d!xrq!000000000001!a", 1, 0},
      {"case ignored", "##./Products/x.html", "!d!xrq!000000000001!PRODUCTS", 0, 0},
      {"backslash entry", "##.\\a\\b.html", "!d!xrq!000000000001!a", 0, 0},
      // The data directory's own digits are not the session number.
      {"digits in the data directory", "##./a/b.html", "!srv2024!xrq!000000000001!a", 0, 0},
      {"digits in the data directory, root", "#./b.html", "!srv2024!xrq!000000000001", 0, 0},
      {"subdirectory named like the session", "##./000000000001/b.html", "!d!000000000001!000000000001", 0, 0},
      {"session only as a prefix of a name", "#./b.html", "!d!0000000000012!x", 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(pathcmp(c.entry, c.dir, c.parent, kSession), c.want) << c.name;
}

// The tree as text: "parent: child child" for every page with children,
// plus the pages whose parent is set without them being anyone's child.
std::map<std::string, std::vector<std::string>> tree(Site* site) {
  std::map<std::string, std::vector<std::string>> out;
  // Only pages with a descend pointer appear, so a map file that links nothing yields an empty
  // map.
  for (PageNode* p = site->firstPage; p != nullptr; p = p->next)
    if (p->descend != nullptr) out[p->name] = childnames(p);
  return out;
}

using Tree = std::map<std::string, std::vector<std::string>>;

TEST(ReadMCF, LinksUnitsUnderTheirGenlsParents) {
  struct Case {
    const char* name;
    std::string mcf;
    Tree want;
  };
  // Every case loads index.html, a.html and b.html in /s. A unit line selects the current page by
  // file name with any directory dropped. Each following genls line links that page under the
  // named page, after earlier children. A genls before any unit, or after a unit naming no page,
  // links nothing. Commands match without case, and quotes may be left open. CRLF endings parse,
  // while a line indented 32 blanks is ignored.
  const Case cases[] = {
      {"unit then genls", "unit: \"x/a.html\"\ngenls: \"b.html\"\n", {{"b.html", {"a.html"}}}},
      {"last child in order", "unit: \"a.html\"\ngenls: \"index.html\"\nunit: \"b.html\"\ngenls: \"index.html\"\n",
       {{"index.html", {"a.html", "b.html"}}}},
      {"genls before any unit", "genls: \"b.html\"\nunit: \"a.html\"\n", {}},
      {"colon at position 32 or later", std::string(32, ' ') + "unit: \"a.html\"\ngenls: \"b.html\"\n", {}},
      {"colon at position 31", std::string(26, ' ') + "unit: \"a.html\"\ngenls: \"b.html\"\n", {{"b.html", {"a.html"}}}},
      {"commands ignore case and other commands", "UNIT: \"a.html\"\nname: \"zzz\"\nGenLS: \"B.HTML\"\n",
       {{"b.html", {"a.html"}}}},
      {"unit that names no page ends the current unit", "unit: \"a.html\"\nunit: \"nope.html\"\ngenls: \"b.html\"\n", {}},
      {"missing closing quote", "unit: \"a.html\ngenls: \"b.html\n", {{"b.html", {"a.html"}}}},
      {"backslash path", "unit: \"x\\\\a.html\"\ngenls: \"y\\\\b.html\"\n", {{"b.html", {"a.html"}}}},
      {"crlf lines", "unit: \"a.html\"\r\ngenls: \"b.html\"\r\n", {{"b.html", {"a.html"}}}},
      {"crlf lines without closing quotes", "unit: \"a.html\r\ngenls: \"b.html\r\n", {{"b.html", {"a.html"}}}},
      {"over-long line is cut, next line intact",
       "unit: \"a.html\"" + std::string(3000, ' ') + "\ngenls: \"b.html\"\n", {{"b.html", {"a.html"}}}},
  };
  // One scratch directory serves every case; each write of map.mcf replaces the previous case's
  // file.
  ScratchDir dir;
  for (const Case& c : cases) {
    Site* site = createsite(kSession);
    for (const char* n : {"index.html", "a.html", "b.html"}) addpage(site, "/s", n);
    fw_copy(site->mcfPath, dir.write("map.mcf", c.mcf).c_str());
    readMCF(site);
    EXPECT_EQ(tree(site), c.want) << c.name;
    destroysite(site);
  }
}

TEST(ReadMCF, UnitUnderSeveralParentsKeepsTheLastAsParent) {
  ScratchDir dir;
  Site* site = createsite(kSession);
  for (const char* n : {"index.html", "a.html", "b.html"}) addpage(site, "/s", n);
  fw_copy(site->mcfPath, dir.write("map.mcf", "unit: \"a.html\"\ngenls: \"index.html\"\ngenls: \"b.html\"\n").c_str());
  // a.html is appended to both parents' child lists, but its parent pointer ends at b.html, the
  // last genls.
  readMCF(site);
  PageNode* a = pagenamed(site, "a.html");
  EXPECT_EQ(a->parent, pagenamed(site, "b.html"));
  EXPECT_EQ(childnames(pagenamed(site, "index.html")), std::vector<std::string>{"a.html"});
  EXPECT_EQ(childnames(pagenamed(site, "b.html")), std::vector<std::string>{"a.html"});
  destroysite(site);
}

// The sitemapper page of a site: its parameter line lists the home page and
// the entries with their depth.
std::string sitemapper(const std::string& entries) {
  // The entries go into the value of the source_file parameter. They are separated by *, and each
  // begins with one # per level below the home page.
  return "<html><applet code=\"Map.class\">\n<param name=\"source_file\" value=\"" + entries +
         "\">\n</applet></html>\n";
}

struct SmPage {
  const char* subdir;  // below the Sandbox, "" for its root
  const char* name;
};

// Points ftpDirectory at the scratch directory, so the Sandbox is dir/000000000001. Each page is
// added under its real directory, and the same directory and name pairs, tab separated, are
// written to temp.fls next to the sitemapper page. That page's path goes into sitemapPath, so the
// site must be destroyed by the caller.
Site* smsite(const ScratchDir& dir, const std::vector<SmPage>& pages, const std::string& entries) {
  setftpdirectory(dir.path());
  std::string sandbox = dir.path() + "/" + kSession;
  Site* site = createsite(kSession);
  std::string list;
  for (const SmPage& p : pages) {
    // An empty subdir means the Sandbox root, so no slash or subdirectory is appended.
    std::string d = sandbox + (p.subdir[0] ? std::string("/") + p.subdir : "");
    addpage(site, d.c_str(), p.name);
    list += d + "\t" + p.name + "\n";
  }
  dir.write(std::string(kSession) + "/temp.fls", list);
  fw_copy(site->sitemapPath, dir.write(std::string(kSession) + "/XRQSite.html", sitemapper(entries)).c_str());
  return site;
}

TEST(ReadSM, BuildsTheTreeFromTheEntryDepths) {
  struct Case {
    const char* name;
    std::vector<SmPage> pages;
    std::string entries;
    Tree want;
  };
  const Case cases[] = {
      {"flat upload",
       {{"", "index.html"}, {"", "a.html"}, {"", "b.html"}, {"", "c.html"}, {"", "d.html"}},
       "./index.html*#./a.html*##./a/b.html*##./a/c.html*#./d.html*",
       {{"index.html", {"a.html", "d.html"}}, {"a.html", {"b.html", "c.html"}}}},
      {"back up two levels",
       {{"", "index.html"}, {"", "a.html"}, {"", "b.html"}, {"", "c.html"}, {"", "d.html"}},
       "./index.html*#./a.html*##./a/b.html*###./a/b/c.html*##./a/d.html*",
       {{"index.html", {"a.html"}}, {"a.html", {"b.html", "d.html"}}, {"b.html", {"c.html"}}}},
      {"text after the last star is ignored", {{"", "index.html"}, {"", "a.html"}}, "./index.html*#./a.html*#./zz",
       {{"index.html", {"a.html"}}}},
      {"depth 100 is skipped", {{"", "index.html"}, {"", "a.html"}, {"", "b.html"}},
       "./index.html*#./a.html*" + std::string(100, '#') + "./b.html*", {{"index.html", {"a.html"}}}},
      {"entry naming no page", {{"", "index.html"}, {"", "a.html"}}, "./index.html*#./gone.html*#./a.html*",
       {{"index.html", {"a.html"}}}},
      {"entry without a directory part is skipped", {{"", "index.html"}, {"", "a.html"}, {"", "b.html"}},
       "./index.html*#./a.html*##b.html*", {{"index.html", {"a.html"}}}},
      {"site section, repeated name on a branch stops the map",
       {{"", "index.html"}, {"", "page.html"}, {"page", "page.html"}, {"", "b.html"}},
       "./index.html*#./page.html*##./page/page.html*#./b.html*",
       {{"index.html", {"page.html"}}}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    // Called before each readSM so that every case starts from an empty level stack.
    resetlevelstack();
    Site* site = smsite(dir, c.pages, c.entries);
    readSM(site);
    EXPECT_EQ(tree(site), c.want) << c.name;
    destroysite(site);
  }
}

TEST(ReadSM, SiteSectionLinksEachPageUnderItsOwnDirectorysParent) {
  ScratchDir dir;
  resetlevelstack();
  Site* site = smsite(dir,
                      {{"", "index.html"}, {"", "x.html"}, {"x", "page.html"}, {"", "y.html"}, {"y", "page.html"}},
                      "./index.html*#./x.html*##./x/page.html*#./y.html*##./y/page.html*");
  readSM(site);
  // Two pages named page.html in different directories make readSM set the global publishType to a
  // site-section publish.
  EXPECT_EQ(publishType, PUBLISH_SITE_SECTION);
  PageNode* xpage = site->firstPage->next->next;
  PageNode* ypage = xpage->next->next;
  EXPECT_EQ(xpage->parent, pagenamed(site, "x.html"));
  EXPECT_EQ(ypage->parent, pagenamed(site, "y.html"));
  EXPECT_EQ(childnames(site->firstPage), (std::vector<std::string>{"x.html", "y.html"}));
  destroysite(site);
}

// Map mode of the site tree run: the home page is the first page without a
// parent, subtrees inherit their ancestor's database, unmapped pages are
// orphans placed in the home page's database, and a cyclic map ends.
TEST(SiteTreeWithMap, PlacesSubtreesAndOrphans) {
  ScratchDir dir;
  Site* site = createsite(kSession);
  DatabaseNode* a = siteadddb(site, "a.nsf", "A", 1);
  DatabaseNode* b = siteadddb(site, "b.nsf", "B", 1);
  addpage(site, "/s", "index.html")->db = a;
  addpage(site, "/s", "sec.html")->db = b;
  addpage(site, "/s", "child.html");
  addpage(site, "/s", "orphan.html");
  addpage(site, "/s", "self.html");
  // sec.html hangs under index.html and child.html under sec.html, so child.html has no database
  // of its own and must inherit b.nsf. self.html names itself as parent, and orphan.html appears
  // in no unit.
  fw_copy(site->mcfPath, dir.write("m.mcf",
                                   "unit: \"sec.html\"\ngenls: \"index.html\"\n"
                                   "unit: \"child.html\"\ngenls: \"sec.html\"\n"
                                   "unit: \"self.html\"\ngenls: \"self.html\"\n")
                             .c_str());
  ASSERT_EQ(runsitetree(site), 0);
  EXPECT_STREQ(site->homePage->name, "index.html");
  EXPECT_EQ(pagenamed(site, "child.html")->db, b);
  EXPECT_EQ(pagenamed(site, "orphan.html")->db, a);
  // A page that is its own parent is placed as an orphan, in the home page's database.
  EXPECT_EQ(pagenamed(site, "self.html")->db, a);
  // No asset database was declared, so the run picks the home page's.
  EXPECT_EQ(site->assetDb, a);
  destroysite(site);
}

TEST(SiteTreeWithMap, AMapWhereEveryPageHasAParentStillEnds) {
  ScratchDir dir;
  Site* site = createsite(kSession);
  DatabaseNode* a = siteadddb(site, "a.nsf", "A", 1);
  addpage(site, "/s", "index.html")->db = a;
  addpage(site, "/s", "b.html");
  // index.html and b.html name each other as parent, a two-page cycle. runsitetree must still
  // return and give b.html the home page's database.
  fw_copy(site->mcfPath, dir.write("m.mcf",
                                   "unit: \"index.html\"\ngenls: \"b.html\"\n"
                                   "unit: \"b.html\"\ngenls: \"index.html\"\n")
                             .c_str());
  ASSERT_EQ(runsitetree(site), 0);
  EXPECT_STREQ(site->homePage->name, "index.html") << "no orphan: the first page with a database";
  EXPECT_EQ(pagenamed(site, "b.html")->db, a);
  destroysite(site);
}

}  // namespace
