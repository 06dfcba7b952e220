/*
 * Maps each AssetLink of a site, except ASSET_NODE links, to its new URL in four passes over the
 * asset list, each reading what the one before wrote. Pass 1 builds nurl from ourl. Pass 2 sets
 * kind and narrows one prefix, held in common, across the local nurls. Pass 3 drops that prefix's
 * length from each local nurl. Pass 4 rewrites local HTML links to their page's URL and local
 * media to the asset database's URL, filling target and db; a last walk then turns spaces into '+'
 * in every nurl.
 */
#include "import/mapassets.h"

#include <string.h>

#include "host/loglevel.h"
#include "import/site.h"
#include "notesapi/addin.h"
#include "util/fwtext.h"

namespace {

// A reference written with a drive letter (c:\x.gif) is a local file to
// the original system; it stays one here, without its drive.
int hasdrive(const char* key) {
  // key[1] is read only when key[0] is a letter, so a one-character key stops at its terminator.
  // Example: "C:\x.gif" gives 1, while "!x.gif" and "C" give 0.
  char c = key[0];
  return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && key[1] == ':';
}

const size_t kWorkSize = 1024;
const size_t kCommonSize = 256;
const size_t kAnchorSize = 256;

// Pass 1: the key as a path from the upload's root, or, for any other
// reference, its own text with '/' separators back in place.
void rawurl(AssetLink* link) {
  // Example: "c:\pics\a.gif" becomes "\pics\a.gif" and "a!b.gif" becomes "a/b.gif"; a key starting
  // with '!' is copied unchanged, keeping the '!' that pass 2 tests.
  char work[kWorkSize];
  fw_copy(work, link->ourl);
  if (hasdrive(work))
    fw_dropfront(work, 2);
  else if (work[0] != '!')
    fw_replacechar(work, '!', '/');
  fw_copy(link->nurl, work);
  logabove(4, 0, "XRQIMP: '%s' --> '%s'", link->ourl, link->nurl);
}

int ishtmlextension(const char* url) {
  // The extension runs from the last '.' before any '#' to the '#' or the end, dot included, and
  // is compared with case ignored. Example: "!d!Home.HTM#top" gives ".HTM", a match; "!d.x!page"
  // gives ".x!page", no match.
  const char* hash = strchr(url, '#');
  size_t end = hash != NULL ? (size_t)(hash - url) : strlen(url);
  const char* dot = NULL;
  for (size_t i = 0; i < end; i++)
    if (url[i] == '.') dot = url + i;
  if (dot == NULL) return 0;
  char ext[kWorkSize];
  fw_copyn(ext, dot, (size_t)(url + end - dot));
  return fw_casecmp(ext, ".htm") == 0 || fw_casecmp(ext, ".html") == 0 || fw_casecmp(ext, ".shtml") == 0;
}

// Cuts common at the first position where both texts have a character and
// the characters differ.
void narrowcommon(char* common, const char* url) {
  // Text past the end of url stays in common, and the cut is per character, not per path
  // component: "!s!img!a.gif" against "!s!index.htm" leaves "!s!i".
  for (size_t i = 0; common[i] != '\0' && url[i] != '\0'; i++) {
    if (common[i] != url[i]) {
      common[i] = '\0';
      return;
    }
  }
}

// Pass 2: kind, and the path that every local file shares.
void classify(AssetLink* link, char* common) {
  if (link->nurl[0] != '!') {
    link->kind = ASSET_NOT_LOCAL;
    return;
  }
  link->kind = ishtmlextension(link->nurl) ? ASSET_LOCAL_HTML : ASSET_LOCAL_MEDIA;
  // The first local nurl seeds common, cut to kCommonSize - 1 characters; each later one can only
  // shorten it. Non-local links leave common alone.
  if (common[0] == '\0')
    fw_copy(common, kCommonSize, link->nurl);
  else
    narrowcommon(common, link->nurl);
  logabove(4, 0, "XRQIMP:  url='%s'  commonpath='%s'", link->nurl, common);
}

// Pass 3: local files relative to the shared path.
void relativeurl(AssetLink* link, size_t commonLength) {
  if (link->nurl[0] == '!') fw_dropfront(link->nurl, commonLength);
  logabove(4, 0, "XRQIMP: newURL='%s'", link->nurl);
}

const char* dbpath(const DatabaseNode* db) { return db != NULL ? db->path : ""; }

void pageurl(Site* site, AssetLink* link) {
  logabove(4, 0, "XRQIMP: LOCALHTML Searching for page '%s'", link->ourl);
  char key[kWorkSize];
  char anchor[kAnchorSize] = "";
  // The page is searched by ourl, not by the nurl of passes 1 to 3. The '#' anchor is split off
  // and kept for the new URL, and sitefindpagekey compares the rest with each page's dir!name,
  // case ignored.
  fw_copy(key, link->ourl);
  char* hash = strchr(key, '#');
  if (hash != NULL) {
    fw_copy(anchor, hash);
    *hash = '\0';
  }
  PageNode* page = sitefindpagekey(site, key);
  if (page == NULL) {
    logabove(4, 0, "XRQIMP: LOCALHTML COULD NOT FIND page...");
    return;
  }
  if (loggingabove(4)) {
    char found[PAGE_KEY_SIZE];
    pagekey(page, found, sizeof found);
    logabove(4, 0, "XRQIMP:  Checking against '%s'", found);
    logabove(4, 0, "XRQIMP: FOUND page...");
  }
  char url[NEW_URL_SIZE];
  // Example: db path "web.nsf", page "index.htm" and anchor "#top" give
  // "/web.nsf/htmlmedia/index.htm#top". A page with no db gives an empty first segment.
  fw_format(url, sizeof url, "/%s/%s/%s%s", dbpath(page->db), MEDIA_VIEW, page->name, anchor);
  fw_copy(link->nurl, url);
  fw_copy(link->target, page->name);
  link->db = page->db;
}

void mediaurl(Site* site, AssetLink* link) {
  // Reads the nurl left by pass 3 and keeps only the text after its last '!', so the URL holds the
  // file name without its directory.
  const char* bang = strrchr(link->nurl, '!');
  char file[kWorkSize];
  char anchor[kAnchorSize] = "";
  fw_copy(file, bang != NULL ? bang + 1 : link->nurl);
  char* hash = strchr(file, '#');
  if (hash != NULL) {
    fw_copy(anchor, hash);
    *hash = '\0';
  }
  char url[NEW_URL_SIZE];
  const char* path = dbpath(site->assetDb);
  if (anchor[0] != '\0')
    fw_format(url, sizeof url, "/%s/%s/%s/$file/%s%s", path, MEDIA_VIEW, file, file, anchor);
  else
    fw_format(url, sizeof url, "/%s/%s/%s/$file/%s", path, MEDIA_VIEW, file, file);
  fw_copy(link->nurl, url);
  fw_copy(link->target, file);
  link->db = site->assetDb;
}

}  // namespace

int islocalkey(const char* key) { return key[0] == '!' || hasdrive(key); }

int mapassets(Site* site) {
  if (site == NULL) return -1;
  logabove(3, 0, "XRQIMP: Running Site Assets List...");
  logabove(3, 0, "XRQIMP: Pass 1...");
  // ASSET_NODE links are skipped by passes 1 to 4; only the final space replacement touches them.
  for (AssetLink* link = site->firstAsset; link != NULL; link = link->next)
    if (link->kind != ASSET_NODE) rawurl(link);

  logabove(3, 0, "XRQIMP: Pass 2...");
  char common[kCommonSize] = "";
  for (AssetLink* link = site->firstAsset; link != NULL; link = link->next)
    if (link->kind != ASSET_NODE) classify(link, common);

  logabove(3, 0, "XRQIMP: Pass 3...");
  size_t commonLength = strlen(common);
  for (AssetLink* link = site->firstAsset; link != NULL; link = link->next)
    if (link->kind != ASSET_NODE) relativeurl(link, commonLength);

  logabove(3, 0, "XRQIMP: Pass 4...");
  for (AssetLink* link = site->firstAsset; link != NULL; link = link->next) {
    if (link->kind == ASSET_LOCAL_HTML)
      pageurl(site, link);
    else if (link->kind == ASSET_LOCAL_MEDIA)
      mediaurl(site, link);
  }
  for (AssetLink* link = site->firstAsset; link != NULL; link = link->next) {
    // Runs over every link, including ASSET_NODE, non-local ones and HTML pages that were not
    // found.
    fw_replacechar(link->nurl, ' ', '+');
    logabove(4, 0, "XRQIMP: ourl-> '%s'  nurl-> '%s'", link->ourl, link->nurl);
  }
  logabove(3, 0, "XRQIMP: DONE Running Site Assets List.");
  return 0;
}

void dumpassets(Site* site) {
  if (site == NULL) return;
  for (AssetLink* link = site->firstAsset; link != NULL; link = link->next)
    AddInLogMessageText("XRQIMP: asset ourl->'%s'  nurl->'%s'", 0, link->ourl, link->nurl);
}
