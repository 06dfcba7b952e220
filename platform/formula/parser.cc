/*
 * Parses formula text into a list of statement trees by recursive descent, with one method per
 * grammar level, pulling tokens from a Lexer into a deque of lookahead. The first fault, whether a
 * bad token or a syntax error, is recorded in error_ and clears ok_. Later faults are ignored, and
 * each level returns nullptr once ok_ is false, so the outer loop stops. Two limits bound nesting:
 * depth_ counts nested Expr, Not and Unary calls, and Adopt checks the height of each node it
 * grows.
 */
#include "platform/formula/parser.h"

#include <algorithm>
#include <deque>

#include "platform/formula/functions.h"
#include "platform/formula/lexer.h"
#include "platform/formula/value.h"
#include "util/fwtext.h"

namespace xrq::formula {
namespace {

// Statement words are ordinary kName tokens compared with fw_casecmp, not separate token kinds.
bool IsWord(const Token& t, const char* word) { return t.kind == Tok::kName && fw_casecmp(t.value.c_str(), word) == 0; }

class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) {}

  bool Run(Statements* out, CompileError* error) {
    // Leading, trailing and repeated ';' produce empty statements, which are skipped.
    while (Peek().kind != Tok::kEnd && ok_) {
      if (Peek().kind == Tok::kSemi) {
        Take();
        continue;
      }
      NodePtr s = Statement();
      if (!ok_) break;
      out->push_back(std::move(s));
      if (Peek().kind == Tok::kSemi)
        Take();
      else if (Peek().kind != Tok::kEnd)
        Fail(Peek(), Peek().kind == Tok::kRParen ? "')' without its '('" : "';' or an operator expected");
    }
    if (!ok_) *error = error_;
    return ok_;
  }

 private:
  // Keeps up to i+1 tokens buffered. A kBad token fails the parse as soon as it is first lexed,
  // even if it is only peeked at, and the lexer's reason becomes the message.
  const Token& Peek(size_t i = 0) {
    while (ahead_.size() <= i) {
      ahead_.push_back(lexer_.Next());
      if (ahead_.back().kind == Tok::kBad && ok_) Fail(ahead_.back(), ahead_.back().value);
    }
    return ahead_[i];
  }
  // Take calls Peek first so the deque has a front token to pop.
  Token Take() {
    Peek();
    Token t = std::move(ahead_.front());
    ahead_.pop_front();
    return t;
  }
  bool IsOp(const char* op) { return Peek().kind == Tok::kOp && Peek().value == op; }

  // Only the first failure is kept, so the message points at the earliest fault. Returning nullptr
  // lets callers write return Fail(...).
  NodePtr Fail(const Token& at, const std::string& message) {
    if (ok_) {
      ok_ = false;
      error_.offset = at.offset;
      error_.length = at.length;
      error_.message = message;
    }
    return nullptr;
  }

  // Makes kid a child of n. Left-leaning chains ("a + b + c ...") grow the
  // tree without deepening the parser's recursion, so the tree's height is
  // checked here: every walker of the tree recurses once per level.
  void Adopt(Node* n, NodePtr kid) {
    // A null kid comes from a failed sub-parse and is dropped.
    if (!kid) return;
    n->height = std::max(n->height, kid->height + 1);
    n->kids.push_back(std::move(kid));
    // The error is reported at the current token, not at the kid.
    if (n->height > kMaxDepth) Fail(Peek(), "formula nested too deeply");
  }

  static NodePtr Make(NodeKind kind) {
    NodePtr n = std::make_unique<Node>();
    n->kind = kind;
    return n;
  }

  NodePtr Statement() {
    const Token& t = Peek();
    if (IsWord(t, "SELECT")) {
      Take();
      NodePtr n = Make(NodeKind::kSelect);
      Adopt(n.get(), Expr());
      return n;
    }
    if (IsWord(t, "FIELD") || IsWord(t, "DEFAULT")) {
      bool field = IsWord(t, "FIELD");
      Take();
      // FIELD and DEFAULT must be followed by a name. Assignment consumes that name and then
      // requires ':='.
      if (Peek().kind != Tok::kName) return Fail(Peek(), "field name expected");
      return Assignment(field ? AssignKind::kField : AssignKind::kDefault);
    }
    if (IsWord(t, "REM")) {
      Take();
      if (Peek().kind != Tok::kText) return Fail(Peek(), "REM needs a quoted text");
      NodePtr n = Make(NodeKind::kRem);
      n->text = Take().value;
      return n;
    }
    // Two-token lookahead tells "x := 1" apart from an expression that starts with the name x.
    if (t.kind == Tok::kName && Peek(1).kind == Tok::kAssign) return Assignment(AssignKind::kVariable);
    return Expr();
  }

  NodePtr Assignment(AssignKind kind) {
    NodePtr n = Make(NodeKind::kAssign);
    n->assign = kind;
    // The node's text holds the assigned name, and its only child is the value expression.
    n->text = Take().value;
    if (Peek().kind != Tok::kAssign) return Fail(Peek(), "':=' expected");
    Take();
    Adopt(n.get(), Expr());
    return n;
  }

  // Left-associative binary levels share this loop.
  template <typename Next>
  NodePtr Binary(std::initializer_list<std::pair<const char*, Op>> ops, Next next) {
    NodePtr left = next();
    // The loop stops at the first operator missing from this level's table and leaves it to a
    // looser level. For "a + b = c", Sum returns after b and Compare then takes '='.
    while (ok_ && Peek().kind == Tok::kOp) {
      const Op* found = nullptr;
      for (const auto& o : ops)
        if (Peek().value == o.first) found = &o.second;
      if (!found) break;
      Take();
      NodePtr n = Make(NodeKind::kBinary);
      n->op = *found;
      // "a + b + c" builds ((a + b) + c): the tree built so far becomes the left child, so height
      // grows without deeper recursion.
      Adopt(n.get(), std::move(left));
      Adopt(n.get(), next());
      left = std::move(n);
    }
    // On failure the partial tree is discarded.
    return ok_ ? std::move(left) : nullptr;
  }

  NodePtr Expr() {
    if (++depth_ > kMaxDepth) return Fail(Peek(), "formula nested too deeply");
    // '&' and '|' share one level, so they bind equally and group left to right: "a | b & c" is
    // "(a | b) & c".
    NodePtr n = Binary({{"&", Op::kAnd}, {"|", Op::kOr}}, [this] { return Not(); });
    depth_--;
    return n;
  }

  NodePtr Not() {
    // Here '!' binds looser than comparisons, so "!a = b" negates "(a = b)". A '!' after another
    // operator, as in "a + !b", reaches Unary instead.
    if (IsOp("!")) {
      if (++depth_ > kMaxDepth) return Fail(Peek(), "formula nested too deeply");
      Take();
      NodePtr n = Make(NodeKind::kUnary);
      n->op = Op::kNot;
      Adopt(n.get(), Not());
      depth_--;
      return ok_ ? std::move(n) : nullptr;
    }
    return Compare();
  }

  NodePtr Compare() {
    return Binary({{"=", Op::kEq},
                   {"!=", Op::kNe},
                   {"<>", Op::kNe},
                   {"<", Op::kLt},
                   {">", Op::kGt},
                   {"<=", Op::kLe},
                   {">=", Op::kGe}},
                  [this] { return Sum(); });
  }
  NodePtr Sum() {
    return Binary({{"+", Op::kAdd}, {"-", Op::kSub}}, [this] { return Product(); });
  }
  NodePtr Product() {
    return Binary({{"*", Op::kMul}, {"/", Op::kDiv}}, [this] { return Unary(); });
  }

  NodePtr Unary() {
    Op op;
    if (IsOp("-"))
      op = Op::kNeg;
    else if (IsOp("+"))
      op = Op::kPos;
    else if (IsOp("!"))
      op = Op::kNot;
    else
      return Binary({{":", Op::kList}}, [this] { return Primary(); });
    if (++depth_ > kMaxDepth) return Fail(Peek(), "formula nested too deeply");
    Take();
    NodePtr n = Make(NodeKind::kUnary);
    n->op = op;
    Adopt(n.get(), Unary());
    depth_--;
    return ok_ ? std::move(n) : nullptr;
  }

  NodePtr Primary() {
    const Token& t = Peek();
    // The Peek above may have just failed on a kBad token.
    if (!ok_) return nullptr;
    switch (t.kind) {
      case Tok::kText: {
        NodePtr n = Make(NodeKind::kText);
        n->text = Take().value;
        return n;
      }
      case Tok::kNumber: {
        NodePtr n = Make(NodeKind::kNumber);
        n->number = Take().number;
        return n;
      }
      case Tok::kName: {
        // A statement word reaching this point is out of place, as in "1 + SELECT".
        if (IsWord(t, "SELECT") || IsWord(t, "FIELD") || IsWord(t, "DEFAULT") || IsWord(t, "REM"))
          return Fail(t, "'" + t.value + "' may only start a statement");
        NodePtr n = Make(NodeKind::kName);
        n->text = Take().value;
        return n;
      }
      case Tok::kKeyword:
        return Bracketed();
      case Tok::kAt:
        return Call();
      case Tok::kLParen: {
        Take();
        NodePtr n = Make(NodeKind::kParen);
        Adopt(n.get(), Expr());
        if (!ok_) return nullptr;
        if (Peek().kind != Tok::kRParen) return Fail(Peek(), "')' expected");
        Take();
        return n;
      }
      case Tok::kEnd:
        return Fail(t, "formula ends where a value is expected");
      default:
        return Fail(t, "a value is expected here");
    }
  }

  // [word] is a keyword; [2024-01-31] or [2024-01-31 10:00:00] a time.
  NodePtr Bracketed() {
    Token t = Take();
    // Bracket text that starts with a digit must parse as a time through TextToTime; any other
    // non-empty text is a keyword.
    if (!t.value.empty() && t.value[0] >= '0' && t.value[0] <= '9') {
      NodePtr n = Make(NodeKind::kTime);
      if (!TextToTime(t.value, &n->time)) return Fail(t, "not a time: use [YYYY-MM-DD HH:MM:SS]");
      return n;
    }
    if (t.value.empty()) return Fail(t, "empty keyword");
    NodePtr n = Make(NodeKind::kKeyword);
    n->text = t.value;
    return n;
  }

  NodePtr Call() {
    Token name = Take();
    const FunctionInfo* f = FindFunction(name.value);
    if (!f) return Fail(name, "unknown function " + name.value);
    NodePtr n = Make(NodeKind::kCall);
    // The node stores the function table's name rather than the token text as written.
    n->text = f->name;
    // A function written without parentheses and one written with "()" both get zero arguments.
    if (Peek().kind == Tok::kLParen) {
      Take();
      if (Peek().kind == Tok::kRParen) {
        Take();
      } else {
        // Arguments are separated by ';'. In "@f(a;)" the continue calls Expr, which then fails on
        // ')'.
        for (;;) {
          Adopt(n.get(), Expr());
          if (!ok_) return nullptr;
          if (Peek().kind == Tok::kSemi) {
            Take();
            continue;
          }
          if (Peek().kind != Tok::kRParen) return Fail(Peek(), "';' or ')' expected");
          Take();
          break;
        }
      }
    }
    int argc = (int)n->kids.size();
    // Arity is checked only after all arguments are parsed, and the error points at the @name
    // token.
    if (argc < f->minArgs || argc > f->maxArgs) return Fail(name, std::string(f->name) + ": wrong number of arguments");
    return n;
  }

  Lexer lexer_;
  std::deque<Token> ahead_;
  bool ok_ = true;
  CompileError error_;
  int depth_ = 0;
};

}  // namespace

bool Parse(std::string_view text, Statements* out, CompileError* error) {
  // out is cleared first, but after a failure it may still hold the statements parsed before the
  // fault.
  out->clear();
  Parser p(text);
  return p.Run(out, error);
}

}  // namespace xrq::formula
