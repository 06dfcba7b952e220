/*
 * Turns formula syntax trees and whole compiled formulas into the byte layout described in
 * codec.h, and reads them back. Encoding walks each node depth-first: its kind byte, then a
 * payload that depends on the kind, then its children. Decoding mirrors that through a Reader and
 * checks every field. DecodeNode and DecodeKids recurse into each other and carry the depth, so
 * nesting past kMaxDepth is refused. EncodeFormula and DecodeFormula wrap the code blobs in the
 * header and the column table, but leave the code itself undecoded.
 */
#include "platform/formula/codec.h"

#include "platform/coding.h"
#include "platform/formula/functions.h"

namespace xrq::formula {
namespace {

// A WORD length followed by the bytes; GetText16 reads it back.
void PutText16(std::string* dst, const std::string& s) {
  PutFixed16(dst, (uint16_t)s.size());
  dst->append(s);
}

// The payload order here must match DecodeNode's switch exactly. Leaf kinds return early and write
// no children. The others break to the child loop; their child count is either the explicit
// argument byte (kCall) or implied by the kind.
void EncodeNode(const Node& n, std::string* out) {
  out->push_back((char)n.kind);
  switch (n.kind) {
    case NodeKind::kText:
    case NodeKind::kName:
    case NodeKind::kKeyword:
    case NodeKind::kRem:
      PutText16(out, n.text);
      return;
    case NodeKind::kNumber:
      PutDouble(out, n.number);
      return;
    case NodeKind::kTime:
      PutFixed64(out, (uint64_t)n.time);
      return;
    case NodeKind::kCall:
      out->push_back((char)n.text.size());
      out->append(n.text);
      out->push_back((char)n.kids.size());
      break;
    case NodeKind::kUnary:
    case NodeKind::kBinary:
      out->push_back((char)n.op);
      break;
    case NodeKind::kAssign:
      out->push_back((char)n.assign);
      PutText16(out, n.text);
      break;
    case NodeKind::kSelect:
    case NodeKind::kParen:
      break;
  }
  // Children follow the payload in order: left then right for kBinary, each argument in turn for
  // kCall.
  for (const NodePtr& k : n.kids) EncodeNode(*k, out);
}

bool GetByte(Reader* r, uint8_t* b) { return r->Get8(b); }

// Fails when the length word, or that many bytes after it, is not left in the input.
bool GetText16(Reader* r, std::string* s) {
  uint16_t n;
  return r->Get16(&n) && r->GetBytes(n, s);
}

NodePtr DecodeNode(Reader* r, int depth);

// Each child is decoded one level deeper than its parent. The first child that fails to decode
// stops the loop, and the caller drops the partly built node.
bool DecodeKids(Reader* r, int depth, size_t count, Node* n) {
  for (size_t i = 0; i < count; i++) {
    NodePtr k = DecodeNode(r, depth + 1);
    if (!k) return false;
    n->kids.push_back(std::move(k));
  }
  return true;
}

NodePtr DecodeNode(Reader* r, int depth) {
  uint8_t kind, b;
  // Depth starts at 0 for each statement's root, so any node deeper than kMaxDepth makes the whole
  // decode fail.
  if (depth > kMaxDepth || !GetByte(r, &kind)) return nullptr;
  NodePtr n = std::make_unique<Node>();
  // Any byte is accepted by the cast; values that are not a known kind reach the default case and
  // are refused.
  n->kind = (NodeKind)kind;
  size_t kids = 0;
  switch (n->kind) {
    case NodeKind::kText:
    case NodeKind::kName:
    case NodeKind::kKeyword:
    case NodeKind::kRem:
      if (!GetText16(r, &n->text)) return nullptr;
      break;
    case NodeKind::kNumber:
      if (!r->GetDouble(&n->number)) return nullptr;
      break;
    case NodeKind::kTime: {
      uint64_t t;
      if (!r->Get64(&t)) return nullptr;
      n->time = (int64_t)t;
      break;
    }
    case NodeKind::kCall: {
      const FunctionInfo* f;
      // The name must be a known function and the argument count must lie within its
      // minArgs..maxArgs range. This lets the evaluator index a call's kids without further
      // checks.
      if (!GetByte(r, &b) || !r->GetBytes(b, &n->text) || !(f = FindFunction(n->text)) || !GetByte(r, &b) ||
          b < f->minArgs || b > f->maxArgs)
        return nullptr;
      // The stored name is replaced by the function table's own spelling.
      n->text = f->name;
      kids = b;
      break;
    }
    case NodeKind::kUnary:
    case NodeKind::kBinary: {
      if (!GetByte(r, &b)) return nullptr;
      n->op = (Op)b;
      // The op must suit the node kind. kUnary takes only kNeg, kPos or kNot; kBinary takes kList
      // through kOr (4 to 16). For example, a kBinary node with op 3 (kNot) is refused.
      bool unary = b == (uint8_t)Op::kNeg || b == (uint8_t)Op::kPos || b == (uint8_t)Op::kNot;
      bool binary = b >= (uint8_t)Op::kList && b <= (uint8_t)Op::kOr;
      if (n->kind == NodeKind::kUnary ? !unary : !binary) return nullptr;
      kids = n->kind == NodeKind::kUnary ? 1 : 2;
      break;
    }
    case NodeKind::kAssign:
      // The assignment kind byte must be 0, 1 or 2.
      if (!GetByte(r, &b) || b > (uint8_t)AssignKind::kDefault || !GetText16(r, &n->text)) return nullptr;
      n->assign = (AssignKind)b;
      kids = 1;
      break;
    case NodeKind::kSelect:
    case NodeKind::kParen:
      kids = 1;
      break;
    default:
      return nullptr;
  }
  // Leaf kinds have kids == 0, so this passes at once for them.
  if (!DecodeKids(r, depth, kids, n.get())) return nullptr;
  return n;
}

}  // namespace

std::string EncodeCode(const Statements& statements) {
  std::string out;
  PutFixed16(&out, (uint16_t)statements.size());
  for (const NodePtr& s : statements) EncodeNode(*s, &out);
  return out;
}

// On failure, out may still hold the statements decoded before the bad one.
bool DecodeCode(const std::string& code, Statements* out) {
  out->clear();
  Reader r(code.data(), code.size());
  uint16_t count;
  if (!r.Get16(&count)) return false;
  for (uint16_t i = 0; i < count; i++) {
    NodePtr n = DecodeNode(&r, 0);
    if (!n) return false;
    out->push_back(std::move(n));
  }
  // Trailing bytes after the last statement make the code invalid; DecodeFormula, by contrast,
  // accepts trailing bytes.
  return r.left() == 0;
}

std::string EncodeFormula(const CompiledFormula& f) {
  std::string out;
  PutFixed16(&out, kFormulaSignature);
  out.push_back((char)kFormulaVersion);
  out.push_back((char)(f.column ? kFormulaFlagColumn : 0));
  PutText16(&out, f.name);
  PutFixed32(&out, (uint32_t)f.code.size());
  out.append(f.code);
  PutFixed16(&out, (uint16_t)f.columns.size());
  for (const CompiledColumn& c : f.columns) {
    PutText16(&out, c.name);
    PutFixed32(&out, (uint32_t)c.code.size());
    out.append(c.code);
  }
  return out;
}

// Resetting *out first keeps fields from an earlier value out of the result.
bool DecodeFormula(const void* data, size_t size, CompiledFormula* out, size_t* used) {
  *out = CompiledFormula();
  Reader r(data, size);
  uint16_t sig, count;
  uint32_t len;
  uint8_t version, flags;
  if (!r.Get16(&sig) || sig != kFormulaSignature || !GetByte(&r, &version) || version != kFormulaVersion ||
      !GetByte(&r, &flags) || !GetText16(&r, &out->name) || !r.Get32(&len) || !r.GetBytes(len, &out->code) ||
      !r.Get16(&count))
    return false;
  // Flag bits other than kFormulaFlagColumn are ignored.
  out->column = (flags & kFormulaFlagColumn) != 0;
  for (uint16_t i = 0; i < count; i++) {
    CompiledColumn c;
    if (!GetText16(&r, &c.name) || !r.Get32(&len) || !r.GetBytes(len, &c.code)) return false;
    out->columns.push_back(std::move(c));
  }
  // The bytes consumed: for example, a 40-byte formula at the start of a 64-byte record gives
  // *used == 40.
  if (used) *used = size - r.left();
  return true;
}

}  // namespace xrq::formula
