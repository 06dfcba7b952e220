// Settings the directory keeps inside names.nsf itself: the salt of the
// internet password digest. They live in one design-class note so that no
// view of documents ever shows them.
#ifndef XRQ_PLATFORM_DIRECTORY_DIRECTORY_SETTINGS_H
#define XRQ_PLATFORM_DIRECTORY_DIRECTORY_SETTINGS_H

#include <string>

#include "notesapi/global.h"

namespace xrq {

// The directory that holds the salt (relative to the data directory).
extern const char kSaltDirectory[];

// The salt of db; ERR_NOT_FOUND when the directory has none.
STATUS ReadPasswordSalt(DBHANDLE db, std::string* salt);
// Reads the salt from kSaltDirectory.
STATUS ReadServerPasswordSalt(std::string* salt);
// Writes a fresh salt unless db has one already: a new salt would make
// every stored digest unusable, so an existing one is never replaced.
// *created tells which happened (may be NULL).
STATUS EnsurePasswordSalt(DBHANDLE db, bool* created);

}  // namespace xrq

#endif
