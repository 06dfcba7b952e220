// A view's collection: the entries of the selected documents with their
// column values, built in full when the collection is opened and never
// changed afterwards, so that readers on any thread need no lock.
#ifndef XRQ_PLATFORM_VIEW_COLLECTION_H
#define XRQ_PLATFORM_VIEW_COLLECTION_H

#include <string>
#include <vector>

#include "notesapi/global.h"
#include "platform/formula/value.h"
#include "platform/handles.h"

namespace xrq {

struct ViewEntry {
  NOTEID id;
  std::vector<formula::Value> columns;
};

class Collection : public HandleObject {
 public:
  std::vector<std::string> titles;
  int keyColumn = -1;  // the first sorted column, or -1
  std::vector<ViewEntry> entries;
  UNID viewUnid{};

  // The column NIFFindByName searches: the key column, else the first one.
  int SearchColumn() const { return keyColumn >= 0 ? keyColumn : titles.empty() ? -1 : 0; }
};

// Reads the view note and evaluates its formulas over every document.
STATUS BuildCollection(DBHANDLE viewDb, DBHANDLE dataDb, NOTEID viewNoteId, Collection* out);

}  // namespace xrq

#endif
