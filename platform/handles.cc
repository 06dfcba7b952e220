/*
 * Keeps the process-wide map from handle numbers to shared objects behind one mutex. New handles
 * come from an increasing counter. Removal hands the object back so that its destructor runs
 * outside the lock.
 */
#include "platform/handles.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace xrq {
namespace {

struct Table {
  std::mutex mu;
  std::unordered_map<HANDLE, std::shared_ptr<HandleObject>> objects;
  HANDLE next = 1;
};

Table& table() {
  static Table* t = new Table;  // never destroyed: handles may be closed during exit
  return *t;
}

}  // namespace

HANDLE HandleAdd(std::shared_ptr<HandleObject> object) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  HANDLE h;
  do {
    h = t.next++;
  } while (h == NULLHANDLE || t.objects.count(h) != 0);
  t.objects.emplace(h, std::move(object));
  return h;
}

std::shared_ptr<HandleObject> HandleGet(HANDLE h) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mu);
  auto it = t.objects.find(h);
  // The returned pointer shares ownership, so the object outlives a concurrent HandleRemove.
  return it == t.objects.end() ? nullptr : it->second;
}

std::shared_ptr<HandleObject> HandleRemove(HANDLE h) {
  Table& t = table();
  std::shared_ptr<HandleObject> out;
  {
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.objects.find(h);
    if (it == t.objects.end()) return nullptr;
    out = std::move(it->second);
    t.objects.erase(it);
  }
  // The caller drops out after the lock is released, so a destructor may take the lock again.
  return out;
}

void HandleClear() {
  Table& t = table();
  std::unordered_map<HANDLE, std::shared_ptr<HandleObject>> old;
  {
    std::lock_guard<std::mutex> lock(t.mu);
    old.swap(t.objects);
  }
  // Objects are destroyed here, outside the lock: their destructors may
  // close other handles.
}

HANDLE HandleNewMemory(const void* data, size_t size) {
  auto block = std::make_shared<MemoryBlock>(size);
  // memcpy is skipped for size 0, where data may be null.
  if (size != 0) std::memcpy(block->bytes().data(), data, size);
  return HandleAdd(block);
}

}  // namespace xrq
