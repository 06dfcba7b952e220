// Formula text to syntax tree. The grammar, loosest binding first:
//   formula   := statement { ';' statement }      (empty statements allowed)
//   statement := SELECT expr | FIELD name ':=' expr | DEFAULT name ':=' expr
//              | REM text | name ':=' expr | expr
//   expr      := not { ('&' | '|') not }
//   not       := '!' not | compare
//   compare   := sum { ('=' | '!=' | '<>' | '<' | '>' | '<=' | '>=') sum }
//   sum       := product { ('+' | '-') product }
//   product   := unary { ('*' | '/') unary }
//   unary     := ('-' | '+' | '!') unary | list
//   list      := primary { ':' primary }
//   primary   := text | number | name | [keyword] | [time] | @name [ '(' [expr {';' expr}] ')' ]
//              | '(' expr ')'
// SELECT, FIELD, DEFAULT and REM are recognised in any case at the start of
// a statement only.
#ifndef XRQ_PLATFORM_FORMULA_PARSER_H
#define XRQ_PLATFORM_FORMULA_PARSER_H

#include <string>
#include <string_view>

#include "platform/formula/ast.h"

namespace xrq::formula {

struct CompileError {
  size_t offset = 0;  // byte offset of the fault in the text
  size_t length = 0;  // bytes of the faulty token (0 at the end of the text)
  std::string message;
};

bool Parse(std::string_view text, Statements* out, CompileError* error);

}  // namespace xrq::formula

#endif
