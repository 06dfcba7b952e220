// Finding documents by name in the name-space views of every directory.
#ifndef XRQ_PLATFORM_DIRECTORY_NAME_LOOKUP_H
#define XRQ_PLATFORM_DIRECTORY_NAME_LOOKUP_H

#include <string>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

struct DirectoryMatch {
  std::string directory;  // path relative to the data directory
  NOTEID noteId;
};

// Every document, in every directory of AddressBooks() in order, whose key
// in the name-space view equals name ignoring case; each document once.
// "$Users" and "($Users)" name the same view. A directory without the view
// is passed over; ERR_NOT_FOUND when none has it. An empty name matches
// nothing.
STATUS FindInNameSpace(const std::string& nameSpace, const std::string& name, std::vector<DirectoryMatch>* out);

// The same search in one open directory.
STATUS FindInDirectory(DBHANDLE db, const std::string& viewName, const std::string& name,
                       std::vector<NOTEID>* out);

}  // namespace xrq

#endif
