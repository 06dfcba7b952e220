/*
 * Tests runsitetree and placepages on sites built from small tables of databases and pages.
 * buildsite adds the databases in order and ties each page to one by index. pagedbs reads back
 * every page's database path in list order, with - for none. The checks cover the home page
 * choice, the database each page ends up in, the asset database, the database of views, and cycles
 * in the page links.
 */
#include "import/sitetree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/site.h"
#include "tests/import/import_helpers.h"

namespace {

struct PageSpec {
  const char* dir;
  const char* name;
  int db;  // index into the case's databases, -1 for none
};
struct DbSpec {
  const char* path;
  // Passed to siteadddb as its last argument. In the cases, databases with 0 hold the assets only
  // when no database has 1.
  int assetcandidate;
};

Site* buildsite(const std::vector<DbSpec>& dbs, const std::vector<PageSpec>& pages) {
  Site* site = createsite("000000000001");
  std::vector<DatabaseNode*> nodes;
  // The path is given as the title too, which the tests never read.
  for (const DbSpec& d : dbs) nodes.push_back(siteadddb(site, d.path, d.path, d.assetcandidate));
  for (const PageSpec& p : pages) addpage(site, p.dir, p.name)->db = p.db >= 0 ? nodes[(size_t)p.db] : nullptr;
  return site;
}

std::vector<std::string> pagedbs(Site* site) {
  std::vector<std::string> out;
  for (PageNode* p = site->firstPage; p != nullptr; p = p->next) out.push_back(p->db ? p->db->path : "-");
  return out;
}

// Linear sites (no map file): the home page, every page's database and the
// asset database, or the failure.
TEST(SiteTree, PlacesALinearSite) {
  struct Case {
    const char* name;
    std::vector<DbSpec> dbs;
    std::vector<PageSpec> pages;
    int rc;
    const char* home;
    std::vector<std::string> placed;
    const char* assetDb;
  };
  // The home page is the first page named index.html, index.htm or index.shtml in any case.
  // Failing that, it is the first page with a database. A home page without a database borrows
  // one, and every other page ends with a database. rc is 1 when no page has a database or there
  // are no pages. With two site databases, the home page's database holds the assets.
  const Case cases[] = {
      {"first index name in list order, case ignored",
       {{"x.nsf", 1}},
       {{"/s", "a.html", 0}, {"/s", "INDEX.HTML", -1}, {"/s", "index.htm", -1}},
       0, "INDEX.HTML", {"x.nsf", "x.nsf", "x.nsf"}, "x.nsf"},
      {"home borrows the db of a page named like index, others walk to an asset candidate",
       {{"a.nsf", 1}, {"view.nsf", 0}, {"c.nsf", 1}},
       {{"/s", "p.html", 0}, {"/s", "index.html", -1}, {"/s", "q.html", -1}, {"/s/sub", "Index2.html", 1}},
       0, "index.html", {"a.nsf", "view.nsf", "c.nsf", "view.nsf"}, "a.nsf"},
      {"no index page: the first page with a db",
       {{"x.nsf", 1}},
       {{"/s", "a.html", -1}, {"/s", "b.html", 0}, {"/s", "c.html", -1}},
       0, "b.html", {"x.nsf", "x.nsf", "x.nsf"}, "x.nsf"},
      {"index.shtml counts", {{"x.nsf", 1}}, {{"/s", "a.html", 0}, {"/s", "Index.SHTML", -1}}, 0, "Index.SHTML",
       {"x.nsf", "x.nsf"}, "x.nsf"},
      {"no database anywhere", {}, {{"/s", "index.html", -1}, {"/s", "a.html", -1}}, 1, "index.html", {"-", "-"},
       nullptr},
      {"no page has a database, no index", {}, {{"/s", "a.html", -1}}, 1, nullptr, {"-"}, nullptr},
      {"no pages", {{"x.nsf", 1}}, {}, 1, nullptr, {}, nullptr},
      {"only view databases: the last is the asset db",
       {{"v1.nsf", 0}, {"v2.nsf", 0}},
       {{"/s", "index.html", 1}, {"/s", "a.html", 0}, {"/s", "b.html", -1}},
       0, "index.html", {"v2.nsf", "v1.nsf", "v1.nsf"}, "v2.nsf"},
      {"two site dbs: the home page's holds the assets",
       {{"one.nsf", 1}, {"two.nsf", 1}},
       {{"/s", "a.html", 0}, {"/s", "index.html", 1}},
       0, "index.html", {"one.nsf", "two.nsf"}, "two.nsf"},
  };
  for (const Case& c : cases) {
    Site* site = buildsite(c.dbs, c.pages);
    EXPECT_EQ(runsitetree(site), c.rc) << c.name;
    EXPECT_STREQ(site->homePage ? site->homePage->name : nullptr, c.home) << c.name;
    EXPECT_EQ(pagedbs(site), c.placed) << c.name;
    if (c.rc == 0) {
      EXPECT_STREQ(site->assetDb ? site->assetDb->path : nullptr, c.assetDb) << c.name;
    }
    destroysite(site);
  }
}

TEST(SiteTree, KeepsADeclaredAssetDbAndGivesViewsTheirPagesDb) {
  Site* site = buildsite({{"a.nsf", 1}, {"assets.nsf", 1}}, {{"/s", "index.html", 0}, {"/s", "v.html", -1}});
  // lastdb is assets.nsf, the second database added. It is declared as the asset database before
  // the run, so the test can check it is kept rather than replaced by a.nsf.
  site->assetDb = site->lastdb;
  VIEWDEF* view = siteaddview(site);
  VIEWDEF* placed = siteaddview(site);
  placed->db = site->lastdb;
  // view sits on v.html, which has no database until the run gives it a.nsf, the head database.
  pagenamed(site, "v.html")->view = view;
  pagenamed(site, "index.html")->view = placed;
  ASSERT_EQ(runsitetree(site), 0);
  EXPECT_STREQ(site->assetDb->path, "assets.nsf");
  EXPECT_EQ(view->db, site->headdb) << "a view without db takes its page's";
  EXPECT_EQ(placed->db, site->lastdb) << "a view with a db keeps it";
  destroysite(site);
}

// A map can make a page its own ancestor; the walk must end and still
// place every page.
TEST(SiteTree, PlacePagesEndsOnCycles) {
  Site* site = buildsite({{"a.nsf", 1}}, {{"/s", "index.html", 0}, {"/s", "b.html", -1}, {"/s", "c.html", -1}});
  PageNode* home = site->firstPage;
  PageNode* b = home->next;
  PageNode* c = b->next;
  home->descend = b;
  b->descend = c;
  c->descend = home;  // index -> b -> c -> index
  // The sibling links loop back to b, so following descend and sibling alone never reaches a null
  // pointer.
  c->sibling = b;     // and a sibling pointing back up
  b->sibling = b;     // and b its own sibling
  placepages(site, home, home->db);
  EXPECT_EQ(b->db, home->db);
  EXPECT_EQ(c->db, home->db);
  destroysite(site);
}

}  // namespace
