/*
 * Interprets decoded syntax trees against an ItemSource. Evaluator walks the statements
 * recursively, keeping a variable map that shadows items and recording FIELD assignments in
 * FieldChanges. Built-in functions receive a CallContext. The free helpers implement list
 * semantics (pair-wise arithmetic, any-pair comparison and concatenation), each capped at
 * kMaxValueBytes. Program decodes the bytes once in Load; each Evaluate or EvaluateColumn call
 * builds a fresh Evaluator, so variables never carry over between runs.
 */
#include "platform/formula/evaluate.h"

#include <chrono>
#include <cmath>

#include "platform/formula/functions.h"

namespace xrq::formula {
namespace {

// Estimated size is 8 bytes per element plus the text bytes: ["ab", "cde"] gives 16 + 5 = 21.
size_t Footprint(const Value& v) {
  size_t n = 8 * v.size();
  if (v.type() == Value::kText)
    for (const std::string& s : v.texts()) n += s.size();
  return n;
}

// Applied to the results of arithmetic and of function calls.
Value Bounded(Value v) { return Footprint(v) > kMaxValueBytes ? Value::Error("value too large") : v; }

int64_t ClockNow() {
  using namespace std::chrono;
  // Microseconds since 1970, the same unit as kTime values.
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

Value TypeError() { return Value::Error("incorrect data type for operator"); }

// Element i of a list that repeats its last element past its end.
template <typename T>
const T& At(const std::vector<T>& v, size_t i) {
  // The index is clamped to the last element. A 3-element list paired with a 1-element list uses
  // that single element for all three pairs.
  return v[std::min(i, v.size() - 1)];
}

// Pair-wise arithmetic on two values of known types.
Value Arithmetic(Op op, const Value& a, const Value& b) {
  size_t n = std::max(a.size(), b.size());
  Value::Type ta = a.type(), tb = b.type();
  // Text + text concatenates pair-wise. The size is checked before any string is built, counting 8
  // bytes per element as Footprint does.
  if (ta == Value::kText && tb == Value::kText && op == Op::kAdd) {
    size_t total = 0;
    for (size_t i = 0; i < n; i++) total += At(a.texts(), i).size() + At(b.texts(), i).size() + 8;
    if (total > kMaxValueBytes) return Value::Error("value too large");
    std::vector<std::string> out;
    for (size_t i = 0; i < n; i++) out.push_back(At(a.texts(), i) + At(b.texts(), i));
    return Value::TextList(std::move(out));
  }
  if (ta == Value::kNumber && tb == Value::kNumber) {
    std::vector<double> out;
    for (size_t i = 0; i < n; i++) {
      double x = At(a.numbers(), i), y = At(b.numbers(), i);
      switch (op) {
        case Op::kAdd:
          out.push_back(x + y);
          break;
        case Op::kSub:
          out.push_back(x - y);
          break;
        case Op::kMul:
          out.push_back(x * y);
          break;
        default:
          // The default case is kDiv. Any zero divisor makes the whole operation an error, not
          // just that element.
          if (y == 0) return Value::Error("division by zero");
          out.push_back(x / y);
      }
    }
    return Value::NumberList(out);
  }
  // Times: time +/- seconds gives a time, time - time the seconds between.
  constexpr double kUsec = 1e6;
  if (ta == Value::kTime && tb == Value::kNumber && (op == Op::kAdd || op == Op::kSub)) {
    std::vector<int64_t> out;
    for (size_t i = 0; i < n; i++) {
      // Seconds become microseconds, with the sign flipped for subtraction.
      double d = At(b.numbers(), i) * kUsec * (op == Op::kSub ? -1 : 1);
      // Refuses offsets of 9e18 microseconds or more before the int64 cast. A NaN is refused too,
      // since the comparison is false for it.
      if (!(std::fabs(d) < 9e18)) return Value::Error("time out of range");
      out.push_back(At(a.times(), i) + (int64_t)d);
    }
    return Value::TimeList(out);
  }
  // number + time is swapped to time + number; number - time falls through to TypeError.
  if (ta == Value::kNumber && tb == Value::kTime && op == Op::kAdd) return Arithmetic(op, b, a);
  if (ta == Value::kTime && tb == Value::kTime && op == Op::kSub) {
    std::vector<double> out;
    // The difference is given in seconds: two times 90,000,000 microseconds apart give 90.
    for (size_t i = 0; i < n; i++) out.push_back((double)(At(a.times(), i) - At(b.times(), i)) / kUsec);
    return Value::NumberList(out);
  }
  // Reached for every other pairing, such as text * number or text - text.
  return TypeError();
}

template <typename T>
bool CompareAny(Op op, const std::vector<T>& a, const std::vector<T>& b) {
  // Returns true at the first pair that satisfies op. kLe and kGe are written with < only;
  // anything not matched earlier is treated as kGe. kNe never reaches here.
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; i++) {
    const T& x = At(a, i);
    const T& y = At(b, i);
    bool r = op == Op::kEq   ? x == y
             : op == Op::kLt ? x < y
             : op == Op::kGt ? y < x
             : op == Op::kLe ? !(y < x)
                             : !(x < y);
    if (r) return true;
  }
  return false;
}

Value Compare(Op op, const Value& a, const Value& b) {
  if (a.type() != b.type()) return TypeError();
  // != is the negation of =, so "a" : "b" != "b" is false because one pair is equal.
  Op test = op == Op::kNe ? Op::kEq : op;
  bool r;
  switch (a.type()) {
    case Value::kNumber:
      r = CompareAny(test, a.numbers(), b.numbers());
      break;
    case Value::kTime:
      r = CompareAny(test, a.times(), b.times());
      break;
    default:
      r = CompareAny(test, a.texts(), b.texts());
  }
  return Value::Bool(op == Op::kNe ? !r : r);
}

Value Concat(const Value& a, const Value& b) {
  // Both sides must share one type, and the combined size is checked before anything is copied.
  if (a.type() != b.type()) return Value::Error("a list can not mix texts, numbers and times");
  if (Footprint(a) + Footprint(b) > kMaxValueBytes) return Value::Error("value too large");
  switch (a.type()) {
    case Value::kNumber: {
      std::vector<double> v = a.numbers();
      v.insert(v.end(), b.numbers().begin(), b.numbers().end());
      return Value::NumberList(v);
    }
    case Value::kTime: {
      std::vector<int64_t> v = a.times();
      v.insert(v.end(), b.times().begin(), b.times().end());
      return Value::TimeList(v);
    }
    default: {
      std::vector<std::string> v = a.texts();
      v.insert(v.end(), b.texts().begin(), b.texts().end());
      return Value::TextList(v);
    }
  }
}

class Evaluator {
 public:
  Evaluator(const ItemSource& items, const EvalOptions& options, FieldChanges* fields)
      : items_(items), fields_(fields) {
    ctx_.items = &items;
    ctx_.now = options.now ? options.now : ClockNow();
  }

  // REM statements are skipped and assignments do not replace the result, so a formula made only
  // of assignments gives the default Value.
  Value Run(const Statements& statements) {
    Value result;
    for (const NodePtr& s : statements) {
      if (s->kind == NodeKind::kRem) continue;
      Value v = Eval(*s);
      if (s->kind != NodeKind::kAssign) result = std::move(v);
    }
    return result;
  }

 private:
  Value Eval(const Node& n) {
    switch (n.kind) {
      case NodeKind::kText:
      case NodeKind::kKeyword:
        // A keyword evaluates to its bare text, without brackets.
        return Value::Text(n.text);
      case NodeKind::kNumber:
        return Value::Number(n.number);
      case NodeKind::kTime:
        return Value::Time(n.time);
      case NodeKind::kName:
        return Lookup(n.text);
      case NodeKind::kParen:
      case NodeKind::kSelect:
        return Eval(*n.kids[0]);
      case NodeKind::kRem:
        return Value();
      case NodeKind::kUnary:
        return Unary(n);
      case NodeKind::kBinary:
        return Binary(n);
      case NodeKind::kAssign:
        return Assign(n);
      case NodeKind::kCall:
        return Call(n);
    }
    return Value::Error("bad formula");
  }

  bool Available(const std::string& name) {
    Value ignored;
    // Variables are checked first, by lower-cased name; items are then looked up by the
    // ItemSource.
    return vars_.count(AsciiLower(name)) || items_.GetItem(name, &ignored);
  }

  Value Lookup(const std::string& name) {
    auto it = vars_.find(AsciiLower(name));
    if (it != vars_.end()) return it->second;
    Value v;
    if (items_.GetItem(name, &v)) return v;
    // An unknown name gives the default Value.
    return Value();
  }

  Value Assign(const Node& n) {
    Value v = Eval(*n.kids[0]);
    std::string key = AsciiLower(n.text);
    // DEFAULT stores the value only when neither a variable nor an item of that name exists. The
    // value is evaluated and returned either way.
    if (n.assign == AssignKind::kDefault) {
      if (!Available(n.text)) vars_[key] = v;
      return v;
    }
    vars_[key] = v;
    // FIELD also sets the variable, so later statements see the new value. The change is recorded
    // under the name as written.
    if (n.assign == AssignKind::kField && fields_) fields_->emplace_back(n.text, v);
    return v;
  }

  Value Unary(const Node& n) {
    Value v = Eval(*n.kids[0]);
    if (v.is_error()) return v;
    // Unary operators accept only numbers. ! maps 0 to 1 and anything else to 0; + returns the
    // numbers unchanged.
    if (v.type() != Value::kNumber) return TypeError();
    std::vector<double> out;
    for (double d : v.numbers()) out.push_back(n.op == Op::kNeg ? -d : n.op == Op::kNot ? (d == 0 ? 1 : 0) : d);
    return Value::NumberList(out);
  }

  Value Binary(const Node& n) {
    Value a = Eval(*n.kids[0]);
    if (a.is_error()) return a;
    // & and | skip the right side when the left already decides the result, and both always give a
    // Bool. An error on the left is returned before this check.
    if (n.op == Op::kAnd || n.op == Op::kOr) {
      bool ta = a.IsTrue();
      if (n.op == Op::kAnd ? !ta : ta) return Value::Bool(ta);
      Value b = Eval(*n.kids[1]);
      if (b.is_error()) return b;
      return Value::Bool(b.IsTrue());
    }
    Value b = Eval(*n.kids[1]);
    if (b.is_error()) return b;
    switch (n.op) {
      case Op::kList:
        return Concat(a, b);
      case Op::kAdd:
      case Op::kSub:
      case Op::kMul:
      case Op::kDiv:
        return Bounded(Arithmetic(n.op, a, b));
      default:
        return Compare(n.op, a, b);
    }
  }

  Value Call(const Node& n) {
    const FunctionInfo* f = FindFunction(n.text);
    if (!f) return Value::Error("unknown function " + n.text);
    // Functions without an fn pointer go to Special, which decides for itself which arguments to
    // evaluate.
    if (!f->fn) return Special(n);
    std::vector<Value> args;
    for (const NodePtr& k : n.kids) {
      args.push_back(Eval(*k));
      // The first argument that is an error is returned, and later arguments are not evaluated.
      if (args.back().is_error()) return args.back();
    }
    return Bounded(f->fn(args, ctx_));
  }

  // Functions whose arguments are not all evaluated up front.
  Value Special(const Node& n) {
    const std::string& name = n.text;
    // Arguments come as condition/value pairs followed by an else value. For @If(c1; v1; c2; v2;
    // e), pairs 0-1 and 2-3 are tested, then i is 4 and kids[4] is evaluated. With an even
    // argument count, the error is reported only after every condition is false.
    if (name == "@If") {
      size_t i = 0;
      for (; i + 1 < n.kids.size(); i += 2) {
        Value c = Eval(*n.kids[i]);
        if (c.is_error()) return c;
        if (c.IsTrue()) return Eval(*n.kids[i + 1]);
      }
      if (i + 1 != n.kids.size()) return Value::Error("@If needs an odd number of arguments");
      return Eval(*n.kids[i]);
    }
    if (name == "@Do") {
      Value v;
      for (const NodePtr& k : n.kids) v = Eval(*k);
      return v;
    }
    // The error is reported as a Bool and does not propagate.
    if (name == "@IsError") return Value::Bool(Eval(*n.kids[0]).is_error());
    if (name == "@IsAvailable" || name == "@IsUnavailable") {
      std::string field;
      // A bare name argument is taken as the field name itself without evaluating it. Any other
      // argument is evaluated and its first text is used.
      if (n.kids[0]->kind == NodeKind::kName) {
        field = n.kids[0]->text;
      } else {
        Value v = Eval(*n.kids[0]);
        if (v.is_error()) return v;
        field = v.AsTexts()[0];
      }
      return Value::Bool(Available(field) == (name == "@IsAvailable"));
    }
    if (name == "@Set") {
      Value target = Eval(*n.kids[0]);
      if (target.is_error()) return target;
      // The target must evaluate to text; the value is stored under the lower-cased form of its
      // first element.
      if (target.type() != Value::kText) return Value::Error("@Set needs a variable name");
      Value v = Eval(*n.kids[1]);
      vars_[AsciiLower(target.texts()[0])] = v;
      return v;
    }
    return Value::Error("unknown function " + name);
  }

  const ItemSource& items_;
  FieldChanges* fields_;
  CallContext ctx_;
  std::map<std::string, Value> vars_;  // lower-case name
};

}  // namespace

// Keys are lower-cased, so GetItem ignores case.
void MapItemSource::Set(const std::string& name, Value v) { items_[AsciiLower(name)] = std::move(v); }

bool MapItemSource::GetItem(const std::string& name, Value* out) const {
  auto it = items_.find(AsciiLower(name));
  if (it == items_.end()) return false;
  *out = it->second;
  return true;
}

bool Program::Load(const void* data, size_t size) {
  main_.clear();
  columns_.clear();
  // DecodeFormula overwrites compiled_. main_ and columns_ were cleared first, so a failure leaves
  // no stale statements.
  if (!DecodeFormula(data, size, &compiled_) || !DecodeCode(compiled_.code, &main_)) return false;
  for (const CompiledColumn& c : compiled_.columns) {
    // Every column gets a slot, even one with empty code, so columns_ stays index-aligned with
    // compiled_.columns.
    columns_.emplace_back();
    if (!c.code.empty() && !DecodeCode(c.code, &columns_.back())) return false;
  }
  return true;
}

Value Program::Evaluate(const ItemSource& items, const EvalOptions& options, FieldChanges* fields) const {
  return Evaluator(items, options, fields).Run(main_);
}

bool Program::Selects(const ItemSource& items, const EvalOptions& options) const {
  return Evaluate(items, options).IsTrue();
}

Value Program::EvaluateColumn(size_t i, const ItemSource& items, const EvalOptions& options) const {
  // i must be below column_count(). A column without code reads the item of its name directly.
  if (compiled_.columns[i].code.empty()) {
    Value v;
    return items.GetItem(compiled_.columns[i].name, &v) ? v : Value();
  }
  // Column formulas run in a fresh Evaluator whose FIELD assignments are not recorded.
  return Evaluator(items, options, nullptr).Run(columns_[i]);
}

}  // namespace xrq::formula
