// The compound-text calls of notesapi/compoundtext.h: handle checks and
// locking around CompoundContext.
#include "notesapi/compoundtext.h"

#include <cstring>

#include "notesapi/status.h"
#include "platform/richtext/compound_context.h"
#include "util/fwtext.h"

using xrq::CompoundContext;

namespace {

// Runs f on the open context of handle h under its lock.
template <typename F>
STATUS WithContext(HANDLE h, F f) {
  // Any exception out of f becomes a status code, so none crosses the API.
  try {
    auto ctx = xrq::HandleFind<CompoundContext>(h);
    if (!ctx) return ERR_INVALID_HANDLE;
    // The lock comes before the closed check: a close in another thread sets closed_ under this
    // lock, so a call that waited fails instead of using a closed context.
    std::lock_guard<std::mutex> lock(ctx->mutex());
    if (ctx->closed()) return ERR_INVALID_HANDLE;
    return f(*ctx);
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  } catch (...) {
    return ERR_INTERNAL;
  }
}

}  // namespace

STATUS CompoundTextCreate(NOTEHANDLE note, const char* itemName, HANDLE* retContext) {
  if (retContext == nullptr) return ERR_INVALID_ARG;
  *retContext = NULLHANDLE;
  // CloseToNote passes the name length as a WORD, hence the MAXWORD limit.
  if (note != NULLHANDLE && (itemName == nullptr || itemName[0] == '\0' || std::strlen(itemName) >= MAXWORD)) {
    return ERR_INVALID_ARG;
  }
  try {
    // A free-standing context ignores itemName.
    auto ctx = std::make_shared<CompoundContext>(note, note != NULLHANDLE ? itemName : "");
    *retContext = xrq::HandleAdd(ctx);
    return NOERROR;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
}

void CompoundTextInitStyle(COMPOUNDSTYLE* style) {
  if (style == nullptr) return;
  std::memset(style, 0, sizeof *style);
  style->JustifyMode = JUSTIFY_LEFT;
  style->LeftMargin = 1440;
  style->FirstLineLeftMargin = 1440;
}

STATUS CompoundTextDefineStyle(HANDLE context, const char* styleName, const COMPOUNDSTYLE* style,
                               DWORD* retStyleId) {
  if (style == nullptr || retStyleId == nullptr) return ERR_INVALID_ARG;
  *retStyleId = 0;
  return WithContext(context, [&](CompoundContext& ctx) { return ctx.DefineStyle(styleName, *style, retStyleId); });
}

STATUS CompoundTextAddTextExt(HANDLE context, DWORD styleId, FONTID fontId, const char* text, DWORD length,
                              const char* lineDelim, DWORD flags, HANDLE charsetTable) {
  return WithContext(context, [&](CompoundContext& ctx) {
    return ctx.AddText(styleId, fontId, text, length, lineDelim, flags, charsetTable);
  });
}

STATUS CompoundTextClose(HANDLE context, HANDLE* retBuffer, DWORD* retBufferLength, char* retFileName,
                         WORD fileNameSize) {
  if (retBuffer != nullptr) *retBuffer = NULLHANDLE;
  if (retBufferLength != nullptr) *retBufferLength = 0;
  // Nothing here produces a file name, so it is always returned empty.
  if (retFileName != nullptr && fileNameSize != 0) fw_copy(retFileName, fileNameSize, "");
  STATUS st = WithContext(context, [&](CompoundContext& ctx) {
    if (!ctx.freeStanding()) return ctx.CloseToNote();
    // A free-standing context has nowhere to put its value without retBuffer.
    if (retBuffer == nullptr) return (STATUS)ERR_INVALID_ARG;
    return ctx.CloseToMemory(retBuffer, retBufferLength);
  });
  // The handle goes away only after a successful close; a failed close leaves the context open for
  // a retry or a discard.
  if (st == NOERROR) xrq::HandleTake<CompoundContext>(context);
  return st;
}

STATUS CompoundTextDiscard(HANDLE context) {
  try {
    // The handle is removed first so that new calls no longer find it; the lock then waits for a
    // call already running.
    auto ctx = xrq::HandleTake<CompoundContext>(context);
    if (!ctx) return ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(ctx->mutex());  // let a call in progress finish first
    return NOERROR;
  } catch (...) {
    return ERR_INTERNAL;
  }
}
