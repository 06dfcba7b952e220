// Syntax tree back to formula text. The text compiles to the same tree:
// parentheses are written where the tree needs them, whatever the source
// had (kParen nodes keep those the author wrote).
#ifndef XRQ_PLATFORM_FORMULA_DECOMPILE_H
#define XRQ_PLATFORM_FORMULA_DECOMPILE_H

#include <string>

#include "platform/formula/ast.h"

namespace xrq::formula {

std::string Decompile(const Statements& statements);
// A compiled formula (see codec.h): its statements, then each merged column
// as `REM "name"; formula`. False when the bytes are not a formula.
bool DecompileFormula(const void* data, size_t size, std::string* text);

}  // namespace xrq::formula

#endif
