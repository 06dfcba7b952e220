// The process-wide handle table. Every handle the runtime gives out (memory
// blocks, databases, notes, ACLs, queues, collections, ...) is a 32-bit
// number mapping to an object here. Numbers are never reused while the
// process runs (until the counter wraps), so a stale handle is simply not
// found. Objects are shared_ptr so a call in progress on one thread keeps
// its object alive while another thread closes the handle.
#ifndef XRQ_PLATFORM_HANDLES_H
#define XRQ_PLATFORM_HANDLES_H

#include <memory>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

class HandleObject {
 public:
  virtual ~HandleObject() = default;
  // True for objects OSMemFree may release (memory blocks, ACLs, lookup
  // results, entry buffers, character-set tables, formulas).
  virtual bool FreedByOSMemFree() const { return false; }
  // Bytes behind OSLockObject, or nullptr when the object has none.
  virtual void* Lock() { return nullptr; }
  virtual size_t Size() const { return 0; }
};

// A plain block of bytes (OSMemAlloc, and any runtime call that returns
// data in a memory handle).
class MemoryBlock : public HandleObject {
 public:
  explicit MemoryBlock(size_t size) : bytes_(size) {}
  bool FreedByOSMemFree() const override { return true; }
  void* Lock() override { return bytes_.data(); }
  size_t Size() const override { return bytes_.size(); }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

HANDLE HandleAdd(std::shared_ptr<HandleObject> object);
std::shared_ptr<HandleObject> HandleGet(HANDLE h);
// Removes and returns the object (nullptr when absent).
std::shared_ptr<HandleObject> HandleRemove(HANDLE h);
// Removes every handle (runtime shutdown).
void HandleClear();

template <typename T>
std::shared_ptr<T> HandleFind(HANDLE h) {
  return std::dynamic_pointer_cast<T>(HandleGet(h));
}

// Remove h only when it refers to an object of type T.
template <typename T>
std::shared_ptr<T> HandleTake(HANDLE h) {
  if (!HandleFind<T>(h)) return nullptr;
  return std::dynamic_pointer_cast<T>(HandleRemove(h));
}

// A memory handle holding a copy of bytes.
HANDLE HandleNewMemory(const void* data, size_t size);

}  // namespace xrq

#endif
