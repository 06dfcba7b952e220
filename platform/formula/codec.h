// The compiled form of a formula, as stored in items of type TYPE_FORMULA.
// All numbers little-endian.
//
//   WORD   signature 0x4658 (the bytes 'X' 'F')
//   BYTE   version, 1
//   BYTE   flags, 0x01: a column formula (it carries a name)
//   WORD   name length N, then N bytes of name (the column's summary name)
//   DWORD  code length C, then C bytes of code (below)
//   WORD   column count K, then K columns, each:
//            WORD name length, the name,
//            DWORD code length, the code (length 0: the column's value is
//            the item of that name)
//
// Code: WORD statement count, then each statement as a node. A node is a
// BYTE kind (NodeKind) followed by:
//   kText, kName, kKeyword, kRem   WORD length, bytes
//   kNumber                        8-byte IEEE double
//   kTime                          8-byte signed microseconds since 1970 UTC
//   kCall                          BYTE name length, the canonical @name,
//                                  BYTE argument count, the arguments
//   kUnary                         BYTE op, the operand
//   kBinary                        BYTE op, left, right
//   kAssign                        BYTE kind (0 variable, 1 FIELD, 2 DEFAULT),
//                                  WORD length, the name, the value
//   kSelect, kParen                the expression
#ifndef XRQ_PLATFORM_FORMULA_CODEC_H
#define XRQ_PLATFORM_FORMULA_CODEC_H

#include <cstddef>
#include <string>
#include <vector>

#include "platform/formula/ast.h"

namespace xrq::formula {

constexpr uint16_t kFormulaSignature = 0x4658;
constexpr uint8_t kFormulaVersion = 1;
constexpr uint8_t kFormulaFlagColumn = 0x01;

struct CompiledColumn {
  std::string name;
  std::string code;  // empty: the item called name
};

struct CompiledFormula {
  bool column = false;
  std::string name;
  std::string code;
  std::vector<CompiledColumn> columns;
};

std::string EncodeFormula(const CompiledFormula& f);
// False when the bytes do not start with a whole compiled formula. Bytes
// after it (the padding of a record that carries it) are ignored; *used,
// when given, receives the formula's own length.
bool DecodeFormula(const void* data, size_t size, CompiledFormula* out, size_t* used = nullptr);

// Statements to code and back. Decoding checks every node (kinds, ops,
// function names and their argument counts, nesting depth).
std::string EncodeCode(const Statements& statements);
bool DecodeCode(const std::string& code, Statements* out);

}  // namespace xrq::formula

#endif
