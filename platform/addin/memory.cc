// Memory handles: OSMemAlloc and friends on the process-wide handle table.
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "platform/handles.h"

using xrq::HandleObject;

// The type is ignored. The handle is cleared first, so a failed allocation leaves NULLHANDLE
// rather than whatever the caller had there.
STATUS OSMemAlloc(WORD /*type*/, DWORD size, HANDLE* retHandle) {
  if (retHandle == nullptr) return ERR_INVALID_ARG;
  *retHandle = NULLHANDLE;
  try {
    *retHandle = xrq::HandleAdd(std::make_shared<xrq::MemoryBlock>(size));
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
  return NOERROR;
}

void* OSLockObject(HANDLE h) {
  auto obj = xrq::HandleGet(h);
  return obj ? obj->Lock() : nullptr;
}

// Does nothing but report whether the handle is still in the table.
BOOL OSUnlockObject(HANDLE h) { return xrq::HandleGet(h) != nullptr; }

STATUS OSMemFree(HANDLE h) {
  auto obj = xrq::HandleGet(h);
  // A handle whose object answers false to FreedByOSMemFree gets ERR_INVALID_HANDLE and stays in
  // the table.
  if (!obj || !obj->FreedByOSMemFree()) return ERR_INVALID_HANDLE;
  xrq::HandleRemove(h);
  return NOERROR;
}

DWORD OSMemGetSize(HANDLE h) {
  auto obj = xrq::HandleGet(h);
  // An unknown handle gives 0, the same as a zero-size block.
  return obj ? (DWORD)obj->Size() : 0;
}
