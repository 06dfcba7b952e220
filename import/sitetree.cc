#include "import/sitetree.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "host/loglevel.h"
#include "import/site.h"
#include "import/sitemap.h"
#include "notesapi/addin.h"
#include "sessionlog/userlog.h"
#include "util/fwtext.h"

namespace {

const char kLinearText[] = "No HotSauce MCF or sitemapper located, running site linearly";
const char* const kHomeNames[] = {"index.html", "index.htm", "index.shtml"};

const char* title(const DatabaseNode* db) { return db != NULL ? db->name : ""; }

void listpages(Site* site) {
  if (!loggingabove(3)) return;
  for (PageNode* page = site->firstPage; page != NULL; page = page->next) {
    if (page->db != NULL)
      logabove(3, 0, "XRQIMP:  page '%s' db '%s'", page->name, page->db->name);
    else
      logabove(3, 0, "XRQIMP:  page '%s' -- NO DB", page->name);
  }
}

int ishomename(const char* name) {
  for (const char* home : kHomeNames)
    if (fw_casecmp(name, home) == 0) return 1;
  return 0;
}

// Linear mode: the first index page in list order; when it has no database
// it borrows that of the first other page with one whose name holds "index".
PageNode* linearhome(Site* site) {
  PageNode* home = NULL;
  for (PageNode* page = site->firstPage; page != NULL && home == NULL; page = page->next)
    if (ishomename(page->name)) home = page;
  if (home == NULL || home->db != NULL) return home;
  for (PageNode* page = site->firstPage; page != NULL; page = page->next) {
    if (page == home || page->db == NULL) continue;
    char lowered[sizeof page->name];
    fw_copy(lowered, page->name);
    fw_lower(lowered);
    if (strstr(lowered, "index") != NULL) {
      home->db = page->db;
      break;
    }
  }
  return home;
}

PageNode* firstorphan(Site* site) {
  for (PageNode* page = site->firstPage; page != NULL; page = page->next)
    if (page->parent == NULL) return page;
  return NULL;
}

PageNode* firstwithdb(Site* site) {
  for (PageNode* page = site->firstPage; page != NULL; page = page->next)
    if (page->db != NULL) return page;
  return NULL;
}

// From start on, the first database that may hold assets; the head of the
// list when none does.
DatabaseNode* walkdb(Site* site, DatabaseNode* start) {
  for (DatabaseNode* db = start; db != NULL; db = db->next)
    if (db->assetcandidate) return db;
  return site->headdb;
}

int choosehome(Site* site, int mapMode) {
  if (mapMode) {
    if (site->mcfPath[0] != '\0') readMCF(site);
    if (site->sitemapPath[0] != '\0') readSM(site);
    site->homePage = firstorphan(site);
    if (site->homePage != NULL) logabove(4, 0, "XRQIMP:  parent node candidate found (%s)", site->homePage->name);
  } else {
    AddInLogMessageText("XRQIMP: %s", 0, kLinearText);
    addsessionlog(site, kLinearText);
    savesessionnote(site);
    site->homePage = linearhome(site);
  }
  if (site->homePage != NULL) return 0;
  PageNode* page = firstwithdb(site);
  if (page == NULL) {
    AddInLogMessageText("XRQIMP: Cannot locate homepage candidate!", 0);
    addsessionlog(site, "Cannot locate homepage candidate (make sure you have a site component in the site)");
    return 1;
  }
  site->homePage = page;
  char text[256];
  fw_format(text, sizeof text, "Unable to locate 'index.html' page, using '%s' instead", page->name);
  AddInLogMessageText("XRQIMP: %s", 0, text);
  addsessionlog(site, text);
  return 0;
}

void placeall(Site* site, int mapMode) {
  PageNode* home = site->homePage;
  if (mapMode) {
    if (home->db != NULL) {
      placepages(site, home, home->db);
    } else {
      AddInLogMessageText("XRQIMP: no db--finding one", 0);
      placepages(site, home, walkdb(site, site->headdb));
    }
  } else {
    DatabaseNode* db = home->db != NULL ? walkdb(site, home->db) : NULL;
    for (PageNode* page = site->firstPage; page != NULL; page = page->next)
      if (page->db == NULL) page->db = db;
  }
  DatabaseNode* fallback = home->db != NULL ? home->db : site->headdb;
  for (PageNode* page = site->firstPage; page != NULL; page = page->next) {
    if (page->db != NULL) continue;
    page->db = fallback;
    logabove(3, 0, "XRQIMP: orphaned node '%s' moved to db '%s'", page->name, fallback->name);
  }
}

void chooseassetdb(Site* site) {
  logabove(3, 0, "XRQIMP: Checking Asset DB References...");
  if (site->assetDb != NULL) return;
  DatabaseNode* homedb = site->homePage->db;
  if (homedb != NULL && homedb->assetcandidate) {
    site->assetDb = homedb;
    return;
  }
  for (DatabaseNode* db = site->headdb; db != NULL; db = db->next) {
    if (db->assetcandidate) {
      site->assetDb = db;
      return;
    }
  }
  site->assetDb = site->lastdb;
}

void placeviews(Site* site) {
  logabove(3, 0, "XRQIMP: Checking View DB References...");
  for (PageNode* page = site->firstPage; page != NULL; page = page->next)
    if (page->view != NULL && page->view->db == NULL) page->view->db = page->db;
}

}  // namespace

int runsitetree(Site* site) {
  logabove(3, 0, "XRQIMP: Running the Site Tree...");
  if (site->firstPage == NULL) {
    AddInLogMessageText("XRQIMP: No HTML Pages Uploaded!", 0);
    addsessionlog(site, "NO HTML PAGES UPLOADED!");
    return 1;
  }
  listpages(site);
  int mapMode = site->mcfPath[0] != '\0' || site->sitemapPath[0] != '\0';
  if (choosehome(site, mapMode) != 0) return 1;
  if (site->headdb == NULL) {
    logabove(4, 0, "XRQIMP: site->headdb==NULL");
    return 1;
  }
  placeall(site, mapMode);
  chooseassetdb(site);
  placeviews(site);
  logabove(3, 0, "XRQIMP: DONE Running the Site Tree...");
  return 0;
}

// Walks the tree depth first, in the order a recursion would (a page, its
// descendants, then its next sibling), on a stack of its own so that a deep
// map cannot exhaust the thread's stack. Every page is walked once: a map
// can link a page under itself or under its own descendants, and the walk
// must still end.
void placepages(Site* site, PageNode* page, DatabaseNode* db) {
  struct Frame {
    PageNode* page;
    DatabaseNode* db;
  };
  // Each page walked adds at most one frame, so this many always suffice.
  size_t capacity = (size_t)site->pageCount + 2;
  Frame* stack = (Frame*)malloc(capacity * sizeof(Frame));
  if (stack == NULL) {
    AddInLogMessageText("XRQIMP: unable to malloc() for the site tree walk", 0);
    htmlerror(site);
    return;
  }
  size_t top = 0;
  stack[top++] = Frame{page, db};
  while (top > 0) {
    Frame f = stack[--top];
    PageNode* p = f.page;
    if (p == NULL || p->placed) continue;
    p->placed = 1;
    logabove(3, 0, "XRQIMP:  placing '%s' in db '%s'", p->name, title(p->db != NULL ? p->db : f.db));
    if (p->db == NULL) p->db = f.db;
    assert(top + 2 <= capacity);
    stack[top++] = Frame{p->sibling, f.db};
    stack[top++] = Frame{p->descend, p->db};
  }
  free(stack);
}
