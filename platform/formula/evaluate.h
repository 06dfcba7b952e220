// Evaluating compiled formulas over the items of a note. Pure: the note is
// seen only through ItemSource, so the evaluator runs as well over a
// NOTEHANDLE (note_items.h) as over a map of values in a test.
//
// Semantics:
// - An unknown name (neither a variable nor an item) is "".
// - Arithmetic and '+' on texts work pair-wise along two lists; the shorter
//   list repeats its last element.
// - A comparison is true when any pair compares true ("a" : "b" = "b" is
//   true); != is the negation of =. Text compares with case.
// - A value that mixes types in one list, or an operator given the wrong
//   types, gives an error value; an error travels up to the result. A
//   selection whose result is not a true number (errors included) does not
//   select.
// - @Command, @DbCommand and @URLOpen give an action value (Value::Action).
#ifndef XRQ_PLATFORM_FORMULA_EVALUATE_H
#define XRQ_PLATFORM_FORMULA_EVALUATE_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/formula/ast.h"
#include "platform/formula/codec.h"
#include "platform/formula/value.h"

namespace xrq::formula {

class ItemSource {
 public:
  virtual ~ItemSource() = default;
  // The value of the first item called name (compared ignoring case);
  // false when the note has none.
  virtual bool GetItem(const std::string& name, Value* out) const = 0;
  virtual int64_t Created() const { return 0; }
  virtual int64_t Modified() const { return 0; }
  // 32 upper-case hex digits.
  virtual std::string UniversalId() const { return std::string(32, '0'); }
  virtual uint32_t NoteId() const { return 0; }
};

// Items held in a map: for callers that have no note.
class MapItemSource : public ItemSource {
 public:
  void Set(const std::string& name, Value v);
  bool GetItem(const std::string& name, Value* out) const override;

 private:
  std::map<std::string, Value> items_;  // lower-case name
};

struct EvalOptions {
  int64_t now = 0;  // @Now; 0: the clock
};

// FIELD assignments a formula made, in order (for computed fields).
using FieldChanges = std::vector<std::pair<std::string, Value>>;

class Program {
 public:
  // Reads a compiled formula; false when the bytes are not one.
  bool Load(const void* data, size_t size);

  const std::string& name() const { return compiled_.name; }
  size_t column_count() const { return compiled_.columns.size(); }
  const std::string& column_name(size_t i) const { return compiled_.columns[i].name; }

  // The value of the last statement that is neither an assignment nor a
  // comment ("" when there is none).
  Value Evaluate(const ItemSource& items, const EvalOptions& options = {}, FieldChanges* fields = nullptr) const;
  // True when Evaluate gives a true number.
  bool Selects(const ItemSource& items, const EvalOptions& options = {}) const;
  // A merged column's value (the item of its name when it has no formula).
  Value EvaluateColumn(size_t i, const ItemSource& items, const EvalOptions& options = {}) const;

 private:
  CompiledFormula compiled_;
  Statements main_;
  std::vector<Statements> columns_;
};

// Largest value (text bytes plus 8 per element) an operation may produce;
// a larger one becomes an error value instead of exhausting memory.
constexpr size_t kMaxValueBytes = 4u << 20;

}  // namespace xrq::formula

#endif
