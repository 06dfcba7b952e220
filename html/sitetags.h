// The special site tags of pass 1 that build the database side of the site
// model: dominosite (a target database, and once per import the database of
// the shared assets), dominolink (links to this page go to a given URL) and
// dominoview (a view on the page, made when asked). Each is called with the
// normalized tag; they are also found written inside a "<!--domino" comment.
#ifndef XRQ_HTML_SITETAGS_H
#define XRQ_HTML_SITETAGS_H

#include <stddef.h>

#include "import/site.h"

// The database-name rule on a path whose '\' are already '/': drops any
// leading '/' and drive letter, and gives it ".nsf" unless it ends in
// ".nsf", ".ntf" or ".ns4". path holds size bytes; the text grows by at most
// four characters and is cut to the size.
void fixdbname(char* path, size_t size);

void sitetag(Site* site, PageNode* page, const char* tag);
void linktag(Site* site, PageNode* page, const char* tag);
void viewtag(Site* site, PageNode* page, const char* tag);

#endif
