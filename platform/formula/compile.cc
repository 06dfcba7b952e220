/*
 * Builds and extends compiled formulas. CompileFormula parses text, then encodes the tree and the
 * header. AddSummaryItem and MergeColumn decode an existing compiled formula, append or fill a
 * column, and re-encode it. Each of the three functions checks the encoded size against
 * kMaxCompiledSize and assigns *compiled only once everything has succeeded.
 */
#include "platform/formula/compile.h"

#include "platform/formula/codec.h"

namespace xrq::formula {

bool CompileFormula(std::string_view text, std::string_view name, std::string* compiled, CompileError* error) {
  // Text longer than 65534 bytes is refused before parsing, with an error at offset 0.
  if (text.size() > kMaxCompiledSize - 1) {  // offsets must fit the caller's WORDs
    error->offset = 0;
    error->length = 0;
    error->message = "formula too long";
    return false;
  }
  Statements st;
  if (!Parse(text, &st, error)) return false;
  CompiledFormula f;
  f.column = !name.empty();
  // The name is capped at what its WORD length can hold.
  f.name = std::string(name.substr(0, 0xFFFF));
  f.code = EncodeCode(st);
  std::string out = EncodeFormula(f);
  if (out.size() > kMaxCompiledSize) {
    error->offset = 0;
    error->length = 0;
    error->message = "formula too long";
    return false;
  }
  *compiled = std::move(out);
  return true;
}

bool AddSummaryItem(std::string* compiled, std::string_view name) {
  CompiledFormula f;
  if (name.empty() || name.size() > 0xFFFF || !DecodeFormula(compiled->data(), compiled->size(), &f)) return false;
  f.columns.push_back({std::string(name), ""});
  std::string out = EncodeFormula(f);
  if (out.size() > kMaxCompiledSize) return false;
  *compiled = std::move(out);
  return true;
}

bool MergeColumn(std::string* compiled, const void* column, size_t columnSize) {
  CompiledFormula f, c;
  if (!DecodeFormula(compiled->data(), compiled->size(), &f) || !DecodeFormula(column, columnSize, &c)) return false;
  // A summary item added by AddSummaryItem has empty code. The merged column's code fills it and
  // keeps the summary item's name; c.name is not used in that case.
  if (!f.columns.empty() && f.columns.back().code.empty())
    f.columns.back().code = c.code;
  else if (!c.name.empty())
    f.columns.push_back({c.name, c.code});
  else
    return false;  // a column needs a name
  std::string out = EncodeFormula(f);
  if (out.size() > kMaxCompiledSize) return false;
  *compiled = std::move(out);
  return true;
}

}  // namespace xrq::formula
