/*
 * Turns formula text into tokens one at a time. Next skips whitespace, records where the token
 * starts, then reads names, @names, [keywords] and operators itself, handing texts to Quoted and
 * numerals to Number. Each token carries its kind, its value, and an offset and length into the
 * source. Lexing errors come back as kBad tokens whose value holds a message. At the end of input,
 * Next returns a Token that carries only the end offset.
 */
#include "platform/formula/lexer.h"

#include <charconv>

namespace xrq::formula {
namespace {

bool IsNameStart(unsigned char c) {
  // Bytes at or above 0x80 count as name characters, so UTF-8 letters in a name stay in one token.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c >= 0x80;
}
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Token Lexer::Next() {
  while (pos_ < text_.size() &&
         (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
    pos_++;
  Token t;
  // The offset is taken after whitespace, so tokens and errors point at their first real
  // character.
  t.offset = pos_;
  if (pos_ >= text_.size()) return t;
  char c = text_[pos_];
  // This consumes n bytes as one token whose value is its source text.
  auto single = [&](Tok kind, size_t n) {
    t.kind = kind;
    t.value = std::string(text_.substr(pos_, n));
    t.length = n;
    pos_ += n;
    return t;
  };
  if (c == '"') return Quoted('"');
  // Braces also delimit text, closed by '}'; backslash escapes apply only inside double quotes.
  if (c == '{') return Quoted('}');
  // A leading-dot numeral such as ".5" counts as a number; a lone "." falls through to "unexpected
  // character".
  if (IsDigit(c) || (c == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) return Number();
  if (IsNameStart((unsigned char)c) || c == '@') {
    size_t end = pos_ + 1;
    while (end < text_.size() && IsNameChar((unsigned char)text_[end])) end++;
    if (c == '@' && end == pos_ + 1) {
      t.kind = Tok::kBad;
      t.value = "@ without a function name";
      t.length = 1;
      return t;
    }
    return single(c == '@' ? Tok::kAt : Tok::kName, end - pos_);
  }
  if (c == '[') {
    size_t end = pos_ + 1;
    while (end < text_.size() && text_[end] != ']' && text_[end] != '\n') end++;
    if (end >= text_.size() || text_[end] != ']') {
      t.kind = Tok::kBad;
      t.value = "unclosed [";
      t.length = end - pos_;
      return t;
    }
    t.kind = Tok::kKeyword;
    t.value = std::string(text_.substr(pos_ + 1, end - pos_ - 1));
    t.length = end + 1 - pos_;
    pos_ = end + 1;
    return t;
  }
  // Two-character operators are tried first so that ":=" is not read as ':' and '='. substr stops
  // at the end of the text.
  std::string_view two = text_.substr(pos_, 2);
  if (two == ":=") return single(Tok::kAssign, 2);
  if (two == "!=" || two == "<>" || two == "<=" || two == ">=") return single(Tok::kOp, 2);
  switch (c) {
    case ';':
      return single(Tok::kSemi, 1);
    case '(':
      return single(Tok::kLParen, 1);
    case ')':
      return single(Tok::kRParen, 1);
    case ':':
    case '+':
    case '-':
    case '*':
    case '/':
    case '=':
    case '<':
    case '>':
    case '&':
    case '|':
    case '!':
      return single(Tok::kOp, 1);
    default:
      t.kind = Tok::kBad;
      t.value = "unexpected character";
      t.length = 1;
      return t;
  }
}

// A text between quotes (or braces); a backslash takes the next character
// as it is, so \" and \\ stand for " and \.
Token Lexer::Quoted(char close) {
  Token t;
  t.offset = pos_;
  size_t p = pos_ + 1;
  while (p < text_.size() && text_[p] != close) {
    // A backslash is dropped and the next character is kept as it is; a backslash as the very last
    // character is kept itself.
    if (text_[p] == '\\' && close == '"' && p + 1 < text_.size()) p++;
    t.value.push_back(text_[p++]);
  }
  // An unclosed text becomes one bad token up to the end of the input, and lexing moves to the
  // end.
  if (p >= text_.size()) {
    t.kind = Tok::kBad;
    t.value = "text without its closing quote";
    t.length = text_.size() - pos_;
    pos_ = text_.size();
    return t;
  }
  t.kind = Tok::kText;
  t.length = p + 1 - pos_;
  pos_ = p + 1;
  return t;
}

Token Lexer::Number() {
  Token t;
  t.offset = pos_;
  size_t p = pos_;
  while (p < text_.size() && IsDigit(text_[p])) p++;
  // The fraction is optional, so "12." is a number.
  if (p < text_.size() && text_[p] == '.') {
    p++;
    while (p < text_.size() && IsDigit(text_[p])) p++;
  }
  // An exponent is taken only when digits follow, so "2e" lexes as the number 2 followed by the
  // name "e".
  if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
    size_t q = p + 1;
    if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) q++;
    if (q < text_.size() && IsDigit(text_[q])) {
      while (q < text_.size() && IsDigit(text_[q])) q++;
      p = q;
    }
  }
  t.length = p - pos_;
  // The parse must cover exactly the scanned span; a value from_chars cannot represent, such as
  // 1e999, becomes a kBad token.
  auto r = std::from_chars(text_.data() + pos_, text_.data() + p, t.number);
  if (r.ec != std::errc() || r.ptr != text_.data() + p) {
    t.kind = Tok::kBad;
    t.value = "number out of range";
  } else {
    t.kind = Tok::kNumber;
    t.value = std::string(text_.substr(pos_, t.length));
  }
  pos_ = p;
  return t;
}

}  // namespace xrq::formula
