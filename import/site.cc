/*
 * Builds, searches and frees the Site model. Each creator callocs a node and links it at the tail
 * of its list: pages, databases and AssetLinks through a last pointer, the other lists by walking
 * to the end. Nodes of those three lists are also added to the site's KeyIndexes, whose match and
 * chain callbacks are defined at the top. Lookups ask the index unless it is marked failed, and
 * otherwise walk the list by the same case-blind rule. destroysite frees the lists in a fixed
 * order, then the indexes, then the Site.
 */
#include "import/site.h"

#include <stdlib.h>

#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "sessionlog/userlog.h"
#include "util/fwtext.h"

namespace {

// Each match/chain pair lets a KeyIndex compare keys with case ignored and gives it the address of
// the node's own same* link for nodes with equal keys.
int pagenamematch(const void* r, const char* key) { return fw_casecmp(((const PageNode*)r)->name, key) == 0; }
void** pagenamechain(void* r) { return (void**)&((PageNode*)r)->sameName; }

// The key is rebuilt for every comparison, because a PageNode stores only dir and name.
int pagekeymatch(const void* r, const char* key) {
  char buf[PAGE_KEY_SIZE];
  pagekey((const PageNode*)r, buf, sizeof buf);
  return fw_casecmp(buf, key) == 0;
}
void** pagekeychain(void* r) { return (void**)&((PageNode*)r)->sameKey; }

int dbmatch(const void* r, const char* key) { return fw_casecmp(((const DatabaseNode*)r)->path, key) == 0; }
void** dbchain(void* r) { return (void**)&((DatabaseNode*)r)->samePath; }

int assetmatch(const void* r, const char* key) { return fw_casecmp(((const AssetLink*)r)->ourl, key) == 0; }
void** assetchain(void* r) { return (void**)&((AssetLink*)r)->sameUrl; }

// next is read before freefield, which frees the node and its keywords.
void freefields(FIELDNODE* field) {
  while (field != NULL) {
    FIELDNODE* next = field->next;
    logabove(4, 0, "XRQIMP: releasing field %s...", field->name);
    freefield(field);
    field = next;
  }
}

// A page's view is not freed here; it belongs to the view list, and freeviews releases it.
void freepages(Site* site) {
  PageNode* page = site->firstPage;
  while (page != NULL) {
    PageNode* next = page->next;
    if (page->form != NULL) {
      logabove(3, 0, "XRQIMP: Form on this page...releasing fields");
      freefields(page->form->fields);
      logabove(3, 0, "XRQIMP: releasing form...");
      free(page->form);
    }
    if (page->db != NULL)
      logabove(3, 0, "XRQIMP: releasing page: '%s'  db='%s'", page->name, page->db->path);
    else
      logabove(3, 0, "XRQIMP: releasing page: '%s'  db=NONE", page->name);
    free(page);
    site->pageCount--;
    page = next;
  }
  // Each freed node lowers pageCount. A count left above zero means nodes were counted that were
  // not on the list, and it is only logged.
  if (site->pageCount > 0) logabove(1, 0, "XRQIMP: Unable to free all site nodes (%d)", site->pageCount);
}

void freedbs(Site* site) {
  DatabaseNode* db = site->headdb;
  while (db != NULL) {
    DatabaseNode* next = db->next;
    logabove(3, 0, "XRQIMP: releasing db: '%s'", db->path);
    free(db);
    site->dbCount--;
    db = next;
  }
  if (site->dbCount > 0) logabove(1, 0, "XRQIMP: Unable to free all database nodes (%d)", site->dbCount);
}

void freeassets(Site* site) {
  AssetLink* link = site->firstAsset;
  while (link != NULL) {
    AssetLink* next = link->next;
    logabove(3, 0, "XRQIMP: releasing assetlink: '%s'", link->ourl);
    free(link);
    site->assetCount--;
    link = next;
  }
  if (site->assetCount > 0) logabove(1, 0, "XRQIMP: Unable to free all AssetLink nodes (%d)", site->assetCount);
}

void freeviews(Site* site) {
  VIEWDEF* view = site->firstView;
  while (view != NULL) {
    VIEWDEF* next = view->next;
    // Columns are freed with their view; their hFormula handles are not released here.
    ColumnNode* col = view->columns;
    while (col != NULL) {
      ColumnNode* nextcol = col->next;
      logabove(3, 0, "XRQIMP: releasing col '%s' in view '%s'", col->title, view->name);
      free(col);
      col = nextcol;
    }
    logabove(3, 0, "XRQIMP: releasing view: '%s'", view->name);
    free(view);
    site->viewCount--;
    view = next;
  }
  if (site->viewCount > 0) logabove(1, 0, "XRQIMP: Unable to free all View nodes (%d)", site->viewCount);
}

}  // namespace

Site* createsite(const char* session) {
  logabove(3, 0, "XRQIMP: CREATING SITE TREE...");
  // calloc zeroes every list pointer, count and handle, so every list starts empty.
  Site* site = (Site*)calloc(1, sizeof(Site));
  if (site == NULL) {
    AddInLogMessageText("XRQIMP: UNABLE TO OBTAIN MEMORY FOR THE SITE TREE", 0);
    return NULL;
  }
  // The 17-byte width cuts session to 16 characters.
  fw_copy(site->session, session);
  keyindexinit(&site->pagesByName, pagenamematch, pagenamechain);
  keyindexinit(&site->pagesByKey, pagekeymatch, pagekeychain);
  keyindexinit(&site->dbsByPath, dbmatch, dbchain);
  keyindexinit(&site->assetsByUrl, assetmatch, assetchain);
  logabove(3, 0, "XRQIMP: Created...");
  return site;
}

void destroysite(Site* site) {
  if (site == NULL) return;
  logabove(3, 0, "XRQIMP: DESTROYING SITE...");
  logabove(3, 0, "XRQIMP: DESTROYING SITE TREE...");
  // Pages go first because freepages logs page->db->path, which must still be allocated then. The
  // indexes are released only after all the lists.
  freepages(site);
  logabove(3, 0, "XRQIMP: DONE DESTROYING SITE TREE...");
  logabove(3, 0, "XRQIMP: DESTROYING Database LIST...");
  freedbs(site);
  logabove(3, 0, "XRQIMP: DONE DESTROYING Database LIST...");
  logabove(3, 0, "XRQIMP: DESTROYING AssetLink LIST...");
  freeassets(site);
  logabove(3, 0, "XRQIMP: DONE DESTROYING AssetLink LIST...");
  logabove(3, 0, "XRQIMP: DESTROYING View LIST...");
  freeviews(site);
  logabove(3, 0, "XRQIMP: DONE DESTROYING View LIST...");
  keyindexfree(&site->pagesByName);
  keyindexfree(&site->pagesByKey);
  keyindexfree(&site->dbsByPath);
  keyindexfree(&site->assetsByUrl);
  free(site);
  logabove(3, 0, "XRQIMP: DONE DESTROYING SITE...");
}

void dumpsite(Site* site) {
  if (site == NULL) return;
  AddInLogMessageText("XRQIMP: DUMPING SITE TREE...", 0);
  for (PageNode* page = site->firstPage; page != NULL; page = page->next) {
    // Logs at every log level, one block per page in list order.
    if (page->db != NULL) {
      AddInLogMessageText("XRQIMP: page '%s' db->'%s'", 0, page->name, page->db->path);
      AddInLogMessageText("XRQIMP:     database->assetcandidate=%d", 0, (int)page->db->assetcandidate);
      AddInLogMessageText("XRQIMP:     database->name=%s", 0, page->db->name);
    } else {
      AddInLogMessageText("XRQIMP: page '%s' db->NULL", 0, page->name);
    }
    if (page->next != NULL)
      AddInLogMessageText("XRQIMP:     page->next='%s'", 0, page->next->name);
    else
      AddInLogMessageText("XRQIMP:     page->next=NULL", 0);
    if (page->parent != NULL)
      AddInLogMessageText("XRQIMP:     page->parent='%s'", 0, page->parent->name);
    else
      AddInLogMessageText("XRQIMP:     page->parent=NULL, INDEX Candidate!", 0);
    if (page->descend != NULL)
      AddInLogMessageText("XRQIMP:     page->descend='%s'", 0, page->descend->name);
    else
      AddInLogMessageText("XRQIMP:     page->descend=NULL", 0);
    if (page->sibling != NULL)
      AddInLogMessageText("XRQIMP:     page->sibling='%s'", 0, page->sibling->name);
    else
      AddInLogMessageText("XRQIMP:     page->sibling=NULL", 0);
  }
}

// --- Creators -----------------------------------------------------------------

PageNode* addpage(Site* site, const char* directory, const char* fileName) {
  PageNode* page = (PageNode*)calloc(1, sizeof(PageNode));
  if (page == NULL) {
    AddInLogMessageText("XRQIMP: UNABLE to malloc space for a Tree Node!", 0);
    // Only this creator logs and calls htmlerror when allocation fails; the page is then neither
    // linked nor counted.
    htmlerror(site);
    return NULL;
  }
  if (site->lastPage != NULL)
    site->lastPage->next = page;
  else
    site->firstPage = page;
  site->lastPage = page;
  fw_copy(page->dir, directory);
  // Both separators become '!', so "site/img" and "site\img" both give dir "site!img", and with
  // fileName "a.htm" the key "site!img!a.htm".
  fw_replacechar(page->dir, '\\', '!');
  fw_replacechar(page->dir, '/', '!');
  fw_copy(page->name, fileName);
  site->pageCount++;
  // The page is indexed only after dir and name are set, because both keys are read from those
  // stored fields, which must not change afterwards.
  keyindexadd(&site->pagesByName, page, page->name);
  char key[PAGE_KEY_SIZE];
  pagekey(page, key, sizeof key);
  keyindexadd(&site->pagesByKey, page, key);
  return page;
}

// kind starts at 0 (ASSET_UNCLASSIFIED) until mapassets sets it.
AssetLink* siteaddasset(Site* site, const char* key) {
  AssetLink* link = (AssetLink*)calloc(1, sizeof(AssetLink));
  if (link == NULL) return NULL;
  fw_copy(link->ourl, key);
  if (site->lastAsset != NULL)
    site->lastAsset->next = link;
  else
    site->firstAsset = link;
  site->lastAsset = link;
  site->assetCount++;
  keyindexadd(&site->assetsByUrl, link, link->ourl);
  return link;
}

DatabaseNode* siteadddb(Site* site, const char* path, const char* name, int32_t assetcandidate) {
  DatabaseNode* db = (DatabaseNode*)calloc(1, sizeof(DatabaseNode));
  if (db == NULL) return NULL;
  fw_copy(db->path, path);
  fw_copy(db->name, name);
  db->assetcandidate = assetcandidate;
  if (site->lastdb != NULL)
    site->lastdb->next = db;
  else
    site->headdb = db;
  site->lastdb = db;
  site->dbCount++;
  keyindexadd(&site->dbsByPath, db, db->path);
  return db;
}

VIEWDEF* siteaddview(Site* site) {
  VIEWDEF* view = (VIEWDEF*)calloc(1, sizeof(VIEWDEF));
  if (view == NULL) return NULL;
  // Views have no tail pointer and no index, so each append walks the whole list; viewCount still
  // rises with each view.
  VIEWDEF** at = &site->firstView;
  while (*at != NULL) at = &(*at)->next;
  *at = view;
  site->viewCount++;
  return view;
}

ColumnNode* viewaddcolumn(VIEWDEF* view, const char* title, const char* formula) {
  ColumnNode* col = (ColumnNode*)calloc(1, sizeof(ColumnNode));
  if (col == NULL) return NULL;
  fw_copy(col->title, title);
  fw_copy(col->formula, formula);
  ColumnNode** at = &view->columns;
  while (*at != NULL) at = &(*at)->next;
  *at = col;
  return col;
}

FormData* pageaddform(PageNode* page) {
  FormData* form = (FormData*)calloc(1, sizeof(FormData));
  if (form == NULL) return NULL;
  // The new form replaces page->form outright, and setting PAGE_HAS_FORM is left to the caller.
  page->form = form;
  return form;
}

FIELDNODE* newfield(const char* name) {
  FIELDNODE* field = (FIELDNODE*)calloc(1, sizeof(FIELDNODE));
  if (field == NULL) return NULL;
  fw_copy(field->name, name);
  return field;
}

void formappendfield(FormData* form, FIELDNODE* field) {
  // next is cleared first so the appended field ends the list even if it carried a stale link.
  field->next = NULL;
  FIELDNODE** at = &form->fields;
  while (*at != NULL) at = &(*at)->next;
  *at = field;
}

void freefield(FIELDNODE* field) {
  // NULL does nothing. Only the field's own keywords are freed with it, not any field it links to.
  if (field == NULL) return;
  FIELDKWNODE* kw = field->keywords;
  while (kw != NULL) {
    FIELDKWNODE* next = kw->next;
    free(kw);
    kw = next;
  }
  free(field);
}

FIELDKWNODE* fieldaddkeyword(FIELDNODE* field, const char* value) {
  FIELDKWNODE* kw = (FIELDKWNODE*)calloc(1, sizeof(FIELDKWNODE));
  if (kw == NULL) return NULL;
  fw_copy(kw->value, value);
  FIELDKWNODE** at = &field->keywords;
  while (*at != NULL) at = &(*at)->next;
  *at = kw;
  return kw;
}

// --- Lookups ------------------------------------------------------------------
// A failed index (no memory to grow it) is replaced by the walk it stands for.

void pagekey(const PageNode* page, char* buf, size_t size) {
  // Each step is cut to size. With PAGE_KEY_SIZE (dir width + name width) the full key always
  // fits: 127 + 1 + 63 characters plus the terminator is 192.
  fw_copy(buf, size, page->dir);
  fw_append(buf, size, "!");
  fw_append(buf, size, page->name);
}

AssetLink* sitefindasset(Site* site, const char* ourl) {
  // While the index reports failed, a list walk with the same case-blind rule gives the first
  // match in list order.
  if (!site->assetsByUrl.failed) return (AssetLink*)keyindexfind(&site->assetsByUrl, ourl);
  for (AssetLink* link = site->firstAsset; link != NULL; link = link->next)
    if (fw_casecmp(link->ourl, ourl) == 0) return link;
  return NULL;
}

DatabaseNode* sitefinddb(Site* site, const char* path) {
  if (!site->dbsByPath.failed) return (DatabaseNode*)keyindexfind(&site->dbsByPath, path);
  for (DatabaseNode* db = site->headdb; db != NULL; db = db->next)
    if (fw_casecmp(db->path, path) == 0) return db;
  return NULL;
}

PageNode* sitefindpage(Site* site, const char* name) {
  if (!site->pagesByName.failed) return (PageNode*)keyindexfind(&site->pagesByName, name);
  for (PageNode* page = site->firstPage; page != NULL; page = page->next)
    if (fw_casecmp(page->name, name) == 0) return page;
  return NULL;
}

PageNode* sitenextpagenamed(Site* site, PageNode* page) {
  // With the index, the answer is the page chained after this one through sameName; without it,
  // the list is scanned from page->next.
  if (!site->pagesByName.failed) return page->sameName;
  for (PageNode* p = page->next; p != NULL; p = p->next)
    if (fw_casecmp(p->name, page->name) == 0) return p;
  return NULL;
}

PageNode* sitefindpagekey(Site* site, const char* key) {
  if (!site->pagesByKey.failed) return (PageNode*)keyindexfind(&site->pagesByKey, key);
  // The fallback rebuilds each page's key, as pagekeymatch does.
  char buf[PAGE_KEY_SIZE];
  for (PageNode* page = site->firstPage; page != NULL; page = page->next) {
    pagekey(page, buf, sizeof buf);
    if (fw_casecmp(buf, key) == 0) return page;
  }
  return NULL;
}
