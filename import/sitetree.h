// The site tree run: after pass 1, find the page hierarchy and the home page,
// give every page a database, choose the database of the shared assets and
// give every declared view a database.
#ifndef XRQ_IMPORT_SITETREE_H
#define XRQ_IMPORT_SITETREE_H

struct Site;
struct PageNode;
struct DatabaseNode;

// 0 when every page has a database and homePage and assetDb are set; 1 when
// the site can not be placed.
int runsitetree(Site* site);

// Gives page, the siblings after it and all their descendants a database,
// each subtree inheriting the database of its nearest placed ancestor. A
// page met a second time (a map that makes a page its own ancestor, or links
// it under two parents) is not walked again.
void placepages(Site* site, PageNode* page, DatabaseNode* db);

#endif
