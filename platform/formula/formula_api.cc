// NSFFormula*: the C interface over compile.h and decompile.h. A compiled
// formula lives in a memory block (OSLockObject gives its bytes, OSMemFree
// releases it) of its own type, so that the merge calls can tell it from
// any other block.
#include <cstring>
#include <mutex>
#include <new>

#include "notesapi/formula.h"
#include "notesapi/status.h"
#include "platform/formula/compile.h"
#include "platform/formula/decompile.h"
#include "platform/handles.h"

namespace xrq {
namespace {

// Get and Put each copy the whole buffer under mu, so a reader never sees a half-finished Put. A
// Get, change and Put sequence as done by the callers below is not atomic as a whole.
class FormulaBlock : public MemoryBlock {
 public:
  explicit FormulaBlock(const std::string& bytes) : MemoryBlock(bytes.size()) {
    // The base is constructed with bytes.size(), so the copy fills bytes() with exactly that many
    // bytes.
    std::memcpy(this->bytes().data(), bytes.data(), bytes.size());
  }
  std::string Get() {
    std::lock_guard<std::mutex> l(mu);
    return std::string(bytes().begin(), bytes().end());
  }
  void Put(const std::string& s) {
    std::lock_guard<std::mutex> l(mu);
    bytes().assign(s.begin(), s.end());
  }
  std::mutex mu;
};

// MAXWORD marks NUL-terminated text, measured with strlen. Any other length is an upper bound and
// the text stops at the first NUL inside it; for example "ab\0cd" with length 5 gives 2.
size_t TextLength(const char* text, WORD length) {
  if (length == MAXWORD) return std::strlen(text);
  const void* nul = std::memchr(text, 0, length);
  return nul ? (size_t)((const char*)nul - text) : length;
}

// Output pointers are optional throughout this file; a null one is skipped, and the value is
// narrowed to WORD.
void SetWord(WORD* out, size_t v) {
  if (out) *out = (WORD)v;
}

}  // namespace
}  // namespace xrq

using xrq::FormulaBlock;

STATUS NSFFormulaCompile(const char* name, WORD nameLength, const char* text, WORD textLength,
                         FORMULAHANDLE* retFormula, WORD* retFormulaLength, STATUS* retCompileError, WORD* retErrorLine,
                         WORD* retErrorColumn, WORD* retErrorOffset, WORD* retErrorLength) {
  // Every output is cleared before any check, so callers see defined values on each early return,
  // including argument errors.
  for (WORD* w : {retFormulaLength, retErrorLine, retErrorColumn, retErrorOffset, retErrorLength}) xrq::SetWord(w, 0);
  if (retCompileError) *retCompileError = NOERROR;
  if (retFormula) *retFormula = NULLHANDLE;
  if (!retFormula || !text) return ERR_INVALID_ARG;
  try {
    std::string_view src(text, xrq::TextLength(text, textLength));
    // The name is optional: a null name or a zero nameLength gives an empty label.
    std::string_view label = name && nameLength ? std::string_view(name, xrq::TextLength(name, nameLength)) : "";
    std::string compiled;
    xrq::formula::CompileError err;
    if (!xrq::formula::CompileFormula(src, label, &compiled, &err)) {
      size_t line = 1, lineStart = 0;
      for (size_t i = 0; i < err.offset && i < src.size(); i++)
        if (src[i] == '\n') line++, lineStart = i + 1;
      xrq::SetWord(retErrorLine, line);
      xrq::SetWord(retErrorColumn, err.offset - lineStart + 1);
      xrq::SetWord(retErrorOffset, err.offset);
      xrq::SetWord(retErrorLength, err.length);
      if (retCompileError) *retCompileError = ERR_FORMULA_COMPILE;
      return ERR_FORMULA_COMPILE;
    }
    *retFormula = xrq::HandleAdd(std::make_shared<FormulaBlock>(compiled));
    xrq::SetWord(retFormulaLength, compiled.size());
    return NOERROR;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  } catch (...) {
    return ERR_INTERNAL;
  }
}

STATUS NSFFormulaGetSize(FORMULAHANDLE formula, WORD* retSize) {
  if (!retSize) return ERR_INVALID_ARG;
  *retSize = 0;
  // This is null both for an unknown handle and for a handle whose block is not a FormulaBlock.
  auto f = xrq::HandleFind<FormulaBlock>(formula);
  if (!f) return ERR_INVALID_HANDLE;
  *retSize = (WORD)f->Get().size();  // never above 0xFFFF: compile and merge keep it there
  return NOERROR;
}

STATUS NSFFormulaSummaryItem(FORMULAHANDLE formula, const char* name, WORD nameLength) {
  if (!name) return ERR_INVALID_ARG;
  auto f = xrq::HandleFind<FormulaBlock>(formula);
  if (!f) return ERR_INVALID_HANDLE;
  try {
    // The block is changed on a copy and written back only when AddSummaryItem succeeds, so a
    // rejected name leaves the formula unchanged.
    std::string bytes = f->Get();
    if (!xrq::formula::AddSummaryItem(&bytes, std::string_view(name, xrq::TextLength(name, nameLength))))
      return ERR_INVALID_ARG;
    f->Put(bytes);
    return NOERROR;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
}

STATUS NSFFormulaMerge(FORMULAHANDLE src, FORMULAHANDLE dst) {
  auto s = xrq::HandleFind<FormulaBlock>(src);
  auto d = xrq::HandleFind<FormulaBlock>(dst);
  if (!s || !d) return ERR_INVALID_HANDLE;
  try {
    std::string column = s->Get();
    std::string bytes = d->Get();
    // Only the copy of dst is edited; src is only read. dst is replaced only on success.
    if (!xrq::formula::MergeColumn(&bytes, column.data(), column.size())) return ERR_INVALID_ARG;
    d->Put(bytes);
    return NOERROR;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
}

// This works on raw formula bytes rather than a handle; the caller passes a pointer to the bytes
// and their length.
STATUS NSFFormulaDecompile(const void* formula, WORD formulaLength, HANDLE* retText, WORD* retTextLength) {
  if (retText) *retText = NULLHANDLE;
  if (retTextLength) *retTextLength = 0;
  if (!formula || !retText) return ERR_INVALID_ARG;
  try {
    std::string text;
    if (!xrq::formula::DecompileFormula(formula, formulaLength, &text)) return ERR_INVALID_ARG;
    // Rejecting lengths of MAXWORD and above keeps the returned length inside a WORD and never
    // equal to MAXWORD, which TextLength reads as "NUL-terminated".
    if (text.size() >= MAXWORD) return ERR_BUFFER_TOO_SMALL;
    *retText = xrq::HandleNewMemory(text.c_str(), text.size() + 1);  // NUL-terminated for C callers
    if (retTextLength) *retTextLength = (WORD)text.size();
    return NOERROR;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
}
