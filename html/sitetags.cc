/*
 * Handles the special site tags of pass 1. A dominosite tag registers a database, and the first
 * such tag that adds its database may also name the asset database. A dominolink tag gives the
 * page holding it a new URL in the AssetLink list. A dominoview tag adds a view, optionally with a
 * selection formula and columns. Database paths are normalized by fixdbname and looked up before a
 * node is added, so each path is listed once; pages remember the database and view their tags
 * named. Allocation failures are logged and mark the site with htmlerror.
 */
#include "html/sitetags.h"

#include <ctype.h>
#include <string.h>

#include "host/loglevel.h"
#include "html/tagargs.h"
#include "notesapi/addin.h"
#include "sessionlog/userlog.h"
#include "util/fwtext.h"

// Every argument of a special tag is read into a value of this many
// characters.
#define ARGLEN 255

void fixdbname(char* path, size_t size) {
  // The path is taken relative to the data directory whatever the page says.
  for (;;) {
    // Prefixes are stripped repeatedly, so "C:/data/x" loses "C:" and then "/", leaving "data/x".
    if (path[0] == '/') {
      logabove(1, 0, "XRQIMP: WARNING--DB Specified non-relative! '%s'", path);
      fw_dropfront(path, 1);
    } else if (isalpha((unsigned char)path[0]) && path[1] == ':') {
      logabove(1, 0, "XRQIMP: WARNING--DB Specified drive letter! '%s'", path);
      fw_dropfront(path, 2);
    } else {
      break;
    }
  }
  // The last '.' anywhere in the path counts: "a.txt" becomes "a.txt.nsf", "v1.2/db" becomes
  // "v1.2/db.nsf", and a path with no dot, such as "data/x", becomes "data/x.nsf".
  const char* dot = strrchr(path, '.');
  if (dot == NULL) {
    fw_append(path, size, ".nsf");
    return;
  }
  // Extensions .nsf, .ntf and .ns4, in any case, are kept as they are.
  if (fw_casecmp(dot, ".nsf") == 0 || fw_casecmp(dot, ".ntf") == 0 || fw_casecmp(dot, ".ns4") == 0) return;
  AddInLogMessageText("XRQIMP: Adding .NSF to DB name '%s'", 0, path);
  fw_append(path, size, ".nsf");
}

// Reads a database path argument: '\' become '/', then the name rule.
static void readdbpath(const char* name, const char* tag, char* path, size_t size) {
  char value[ARGLEN + 1];
  getarg(name, tag, value);
  fw_replacechar(value, '\\', '/');
  fw_copy(path, size, value);
}

// The node of path, with the comparison log lines of the walk.
static DatabaseNode* lookupdb(Site* site, const char* path) {
  // The loop only writes log lines; the node returned always comes from sitefinddb.
  if (loggingabove(4)) {
    for (DatabaseNode* db = site->headdb; db != NULL; db = db->next) {
      AddInLogMessageText("XRQIMP:   comparing db '%s' to '%s'", 0, db->path, path);
      if (fw_casecmp(db->path, path) == 0) break;
    }
  }
  return sitefinddb(site, path);
}

static DatabaseNode* newdb(Site* site, const char* path, const char* title, int assetcandidate) {
  DatabaseNode* db = siteadddb(site, path, title, assetcandidate);
  if (db == NULL) {
    AddInLogMessageText("XRQIMP: UNABLE TO malloc() for Database Node!", 0);
    htmlerror(site);
  }
  return db;
}

void sitetag(Site* site, PageNode* page, const char* tag) {
  // Starts empty, so a tag without a name argument registers an unnamed database.
  char title[ARGLEN + 1] = "";
  if (findarg("name", tag) >= 0) {
    getarg("name", tag, title);
    logabove(3, 0, "XRQIMP: DOMINOSITE tag name='%s'", title);
  } else {
    logabove(3, 0, "XRQIMP:  database not named");
  }
  if (findarg("src", tag) < 0) return;

  char path[sizeof(((DatabaseNode*)0)->path)];
  char value[ARGLEN + 1];
  // This value serves only the log line; the path itself is read again by readdbpath.
  getarg("src", tag, value);
  logabove(3, 0, "XRQIMP: DOMINOSITE tag src='%s'", value);
  readdbpath("src", tag, path, sizeof path);
  fixdbname(path, sizeof path);

  DatabaseNode* same = lookupdb(site, path);
  // A repeated src adds no node and leaves page->db alone; it only supplies a name that the
  // earlier tag left empty.
  if (same != NULL) {
    logabove(3, 0, "XRQIMP:  dominosite tag duplicate db");
    if (same->name[0] == '\0') fw_copy(same->name, title);
    return;
  }
  // A database named by a site tag is passed 1 as assetcandidate; one first seen in a dominoview
  // is passed 0.
  DatabaseNode* db = newdb(site, path, title, 1);
  if (db == NULL) return;
  page->db = db;

  // Only the first site tag with an assetsrc decides the asset database.
  if (site->assetDb != NULL) return;
  if (findarg("assetsrc", tag) < 0) {
    logabove(3, 0, "XRQIMP: NO AssetSrc argument in DOMINOSITE");
    return;
  }
  getarg("assetsrc", tag, value);
  logabove(3, 0, "XRQIMP: DOMINOSITE tag assetsrc='%s'", value);
  readdbpath("assetsrc", tag, path, sizeof path);
  fixdbname(path, sizeof path);
  DatabaseNode* asset = sitefinddb(site, path);
  // An asset database that is already listed, even the site database itself, is reused unchanged;
  // assetname is applied only to a node added here.
  if (asset != NULL) {
    site->assetDb = asset;
    return;
  }
  asset = newdb(site, path, "", 1);
  if (asset == NULL) return;
  site->assetDb = asset;
  if (findarg("assetname", tag) >= 0) {
    getarg("assetname", tag, value);
    logabove(3, 0, "XRQIMP: DOMINOSITE tag assetname='%s'", value);
    fw_copy(asset->name, value);
  }
}

// Logs text as an import message and adds it to the session note.
static void reporttag(Site* site, const char* text) {
  AddInLogMessageText("XRQIMP: %s", 0, text);
  addsessionlog(site, text);
}

void linktag(Site* site, PageNode* page, const char* tag) {
  char text[512];
  if (findarg("src", tag) < 0) {
    fw_format(text, sizeof text, "DOMINOLINK Found, but no src argument! page='%s'", page->name);
    reporttag(site, text);
    return;
  }
  char src[ARGLEN + 1];
  // The src is stored against the key of the page that holds the tag, not against a key built from
  // src.
  getarg("src", tag, src);
  fw_replacechar(src, '\\', '!');
  fw_replacechar(src, '/', '!');

  char key[PAGE_KEY_SIZE];
  pagekey(page, key, sizeof key);
  if (loggingabove(4)) {
    for (AssetLink* a = site->firstAsset; a != NULL; a = a->next) {
      AddInLogMessageText("XRQIMP: Comparing '%s' with '%s'", 0, a->ourl, key);
      if (fw_casecmp(a->ourl, key) == 0) break;
    }
  }
  AssetLink* link = sitefindasset(site, key);
  if (link != NULL) {
    logabove(4, 0, "XRQIMP: FOUND IT!");
  } else {
    logabove(4, 0, "XRQIMP: NOT FOUND--CREATING IT");
    link = siteaddasset(site, key);
    if (link == NULL) {
      AddInLogMessageText("XRQIMP: ERROR malloc() for ASSETNODE", 0);
      htmlerror(site);
      return;
    }
  }
  // Together with the replacements above, every separator ends up as '/', so "a\b/c" is stored as
  // "a/b/c".
  fw_replacechar(src, '!', '/');
  fw_copy(link->nurl, src);
  link->kind = ASSET_NODE;
}

// The selection formula of the forms named in text (separated by '|').
static void formselection(const char* forms, char* selection, size_t size) {
  // An empty form list selects every document.
  if (forms[0] == '\0') {
    fw_copy(selection, size, "@ALL");
    return;
  }
  // For example, "Order|Invoice" gives ((FORM="Order") | (FORM="Invoice")).
  fw_copy(selection, size, "((FORM=\"");
  for (const char* p = forms; *p != '\0'; p++) {
    if (*p == '|') {
      fw_append(selection, size, "\") | (FORM=\"");
    } else {
      fw_appendn(selection, size, p, 1);
    }
  }
  fw_append(selection, size, "\"))");
}

// The view's selection and columns from an autocreate value:
// Form1|Form2,Column1,Column2
static void autocreateview(Site* site, VIEWDEF* view, const char* tag) {
  // The value is read to at most ARGLEN characters into a buffer two bytes larger, so the appended
  // ',' always fits and strchr always finds a comma.
  char value[ARGLEN + 2];
  getarg("autocreate", tag, value, ARGLEN);
  fw_append(value, sizeof value, ",");
  const char* comma = strchr(value, ',');
  char forms[ARGLEN + 2];
  fw_copyn(forms, sizeof forms, value, (size_t)(comma - value));
  formselection(forms, view->selection, sizeof view->selection);
  // For example, "Orders,Date,,Total" becomes "Orders,Date,,Total,": the selection is built from
  // "Orders", and the columns are Date and Total, because the empty piece between the two commas
  // fails end > p.
  for (const char* p = comma + 1; *p != '\0';) {
    const char* end = strchr(p, ',');
    if (end == NULL) break;  // the appended ',' ends the last piece
    if (end > p) {
      char piece[ARGLEN + 1];
      fw_copyn(piece, sizeof piece, p, (size_t)(end - p));
      // A failed column stops the walk; the columns already added stay in the view.
      if (viewaddcolumn(view, piece, piece) == NULL) {
        AddInLogMessageText("XRQIMP: Unable to malloc() for column node", 0);
        htmlerror(site);
        return;
      }
    }
    p = end + 1;
  }
}

void viewtag(Site* site, PageNode* page, const char* tag) {
  char path[sizeof(((DatabaseNode*)0)->path)] = "";
  if (findarg("src", tag) < 0) {
    logabove(2, 0, "XRQIMP: WARNING--DOMINOVIEW Found, but no src arg(using db of page)!");
  } else {
    readdbpath("src", tag, path, sizeof path);
    if (path[0] != '\0') {
      fixdbname(path, sizeof path);
    } else {
      logabove(2, 0, "XRQIMP: WARNING--DOMINOVIEW Found, but src arg blank(using db of page)!");
    }
  }
  if (findarg("view", tag) < 0) {
    char text[512];
    fw_format(text, sizeof text, "DOMINOVIEW Found, but no view arg! page='%s'", page->name);
    reporttag(site, text);
    return;
  }
  char name[ARGLEN + 1];
  getarg("view", tag, name);
  logabove(3, 0, "XRQIMP: DOMINOVIEW encountered, src='%s' view='%s'", path, name);
  logabove(3, 0, "XRQIMP: Looking for db in tree...");

  DatabaseNode* db = NULL;
  // With no usable src path, db stays NULL for the view and page->db keeps whatever it held
  // before.
  if (path[0] != '\0') {
    db = sitefinddb(site, path);
    if (db != NULL) {
      logabove(3, 0, "XRQIMP: Found.  db->path=%s", db->path);
    } else {
      logabove(3, 0, "XRQIMP: DB not found...adding...");
      // A database that only a view names is added with assetcandidate 0.
      db = newdb(site, path, "", 0);
      if (db == NULL) return;
    }
    page->db = db;
  }

  logabove(4, 0, "XRQIMP: about to malloc() VIEWDEF");
  VIEWDEF* view = siteaddview(site);
  if (view == NULL) {
    AddInLogMessageText("XRQIMP: UNABLE TO malloc() for VIEWDEF!", 0);
    htmlerror(site);
    return;
  }
  fw_copy(view->name, name);
  view->db = db;
  view->autocreate = 0;
  // Each dominoview tag adds a new view to the site; a later tag on the same page replaces
  // page->view.
  page->view = view;
  page->flags |= PAGE_HAS_VIEW;

  if (findarg("autocreate", tag) < 0) return;
  // Any autocreate argument, even an empty one, marks the view; an empty value gives @ALL and no
  // columns.
  view->autocreate = 1;
  autocreateview(site, view, tag);
}
