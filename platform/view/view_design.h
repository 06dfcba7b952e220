// Writing view notes from runtime code (templates, the directory helper).
// The note gets the same items the add-in writes for its own views: $TITLE,
// $Formula (the selection with every column formula merged in, each under
// its summary name) and $ViewFormat (see view_format.h), so that a view
// written here and one written by the add-in are read by the same code.
#ifndef XRQ_PLATFORM_VIEW_VIEW_DESIGN_H
#define XRQ_PLATFORM_VIEW_VIEW_DESIGN_H

#include <string>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

struct ViewColumnDef {
  std::string title;    // column title; also the summary name of its value
  std::string formula;  // formula text, e.g. "ShortName" or "FullName : ShortName"
  bool sorted;          // the first sorted column orders the collection
};

// Creates a view note in db. title may hold '|'-separated aliases;
// selection is formula text ("SELECT Form = \"Person\"", "@All"). A
// formula that does not compile fails with ERR_FORMULA_COMPILE and writes
// nothing. retId may be NULL.
STATUS WriteViewNote(DBHANDLE db, const std::string& title, const std::string& selection,
                     const std::vector<ViewColumnDef>& columns, NOTEID* retId);

}  // namespace xrq

#endif
