// Text to rich text: a text value becomes a free-standing composite
// buffer, built by a compound-text context of its own.
#include "notesapi/compoundtext.h"
#include "notesapi/status.h"

STATUS ConvertItemToComposite(const void* value, DWORD valueLength, FONTID fontId, const char* lineSeparator,
                              WORD paragraphMode, HANDLE* retBuffer, DWORD* retLength) {
  if (retBuffer == nullptr) return ERR_INVALID_ARG;
  *retBuffer = NULLHANDLE;
  if (retLength != nullptr) *retLength = 0;
  if (paragraphMode != CONVERT_PARA_RUN && paragraphMode != CONVERT_PARA_PER_LINE) return ERR_INVALID_ARG;
  HANDLE ctx;
  STATUS st = CompoundTextCreate(NULLHANDLE, nullptr, &ctx);
  if (st != NOERROR) return st;
  DWORD flags = paragraphMode == CONVERT_PARA_PER_LINE ? COMP_PRESERVE_LINES : 0;
  st = CompoundTextAddTextExt(ctx, 0, fontId, static_cast<const char*>(value), valueLength, lineSeparator, flags,
                              NULLHANDLE);
  if (st == NOERROR) st = CompoundTextClose(ctx, retBuffer, retLength, nullptr, 0);
  if (st != NOERROR) CompoundTextDiscard(ctx);
  return st;
}
