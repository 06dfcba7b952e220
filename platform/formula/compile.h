// Formula text to the compiled form of codec.h.
#ifndef XRQ_PLATFORM_FORMULA_COMPILE_H
#define XRQ_PLATFORM_FORMULA_COMPILE_H

#include <string>
#include <string_view>

#include "platform/formula/parser.h"

namespace xrq::formula {

// name non-empty makes a column formula whose value is called name. Fails
// on a syntax error, an unknown @function, a wrong argument count, or a
// result longer than 65535 bytes (what an item's length word can hold).
bool CompileFormula(std::string_view text, std::string_view name, std::string* compiled, CompileError* error);

// Appends a summary item definition: a column named name with no formula
// yet (its value is the item of that name until a formula is merged).
bool AddSummaryItem(std::string* compiled, std::string_view name);
// Appends the column formula column to compiled: it becomes the formula of
// the last summary item when that one has none yet, otherwise a new column
// named by the column formula's own name.
bool MergeColumn(std::string* compiled, const void* column, size_t columnSize);

constexpr size_t kMaxCompiledSize = 0xFFFF;

}  // namespace xrq::formula

#endif
