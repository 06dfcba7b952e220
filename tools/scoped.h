// Owners of runtime handles: each closes or frees its handle on every path.
#ifndef XRQ_TOOLS_SCOPED_H
#define XRQ_TOOLS_SCOPED_H

#include <string>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "tools/admin.h"

namespace admin {

class OpenDb {
 public:
  // Opens in the constructor and closes in the destructor. Copying is deleted, so exactly one
  // object owns each handle.
  explicit OpenDb(const std::string& path) : path_(path) { Check(NSFDbOpen(path.c_str(), &h_), "cannot open " + path); }
  ~OpenDb() { NSFDbClose(h_); }
  OpenDb(const OpenDb&) = delete;
  OpenDb& operator=(const OpenDb&) = delete;
  DBHANDLE get() const { return h_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  DBHANDLE h_ = NULLHANDLE;
};

class OpenNote {
 public:
  OpenNote(const OpenDb& db, NOTEID id) {
    Check(NSFNoteOpen(db.get(), id, 0, &h_), "cannot open note " + std::to_string(id) + " of " + db.path());
  }
  // The note is closed in the destructor, whichever way the scope is left.
  ~OpenNote() { NSFNoteClose(h_); }
  OpenNote(const OpenNote&) = delete;
  OpenNote& operator=(const OpenNote&) = delete;
  NOTEHANDLE get() const { return h_; }

 private:
  NOTEHANDLE h_ = NULLHANDLE;
};

class OwnedMemory {
 public:
  // out() lets an API call write a handle straight into the owner. The destructor frees the handle
  // only when it is not NULLHANDLE, so an owner that was never filled frees nothing.
  explicit OwnedMemory(HANDLE h = NULLHANDLE) : h_(h) {}
  ~OwnedMemory() {
    if (h_ != NULLHANDLE) OSMemFree(h_);
  }
  OwnedMemory(const OwnedMemory&) = delete;
  OwnedMemory& operator=(const OwnedMemory&) = delete;
  HANDLE* out() { return &h_; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

}  // namespace admin

#endif
