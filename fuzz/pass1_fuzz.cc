// Pass 1 over up to four pages of one site (split at two NUL bytes): the
// scan, the special tags and the form capture on malformed pages. The model
// must come out consistent and be freed whole.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_helpers.h"
#include "html/pass1.h"
#include "html/tokenizer.h"
#include "import/site.h"

// Picked by bits 3 and up of the first byte, modulo the five entries: a Sandbox-like path, the
// root, an empty string, a deep path and a long one.
static const char* const dirs[] = {"/srv/ftp/000000000123", "/", "", "/srv/ftp/000000000123/a/b/c/d",
                                   ("/very/long/directory/name/that/goes/on/and/on/and/on/well/past/the/"
                                    "width/of/the/page/directory/field/of/one/hundred/and/twenty/eight/chars")};

// Each of the four lists is walked and counted; a count that disagrees with the site's stored one,
// as from a node lost or linked twice, aborts the run.
static void checkmodel(const Site* site) {
  int pages = 0, assets = 0, dbs = 0, views = 0;
  for (PageNode* p = site->firstPage; p != NULL; p = p->next) pages++;
  for (AssetLink* a = site->firstAsset; a != NULL; a = a->next) assets++;
  for (DatabaseNode* d = site->headdb; d != NULL; d = d->next) dbs++;
  for (VIEWDEF* v = site->firstView; v != NULL; v = v->next) views++;
  if (pages != site->pageCount || assets != site->assetCount || dbs != site->dbCount || views != site->viewCount) {
    abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzsettings(data[0]);
  // These globals outlive one input, so they are cleared before each run.
  javascriptPending = javascriptUrls = 0;
  Site* site = createsite("000000000123");
  if (site == NULL) return 0;
  std::string input((const char*)data + 1, size - 1);
  size_t start = 0;
  // Pages are split at two NUL bytes: after byte 0, the bytes A, NUL, NUL give page "A" and then
  // an empty page, since start then equals the input size and the test still admits it.
  for (int i = 0; i < 4 && start <= input.size(); i++) {
    size_t end = input.find(std::string("\0\0", 2), start);
    if (end == std::string::npos) end = input.size();
    const char* dir = dirs[(data[0] >> 3) % (sizeof dirs / sizeof dirs[0])];
    char name[16];
    snprintf(name, sizeof name, "p%d.html", i);
    PageNode* page = addpage(site, dir, name);
    if (page == NULL) break;
    FILE* f = fuzzstream((const uint8_t*)input.data() + start, end - start);
    if (f == NULL) break;
    scanhtmlforURLs(site, page, f);
    fclose(f);
    start = end + 2;
  }
  checkmodel(site);
  destroysite(site);
  return 0;
}
