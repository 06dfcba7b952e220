// The @functions the language knows: name, how many arguments, and the code
// that computes the value from the evaluated arguments. The parser checks
// names and argument counts against this table; the evaluator calls it.
#ifndef XRQ_PLATFORM_FORMULA_FUNCTIONS_H
#define XRQ_PLATFORM_FORMULA_FUNCTIONS_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/formula/value.h"

namespace xrq::formula {

class ItemSource;

struct CallContext {
  const ItemSource* items;
  int64_t now;  // @Now, microseconds since 1970 UTC
};

using Builtin = Value (*)(const std::vector<Value>& args, const CallContext& ctx);

constexpr int kAnyCount = 255;

struct FunctionInfo {
  const char* name;  // canonical spelling, '@' included
  int minArgs;
  int maxArgs;
  // nullptr: the evaluator computes it itself, because its arguments must
  // not all be evaluated first (@If, @Do, @Set, @IsAvailable, ...).
  Builtin fn;
};

// Case-insensitive; name includes the '@'. nullptr when unknown.
const FunctionInfo* FindFunction(std::string_view name);

}  // namespace xrq::formula

#endif
