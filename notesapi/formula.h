// Formulas: compile, merge, size, column names. A compiled formula is this
// runtime's own compact little-endian byte form (platform/formula/codec.h);
// it is what items of TYPE_FORMULA and formula records hold.
#ifndef XRQ_NOTESAPI_FORMULA_H
#define XRQ_NOTESAPI_FORMULA_H

#include "notesapi/global.h"

// Compile text (textLength bytes, stopping at a NUL; MAXWORD: up to the
// NUL). name, when given, makes the result a column formula whose value is
// named name. The compiled form is a memory block (OSLockObject gives its
// bytes, OSMemFree frees it). On a syntax error, an unknown @function or a
// wrong argument count the call fails with ERR_FORMULA_COMPILE (also in
// *retCompileError) and reports where: the byte offset and length of the
// faulty token, and its line and column (from 1). Every output but
// retFormula may be NULL.
STATUS NSFFormulaCompile(const char* name, WORD nameLength, const char* text, WORD textLength,
                         FORMULAHANDLE* retFormula, WORD* retFormulaLength, STATUS* retCompileError,
                         WORD* retErrorLine, WORD* retErrorColumn, WORD* retErrorOffset, WORD* retErrorLength);
// Size in bytes of a compiled formula.
STATUS NSFFormulaGetSize(FORMULAHANDLE formula, WORD* retSize);
// Name the value of a selection formula's column: adds a summary item
// definition to the formula. Until a formula is merged into it, the
// column's value is the item of that name.
STATUS NSFFormulaSummaryItem(FORMULAHANDLE formula, const char* name, WORD nameLength);
// Append the compiled column formula src to the selection formula dst: it
// becomes the formula of the summary item added last when that one has
// none yet, otherwise a new column named by src's own name.
STATUS NSFFormulaMerge(FORMULAHANDLE src, FORMULAHANDLE dst);
// Text of a compiled formula (value, length), into a memory block
// (NUL-terminated; retTextLength excludes the NUL). Merged columns follow
// the selection, one line each: REM "name"; formula. ERR_INVALID_ARG when
// the bytes are not a compiled formula.
STATUS NSFFormulaDecompile(const void* formula, WORD formulaLength, HANDLE* retText, WORD* retTextLength);

#endif
