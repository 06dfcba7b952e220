// Formulas: compile, merge, size, column names.
#ifndef XRQ_NOTESAPI_FORMULA_H
#define XRQ_NOTESAPI_FORMULA_H

#include "notesapi/global.h"

// Compile text (textLength bytes, MAXWORD: up to NUL). name, when given,
// makes the result a column formula whose value is named name. The compiled
// form is a memory block (free with OSMemFree). On a syntax error or an
// unknown @function the call fails with ERR_FORMULA_COMPILE and reports
// the offset and length of the fault in the text.
STATUS NSFFormulaCompile(const char* name, WORD nameLength, const char* text, WORD textLength,
                         FORMULAHANDLE* retFormula, WORD* retFormulaLength, STATUS* retCompileError,
                         WORD* retErrorLine, WORD* retErrorColumn, WORD* retErrorOffset, WORD* retErrorLength);
// Size in bytes of a compiled formula.
STATUS NSFFormulaGetSize(FORMULAHANDLE formula, WORD* retSize);
// Name the value of a selection formula's column: adds a summary item
// definition to the formula.
STATUS NSFFormulaSummaryItem(FORMULAHANDLE formula, const char* name, WORD nameLength);
// Append the compiled column formula src to the selection formula dst.
STATUS NSFFormulaMerge(FORMULAHANDLE src, FORMULAHANDLE dst);
// Text of a compiled formula (value, length), into a memory block.
STATUS NSFFormulaDecompile(const void* formula, WORD formulaLength, HANDLE* retText, WORD* retTextLength);

#endif
