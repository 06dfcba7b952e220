// Confinement of database paths to the data directory.
#ifndef XRQ_PLATFORM_STORE_DB_PATH_H
#define XRQ_PLATFORM_STORE_DB_PATH_H

#include <string>

#include "notesapi/global.h"

namespace xrq {

struct DbPath {
  std::string rel;  // normalised, relative to the data directory, '/'-separated
  std::string abs;  // the data directory's real path + "/" + rel
};

// Turns a caller's path into one inside the data directory. Backslashes
// become '/'; a leading '/' is dropped unless the path is an absolute path
// (its first segment exists at the file-system root), which is accepted only
// when it lies inside the data directory. ".." may not climb out, and no
// existing part of the path may be a symbolic link resolving outside.
// With makeFolders the missing folders are created, inside only and without
// following links. ERR_PATH_REFUSED, ERR_INVALID_ARG, ERR_NOT_INITIALIZED,
// ERR_NOT_A_DIRECTORY or ERR_IO otherwise.
STATUS ResolveDbPath(const char* path, bool makeFolders, DbPath* out);

}  // namespace xrq

#endif
