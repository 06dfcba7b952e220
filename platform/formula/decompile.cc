#include "platform/formula/decompile.h"

#include "platform/formula/codec.h"
#include "platform/formula/value.h"

namespace xrq::formula {
namespace {

// Binding strength, loosest first, as the parser's levels.
enum Level {
  kLogic = 1,
  kNotLevel = 2,
  kCompare = 3,
  kSum = 4,
  kProduct = 5,
  kUnaryLevel = 6,
  kListLevel = 7,
  kPrimary = 8
};

int BinaryLevel(Op op) {
  switch (op) {
    case Op::kAnd:
    case Op::kOr:
      return kLogic;
    case Op::kAdd:
    case Op::kSub:
      return kSum;
    case Op::kMul:
    case Op::kDiv:
      return kProduct;
    case Op::kList:
      return kListLevel;
    default:
      return kCompare;
  }
}

const char* OpText(Op op) {
  switch (op) {
    case Op::kNeg:
    case Op::kSub:
      return "-";
    case Op::kPos:
    case Op::kAdd:
      return "+";
    case Op::kNot:
      return "!";
    case Op::kList:
      return ":";
    case Op::kMul:
      return "*";
    case Op::kDiv:
      return "/";
    case Op::kEq:
      return "=";
    case Op::kNe:
      return "!=";
    case Op::kLt:
      return "<";
    case Op::kGt:
      return ">";
    case Op::kLe:
      return "<=";
    case Op::kGe:
      return ">=";
    case Op::kAnd:
      return "&";
    case Op::kOr:
      return "|";
  }
  return "?";
}

// A ! whose operand binds at unary level or tighter counts as unary. Otherwise it sits at
// kNotLevel, below comparisons. For example, !a = b is at level 2, so it is wrapped when it
// appears as an operand of another comparison.
int LevelOf(const Node& n) {
  if (n.kind == NodeKind::kBinary) return BinaryLevel(n.op);
  if (n.kind == NodeKind::kUnary) {
    if (n.op != Op::kNot) return kUnaryLevel;
    return LevelOf(*n.kids[0]) >= kUnaryLevel ? kUnaryLevel : kNotLevel;
  }
  return kPrimary;
}

// Quotes and backslashes are escaped with a backslash: a"b becomes "a\"b".
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string Print(const Node& n, int minLevel);

std::string Raw(const Node& n) {
  switch (n.kind) {
    case NodeKind::kText:
      return Quote(n.text);
    case NodeKind::kNumber:
      return NumberToText(n.number);
    case NodeKind::kTime:
      return "[" + TimeToText(n.time) + "]";
    case NodeKind::kName:
      return n.text;
    case NodeKind::kKeyword:
      return "[" + n.text + "]";
    case NodeKind::kCall: {
      std::string out = n.text;
      if (n.kids.empty()) return out;
      out += "(";
      // Arguments are joined with "; ". Every level is at least kLogic, so printing at kLogic
      // never adds parentheses.
      for (size_t i = 0; i < n.kids.size(); i++) out += (i ? "; " : "") + Print(*n.kids[i], kLogic);
      return out + ")";
    }
    case NodeKind::kUnary:
      // An operand of - or + needs unary level, so -(a + b) keeps its parentheses. An operand of !
      // needs only kNotLevel.
      return OpText(n.op) + Print(*n.kids[0], n.op == Op::kNot ? kNotLevel : kUnaryLevel);
    case NodeKind::kBinary: {
      int level = BinaryLevel(n.op);
      // The right operand needs one level above its parent. So a - (b - c) keeps its parentheses,
      // while (a - b) - c prints as a - b - c. Comparisons share kCompare, so a = (b < c) stays
      // wrapped.
      return Print(*n.kids[0], level) + " " + OpText(n.op) + " " + Print(*n.kids[1], level + 1);
    }
    case NodeKind::kAssign: {
      const char* prefix = n.assign == AssignKind::kField     ? "FIELD "
                           : n.assign == AssignKind::kDefault ? "DEFAULT "
                                                              : "";
      return prefix + n.text + " := " + Print(*n.kids[0], kLogic);
    }
    case NodeKind::kSelect:
      return "SELECT " + Print(*n.kids[0], kLogic);
    case NodeKind::kRem:
      return "REM " + Quote(n.text);
    case NodeKind::kParen:
      // A kParen node always prints its own pair, and printing its child at kLogic never adds a
      // second pair.
      return "(" + Print(*n.kids[0], kLogic) + ")";
  }
  return "";
}

std::string Print(const Node& n, int minLevel) {
  std::string s = Raw(n);
  return LevelOf(n) < minLevel ? "(" + s + ")" : s;
}

}  // namespace

std::string Decompile(const Statements& statements) {
  std::string out;
  // Statements are joined with "; ", each printed at the loosest level.
  for (size_t i = 0; i < statements.size(); i++) out += (i ? "; " : "") + Print(*statements[i], kLogic);
  return out;
}

bool DecompileFormula(const void* data, size_t size, std::string* text) {
  CompiledFormula f;
  Statements st;
  if (!DecodeFormula(data, size, &f) || !DecodeCode(f.code, &st)) return false;
  std::string out = Decompile(st);
  for (const CompiledColumn& c : f.columns) {
    Statements cs;
    // A column with empty code has no statements; its name is printed as the formula, e.g. REM
    // "Total"; Total.
    if (!c.code.empty() && !DecodeCode(c.code, &cs)) return false;
    // A newline is inserted only when some text already precedes the column.
    out += (out.empty() ? "" : "\n") + std::string("REM ") + Quote(c.name) + "; " +
           (c.code.empty() ? c.name : Decompile(cs));
  }
  *text = std::move(out);
  return true;
}

}  // namespace xrq::formula
