// The syntax tree of a formula: what the parser builds, the compiled form
// encodes and the evaluator and decompiler walk.
#ifndef XRQ_PLATFORM_FORMULA_AST_H
#define XRQ_PLATFORM_FORMULA_AST_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xrq::formula {

// The numbers are part of the compiled form: never renumber.
enum class NodeKind : uint8_t {
  kText = 1,     // "literal"
  kNumber = 2,   // 12.5
  kTime = 3,     // [2024-01-31 10:00]
  kName = 4,     // a field or a variable
  kKeyword = 5,  // [ViewExpandAll]
  kCall = 6,     // @Function(args)
  kUnary = 7,
  kBinary = 8,
  kAssign = 9,   // x := v, FIELD x := v, DEFAULT x := v
  kSelect = 10,  // SELECT expr
  kRem = 11,     // REM "comment"
  kParen = 12,   // (expr), kept so that decompiled text reads as written
};

enum class Op : uint8_t {
  kNeg = 1,
  kPos = 2,
  kNot = 3,
  kList = 4,  // :
  kMul = 5,
  kDiv = 6,
  kAdd = 7,
  kSub = 8,
  kEq = 9,
  kNe = 10,  // != and <>
  kLt = 11,
  kGt = 12,
  kLe = 13,
  kGe = 14,
  kAnd = 15,
  kOr = 16,
};

enum class AssignKind : uint8_t { kVariable = 0, kField = 1, kDefault = 2 };

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  NodeKind kind = NodeKind::kText;
  Op op = Op::kAdd;                           // kUnary, kBinary
  AssignKind assign = AssignKind::kVariable;  // kAssign
  std::string text;                           // literal, name, keyword, function name (canonical), comment
  double number = 0;
  int64_t time = 0;
  std::vector<NodePtr> kids;  // operands, arguments, assigned value
  int height = 1;             // levels below and including this node (parser only)
};

using Statements = std::vector<NodePtr>;

// Highest tree the parser builds and the decoder reads: keeps the
// recursive walkers (parser, encoder, decompiler, evaluator) far from the
// end of the stack whatever the input.
constexpr int kMaxDepth = 200;

}  // namespace xrq::formula

#endif
