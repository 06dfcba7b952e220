// The site model: everything one import learns about an uploaded site.
//
// One Site per import holds four lists in creation order (pages, databases,
// AssetLinks, views); a page may own a captured form with its fields and
// their keyword values, a view owns its columns. Every text field is a
// NUL-terminated array of the width given here (terminator included) and is
// written only through util/fwtext.h, so longer text is cut to the width.
//
// Lookups by key (an AssetLink's ourl, a database's path, a page's name or
// its dir!name key) go through an index kept beside each list. The index
// answers exactly what a walk from the head would: the first node in list
// order whose key equals the wanted one without regard to case. It only sees
// nodes added through the site*() creators below, so every node of the page,
// database and AssetLink lists must be made by them; their key fields must
// not change afterwards.
#ifndef XRQ_IMPORT_SITE_H
#define XRQ_IMPORT_SITE_H

#include <stdint.h>

#include "import/keyindex.h"
#include "notesapi/global.h"

struct PageNode;
struct DatabaseNode;
struct AssetLink;
struct VIEWDEF;
struct ColumnNode;
struct FormData;
struct FIELDNODE;
struct FIELDKWNODE;

// PageNode.flags
#define PAGE_HAS_FORM 0x04
#define PAGE_HAS_VIEW 0x08
#define PAGE_EXTENDED 0x10

// AssetLink.kind
#define ASSET_UNCLASSIFIED 0
#define ASSET_LOCAL_MEDIA 1
#define ASSET_LOCAL_HTML 2
#define ASSET_NODE 3
#define ASSET_NOT_LOCAL 9

// FIELDNODE.type values kept in a form's field list.
#define FIELD_TEXT 1
#define FIELD_TEXTAREA 2
#define FIELD_KEYWORDS_MULTI 3
#define FIELD_KEYWORDS_SINGLE 4
#define FIELD_COMPUTED 9

// FIELDNODE.kwstyle
#define KWSTYLE_NONE 0
#define KWSTYLE_CHECKBOX 1
#define KWSTYLE_RADIO 2

struct FIELDKWNODE {
  char value[32];
  FIELDKWNODE* next;
};

struct FIELDNODE {
  char name[32];
  int32_t exists;
  int32_t type;
  int32_t kwstyle;
  FIELDNODE* next;
  FIELDKWNODE* keywords;  // owned
  char formula[255];
};

struct ColumnNode {
  ColumnNode* next;
  char title[32];
  char formula[255];
  FORMULAHANDLE hFormula;
  uint16_t formulaLength;
};

struct VIEWDEF {
  VIEWDEF* next;
  char name[64];
  DatabaseNode* db;
  char selection[255];
  ColumnNode* columns;  // owned
  int32_t autocreate;
};

struct FormData {
  char name[64];
  DatabaseNode* db;
  int32_t autocreateview;
  VIEWDEF* view;       // owned by the view list
  FIELDNODE* fields;   // owned
  char success[255];
  char failure[255];
};

struct DatabaseNode {
  DatabaseNode* next;
  char path[255];
  char name[80];
  int32_t assetcandidate;
  DBHANDLE hDB;
  NOTEHANDLE javaContainer;
  DatabaseNode* samePath;  // index chain: next node with an equal path
};

struct AssetLink {
  char nurl[1024];
  char ourl[1024];
  char target[255];
  int32_t kind;
  DatabaseNode* db;
  AssetLink* next;
  AssetLink* sameUrl;  // index chain: next node with an equal ourl
};

// The AssetLink made for a dominolink special link (kind ASSET_NODE).
typedef AssetLink ASSETNODE;

struct PageNode {
  PageNode* next;
  PageNode* parent;
  PageNode* descend;
  PageNode* sibling;
  DatabaseNode* db;
  uint32_t flags;
  VIEWDEF* view;   // owned by the view list
  FormData* form;  // owned
  char dir[128];
  char name[64];
  char tempFile[255];
  NOTEHANDLE note;
  int32_t charset;
  PageNode* sameName;  // index chain: next page with an equal name
  PageNode* sameKey;   // index chain: next page with an equal dir!name
  int32_t placed;      // the site tree run has walked this page
};

struct Site {
  char session[17];
  int32_t errorCount;
  PageNode* homePage;
  PageNode* firstPage;
  PageNode* lastPage;
  DatabaseNode* headdb;
  DatabaseNode* lastdb;
  DatabaseNode* assetDb;
  AssetLink* firstAsset;
  AssetLink* lastAsset;
  VIEWDEF* firstView;
  int32_t pageCount;
  int32_t dbCount;
  int32_t assetCount;
  int32_t viewCount;
  char user[128];
  char mcfPath[255];
  char sitemapPath[255];
  NOTEHANDLE statusMemo;
  NOTEHANDLE logNote;
  // Lookup indexes beside the lists (see the top of this file).
  KeyIndex pagesByName;
  KeyIndex pagesByKey;
  KeyIndex dbsByPath;
  KeyIndex assetsByUrl;
};

// Longest page key dir!name, terminator included.
#define PAGE_KEY_SIZE (sizeof(((PageNode*)0)->dir) + sizeof(((PageNode*)0)->name))

// --- The Site ---------------------------------------------------------------

// A new Site with every list empty and every count 0; NULL when it can not
// be allocated (logged).
Site* createsite(const char* session);
// Frees the site and everything it owns; NULL does nothing. Handles held in
// the model are not touched: their owners close them first.
void destroysite(Site* site);
// Writes the page list to the log.
void dumpsite(Site* site);

// --- Creators: allocate, link at the end of the list, count, index ----------
// Each returns NULL when the node can not be allocated; only addpage logs
// that itself, the others leave the message to the caller.

// A new page for an HTML file; dir gets every '\' and '/' turned into '!'.
PageNode* addpage(Site* site, const char* directory, const char* fileName);
// A new AssetLink with ourl = key, kind 0, every other field empty.
AssetLink* siteaddasset(Site* site, const char* key);
// A new database node; hDB and javaContainer 0.
DatabaseNode* siteadddb(Site* site, const char* path, const char* name, int32_t assetcandidate);
// A new VIEWDEF, every field cleared, at the end of the view list.
VIEWDEF* siteaddview(Site* site);
// A new column at the end of the view's columns (hFormula 0, length 0).
ColumnNode* viewaddcolumn(VIEWDEF* view, const char* title, const char* formula);
// A new FormData, every field cleared, owned by the page (page->form). The
// caller sets the page's flag bit.
FormData* pageaddform(PageNode* page);
// A new field, every field cleared but its name, NOT yet in the form's list
// (a field may be dropped before it is kept): formappendfield links it.
FIELDNODE* newfield(const char* name);
void formappendfield(FormData* form, FIELDNODE* field);
// Frees a field that was never linked, with its keywords.
void freefield(FIELDNODE* field);
// A new keyword value at the end of the field's keywords.
FIELDKWNODE* fieldaddkeyword(FIELDNODE* field, const char* value);

// --- Lookups (first match in list order, case ignored) ----------------------

AssetLink* sitefindasset(Site* site, const char* ourl);
DatabaseNode* sitefinddb(Site* site, const char* path);
// The first page named name; sitenextpagenamed gives the next page after
// page with the same name (NULL at the end).
PageNode* sitefindpage(Site* site, const char* name);
PageNode* sitenextpagenamed(Site* site, PageNode* page);
// The first page whose dir + '!' + name equals key.
PageNode* sitefindpagekey(Site* site, const char* key);
// Builds a page's key dir!name into buf.
void pagekey(const PageNode* page, char* buf, size_t size);

#endif
