// Reading the session's file list (temp.fls in the Sandbox root): pass 1
// hands every listed file to the page scan, pass 2 to the data-note writer.
// Before pass 1 the upload is classified by the shape of its list.
#ifndef XRQ_IMPORT_UPLOADLIST_H
#define XRQ_IMPORT_UPLOADLIST_H

#include <stddef.h>
#include <stdio.h>

struct Site;

#define PUBLISH_SITE_SECTION 1
#define PUBLISH_ASSET 2
#define PUBLISH_FLAT_FILES 3

// Set by every pass 1, read again by the sitemapper reader; -1 before the
// first import. Only the import task uses it.
extern int publishType;

// The path of the session's file list.
void filelistpath(const Site* site, char* buf, size_t size);

// Pass 1: classifies the upload, then preprocessfile for every line.
void readfilelist(Site* site);
// Pass 2: postprocessfile for every line.
void readfilelist2(Site* site);
// fgetc with a CR LF pair read as a single '\n', as a text-mode read gives
// it on Windows: files written there in text mode end their lines in CR LF.
int textgetc(FILE* f);

// The common loop of both passes: step for every line (directory, file name).
typedef void (*FileStep)(Site* site, const char* directory, const char* fileName);
void eachlistline(Site* site, FILE* list, FileStep step);
// Opens the list at path; NULL after the failure was logged and reported.
FILE* openuploadlist(Site* site, const char* path);
// 1, 2 or 3 for an open list; leaves the list at its start.
int publishtype(FILE* list, const Site* site);

// What each pass does with one listed file: the page scan (pass 1) and the
// data-note writer (pass 2), each with its own subsystem.
void preprocessfile(Site* site, const char* directory, const char* fileName);
void postprocessfile(Site* site, const char* directory, const char* fileName);

#endif
