// Pass 1 of an import over one uploaded file (preprocessfile, declared with
// the upload list): site map files are noted, and every HTML page gets its
// PageNode and is scanned for every reference it makes (recorded once each
// in the AssetLink list under its reference key), its special site tags and
// its form. Nothing is written anywhere in this pass.
#ifndef XRQ_HTML_PASS1_H
#define XRQ_HTML_PASS1_H

#include <stdio.h>

#include "import/site.h"
#include "import/uploadlist.h"

// The token loop over one open page.
void scanhtmlforURLs(Site* site, PageNode* page, FILE* stream);
// Pass-1 handling of the tag in `token`.
void scantag(Site* site, PageNode* page);
// Records the reference held by argument name of tag.
void preptag(Site* site, PageNode* page, const char* name, const char* tag);
void prepparam(Site* site, PageNode* page, const char* tag);
void prepscript(Site* site, PageNode* page, const char* tag);
void prepapplet(Site* site, PageNode* page, const char* tag);
// The quoted relative paths of a JavaScript comment held in `token`.
void scanjavascript(Site* site, PageNode* page);
void prepjsurl(Site* site, PageNode* page, int start);

#endif
