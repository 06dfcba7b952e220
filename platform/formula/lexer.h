// Splits formula text into tokens, each with its byte offset and length so
// that a compile error can point at the fault.
#ifndef XRQ_PLATFORM_FORMULA_LEXER_H
#define XRQ_PLATFORM_FORMULA_LEXER_H

#include <string>
#include <string_view>

namespace xrq::formula {

enum class Tok {
  kEnd,
  kText,     // value: the text without quotes, escapes resolved
  kNumber,   // number
  kName,     // value: the name
  kAt,       // value: the @name as written, '@' included
  kKeyword,  // value: the text between the brackets
  kOp,       // value: the operator
  kSemi,
  kLParen,
  kRParen,
  kAssign,  // :=
  kBad,     // value: why
};

struct Token {
  Tok kind = Tok::kEnd;
  std::string value;
  double number = 0;
  size_t offset = 0;
  size_t length = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}
  Token Next();
  size_t size() const { return text_.size(); }

 private:
  Token Quoted(char close);
  Token Number();
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace xrq::formula

#endif
