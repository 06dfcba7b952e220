// No exception may cross a notesapi function: each body runs inside one of
// these, which turns an escaped exception into a STATUS (or a plain value).
#ifndef XRQ_PLATFORM_GUARD_H
#define XRQ_PLATFORM_GUARD_H

#include <new>

#include "notesapi/status.h"

namespace xrq {

template <typename F>
STATUS Guarded(F f) noexcept {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  } catch (...) {
    return ERR_INTERNAL;
  }
}

template <typename T, typename F>
T GuardedValue(T onError, F f) noexcept {
  try {
    return f();
  } catch (...) {
    return onError;
  }
}

}  // namespace xrq

#endif
