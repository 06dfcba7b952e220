// Scope guards for the handles the directory code opens through the C
// interface, so every return path closes what it opened.
#ifndef XRQ_PLATFORM_DIRECTORY_SCOPED_HANDLES_H
#define XRQ_PLATFORM_DIRECTORY_SCOPED_HANDLES_H

#include "notesapi/global.h"
#include "notesapi/nif.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"

namespace xrq {

template <STATUS (*Close)(HANDLE)>
class ScopedHandle {
 public:
  ScopedHandle() = default;
  explicit ScopedHandle(HANDLE h) : h_(h) {}
  ~ScopedHandle() { reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* out() {
    reset();
    return &h_;
  }
  HANDLE release() {
    HANDLE h = h_;
    h_ = NULLHANDLE;
    return h;
  }
  void reset() {
    if (h_ != NULLHANDLE) Close(h_);
    h_ = NULLHANDLE;
  }

 private:
  HANDLE h_ = NULLHANDLE;
};

using ScopedDb = ScopedHandle<NSFDbClose>;
using ScopedNote = ScopedHandle<NSFNoteClose>;
using ScopedCollection = ScopedHandle<NIFCloseCollection>;
using ScopedMemory = ScopedHandle<OSMemFree>;

}  // namespace xrq

#endif
