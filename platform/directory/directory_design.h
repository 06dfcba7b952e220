// The design a directory needs: the name-space views and the salt.
#ifndef XRQ_PLATFORM_DIRECTORY_DIRECTORY_DESIGN_H
#define XRQ_PLATFORM_DIRECTORY_DIRECTORY_DESIGN_H

#include <string>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

extern const char kUsersView[];   // "($Users)"
extern const char kGroupsView[];  // "($VIMGroups)"
extern const char kPersonForm[];
extern const char kGroupForm[];

// Opens the directory at path, creating it when missing, and adds what it
// lacks: the two views and the password salt. Nothing present is replaced.
// Each step taken is described in *done (may be NULL).
STATUS InitDirectory(const std::string& path, std::vector<std::string>* done);

}  // namespace xrq

#endif
