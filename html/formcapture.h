// Capture of a page's HTML form in pass 1: the first suitable FORM tag of a
// page becomes its FormData with a view of its own; the INPUT, SELECT and
// TEXTAREA tags after it become the form's fields, check boxes and radio
// buttons with their keyword values, and every field a view can show a
// column of that view. A dominoform tag adds where to go after a submission
// and whether the view is to be made. Each is called with the normalized tag.
#ifndef XRQ_HTML_FORMCAPTURE_H
#define XRQ_HTML_FORMCAPTURE_H

#include "import/site.h"

void addformref(Site* site, PageNode* page, const char* tag);
void formtag(Site* site, PageNode* page, const char* tag);
void addinput(Site* site, PageNode* page, const char* tag);
void addselect(Site* site, PageNode* page, const char* tag);
void addtextarea(Site* site, PageNode* page, const char* tag);

// A keyword value at the end of the field's keywords.
void addkeyword(FIELDNODE* field, const char* value);
// A column for the field in the form's view, unless the view has one.
void addcolumn(FormData* form, const char* fieldName);

#endif
