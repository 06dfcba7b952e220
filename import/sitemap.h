// The two site map readers: a HotSauce map (.mcf) and the sitemapper page
// XRQSite.html. They only link pages already in the model through parent,
// descend and sibling; a map line that names no uploaded page is passed over.
#ifndef XRQ_IMPORT_SITEMAP_H
#define XRQ_IMPORT_SITEMAP_H

#include <stddef.h>
#include <stdio.h>

struct Site;
struct PageNode;

// Depth limit and name width of the sitemapper's level stack.
#define LEVEL_STACK_DEPTH 100
#define LEVEL_NAME_SIZE 32

void readMCF(Site* site);
void readSM(Site* site);

// Finds the sitemapper's parameter line in file and leaves its value in
// buffer (size bytes). Returns 1, or 0 when there is none.
int findparamline(FILE* file, char* buffer, size_t size);

// 0 when the directory of entry (or with parent set, the directory above
// it) is the page directory dir within the Sandbox of session; -1 otherwise.
int pathcmp(const char* entry, const char* dir, int parent, const char* session);

// Makes child the last child of parent (parent NULL: child has no parent).
void linkchild(PageNode* child, PageNode* parent);

// Clears the sitemapper's level stack (the program starts with it empty).
void resetlevelstack(void);

#endif
