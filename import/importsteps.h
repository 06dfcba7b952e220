// The steps of one import between reading the request and cleaning up, as
// the driver (doimport) calls them in order.
#ifndef XRQ_IMPORT_IMPORTSTEPS_H
#define XRQ_IMPORT_IMPORTSTEPS_H

#include <stddef.h>

struct Site;

// Clears what the tokenizer carries from one page to the next, so that
// nothing is left from the previous import.
void resetimportstate(void);
// Pass 1, the site tree run and the URL mapping, storing the session note
// between them. 0 when the model is complete and pass 2 may run; 1 when the
// site can not be placed (recorded in the session note and errorCount).
int buildsitemodel(Site* site);
// The home page URL "http://<host>/<database path>", or empty when the site
// has no home page in a database.
void homepageurl(const Site* site, const char* hostName, char* url, size_t size);

#endif
