// URL mapping: gives every AssetLink of the site (but the special-link
// ASSETNODEs) its new URL on the web server, the name it points at and the
// database that holds it. Runs after the site tree run, before the target
// databases are opened: the URLs depend only on the database paths.
#ifndef XRQ_IMPORT_MAPASSETS_H
#define XRQ_IMPORT_MAPASSETS_H

struct Site;

// The view every page and asset is served through.
#define MEDIA_VIEW "htmlmedia"
// Longest new URL, terminator included.
#define NEW_URL_SIZE 256

// 0, or -1 when there is no site.
int mapassets(Site* site);
// Logs every AssetLink's old and new URL.
void dumpassets(Site* site);

// 1 when a reference key names a file of the upload. On this system a local
// key begins with '!' (the root of the page's directory) where a Windows one
// begins with a drive letter and ':'; a key that still begins with a drive
// letter (a page that wrote one) counts as local too, as it would there.
int islocalkey(const char* key);

#endif
