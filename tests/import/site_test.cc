#include "import/site.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "util/fwtext.h"

namespace {

TEST(SiteModel, AddPageTurnsSeparatorsAndCutsToTheFieldWidths) {
  struct Case {
    const char* name;
    std::string dir, file;
    std::string wantDir, wantName;
  };
  const Case cases[] = {
      {"posix path", "/data/xrq/000000000001/sub", "a.html", "!data!xrq!000000000001!sub", "a.html"},
      {"backslashes", "C:\\web\\site", "b.htm", "C:!web!site", "b.htm"},
      {"mixed", "C:/web\\site/x", "c.html", "C:!web!site!x", "c.html"},
      {"long dir cut to 127", "/" + std::string(200, 'd'), "d.html", "!" + std::string(126, 'd'), "d.html"},
      {"long name cut to 63", "/x", std::string(100, 'n'), "!x", std::string(63, 'n')},
  };
  for (const Case& c : cases) {
    Site* site = createsite("000000000001");
    PageNode* page = addpage(site, c.dir.c_str(), c.file.c_str());
    ASSERT_NE(page, nullptr) << c.name;
    EXPECT_EQ(page->dir, c.wantDir) << c.name;
    EXPECT_EQ(page->name, c.wantName) << c.name;
    EXPECT_EQ(site->pageCount, 1) << c.name;
    destroysite(site);
  }
}

TEST(SiteModel, SessionIsCutTo16Characters) {
  Site* site = createsite("12345678901234567890");
  EXPECT_STREQ(site->session, "1234567890123456");
  destroysite(site);
}

// Every lookup must answer what a walk from the head answers: the first node
// in list order with the key, ignoring case. Checked on a site with many
// case-variant duplicates, with the index in use and after it gave up.
class LookupEqualsWalk : public ::testing::TestWithParam<bool> {};

AssetLink* walkasset(Site* s, const char* k) {
  for (AssetLink* a = s->firstAsset; a; a = a->next)
    if (fw_casecmp(a->ourl, k) == 0) return a;
  return nullptr;
}
DatabaseNode* walkdb(Site* s, const char* k) {
  for (DatabaseNode* d = s->headdb; d; d = d->next)
    if (fw_casecmp(d->path, k) == 0) return d;
  return nullptr;
}
std::vector<PageNode*> walkpages(Site* s, const char* name) {
  std::vector<PageNode*> out;
  for (PageNode* p = s->firstPage; p; p = p->next)
    if (fw_casecmp(p->name, name) == 0) out.push_back(p);
  return out;
}
PageNode* walkpagekey(Site* s, const char* key) {
  char buf[PAGE_KEY_SIZE];
  for (PageNode* p = s->firstPage; p; p = p->next) {
    fw_format(buf, sizeof buf, "%s!%s", p->dir, p->name);
    if (fw_casecmp(buf, key) == 0) return p;
  }
  return nullptr;
}

std::string randomcase(std::mt19937& rng, std::string s) {
  for (char& c : s)
    if (rng() & 1) c = (char)toupper((unsigned char)c);
  return s;
}

TEST_P(LookupEqualsWalk, OnEveryKindOfKey) {
  std::mt19937 rng(7);
  Site* site = createsite("000000000001");
  std::vector<std::string> keys;
  // Few distinct names and dirs, so that names repeat across directories and
  // keys repeat with other cases; "a!b"+"c" and "a"+"b!c" share a page key.
  const char* dirs[] = {"/s", "/s/a", "/s/A", "/s/a/b", "/s/a!b"};
  const char* names[] = {"index.html", "b!c", "page.html", "x.htm"};
  for (int i = 0; i < 400; i++) {
    std::string dir = randomcase(rng, dirs[rng() % 5]);
    std::string name = randomcase(rng, names[rng() % 4]);
    addpage(site, dir.c_str(), name.c_str());
    std::string key = randomcase(rng, "!s!img" + std::to_string(rng() % 60) + ".gif");
    siteaddasset(site, key.c_str());
    std::string path = randomcase(rng, "db" + std::to_string(rng() % 30) + ".nsf");
    siteadddb(site, path.c_str(), "", 1);
    keys.push_back(key);
    keys.push_back(path);
    keys.push_back(name);
    keys.push_back(dir);
  }
  // Keys longer than the fields can never match a stored, cut field.
  keys.push_back(std::string(1100, 'a'));
  keys.push_back("missing");
  for (const char* d : dirs)
    for (const char* n : names) {
      std::string key = std::string(d) + "!" + n;
      fw_replacechar(key.data(), '/', '!');
      keys.push_back(randomcase(rng, key));
    }
  if (GetParam()) {
    site->pagesByName.failed = site->pagesByKey.failed = 1;
    site->dbsByPath.failed = site->assetsByUrl.failed = 1;
  }
  for (const std::string& k : keys) {
    const char* key = k.c_str();
    EXPECT_EQ(sitefindasset(site, key), walkasset(site, key)) << key;
    EXPECT_EQ(sitefinddb(site, key), walkdb(site, key)) << key;
    EXPECT_EQ(sitefindpagekey(site, key), walkpagekey(site, key)) << key;
    std::vector<PageNode*> got;
    for (PageNode* p = sitefindpage(site, key); p; p = sitenextpagenamed(site, p)) got.push_back(p);
    EXPECT_EQ(got, walkpages(site, key)) << key;
  }
  destroysite(site);
}

INSTANTIATE_TEST_SUITE_P(IndexAndFallback, LookupEqualsWalk, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "IndexGaveUp" : "Index"; });

TEST(SiteModel, TeardownFreesEveryListAndOwnedRecord) {
  // Run under the sanitizers: a double free of a view that a page and a form
  // refer to, or a leaked field, keyword or column, fails here.
  Site* site = createsite("000000000001");
  PageNode* page = addpage(site, "/s", "order.html");
  DatabaseNode* db = siteadddb(site, "site.nsf", "Site", 1);
  page->db = db;
  VIEWDEF* declared = siteaddview(site);
  page->view = declared;
  viewaddcolumn(declared, "Name", "Name");
  FormData* form = pageaddform(page);
  VIEWDEF* formview = siteaddview(site);
  form->view = formview;
  FIELDNODE* field = newfield("size");
  fieldaddkeyword(field, "S");
  fieldaddkeyword(field, "M");
  formappendfield(form, field);
  freefield(newfield("dropped"));
  siteaddasset(site, "!s!order.html");
  EXPECT_EQ(site->viewCount, 2);
  EXPECT_STREQ(field->keywords->next->value, "M");
  destroysite(site);
  destroysite(nullptr);
}

}  // namespace
