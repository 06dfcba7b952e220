// Compiling formula text through the C interface: what compiles, where a
// fault is reported, and the calls that build a view's $Formula.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "notesapi/formula.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"

namespace {

// Holds every output of NSFFormulaCompile. The defaults are zero, so fields that a call does not
// set still read predictably.
struct Compiled {
  STATUS status = NOERROR;
  FORMULAHANDLE handle = NULLHANDLE;
  WORD length = 0, line = 0, column = 0, offset = 0, errLength = 0;
  STATUS compileError = NOERROR;
};

// A non-null name compiles a named column formula, and its length is passed explicitly. The text
// length is the string's size.
Compiled Compile(const std::string& text, const char* name = nullptr) {
  Compiled c;
  c.status = NSFFormulaCompile(name, name ? (WORD)std::strlen(name) : 0, text.data(), (WORD)text.size(), &c.handle,
                               &c.length, &c.compileError, &c.line, &c.column, &c.offset, &c.errLength);
  return c;
}

// The size comes from NSFFormulaGetSize, so a header reporting a wrong length shows up as a
// mismatch with the compiler's length.
std::string Bytes(FORMULAHANDLE h) {
  WORD size = 0;
  EXPECT_EQ(NSFFormulaGetSize(h, &size), NOERROR);
  return std::string((const char*)OSLockObject(h), size);
}

std::string DecompileHandle(FORMULAHANDLE h) {
  std::string bytes = Bytes(h);
  HANDLE text = NULLHANDLE;
  WORD len = 0;
  EXPECT_EQ(NSFFormulaDecompile(bytes.data(), (WORD)bytes.size(), &text, &len), NOERROR);
  std::string out((const char*)OSLockObject(text), len);
  OSMemFree(text);
  return out;
}

// Accepted inputs include empty text, bare separators, keywords in any case, escaped quotes, brace
// strings, date literals and $-prefixed names.
TEST(FormulaCompile, AcceptsTheFormulasDocumentsUse) {
  const char* good[] = {
      "@DbCommand(\"Domino\";\"ViewNextPage\")",
      "@Command([ViewExpandAll])",
      "\"[/site.nsf/htmlmedia/thanks.html]\";",
      "((FORM=\"Order\") | (FORM=\"Invoice\"))",
      "@ALL",
      "((FORM = \"x\"))",
      "SELECT @All",
      "select form = \"Person\" & !@IsAvailable($Conflict)",
      "FullName : ShortName : @Name([CN]; FullName)",
      "x := 1; FIELD Total := x * 2 + -3; DEFAULT Title := \"t\"; REM \"note\"; x",
      "@If(a > 1; \"big\"; a = 1; \"one\"; \"small\")",
      "{braced text} + \"a\\\"b\\\\c\"",
      "[2024-02-29 10:30:00] - [2024-02-29]",
      "a <> b & c != d | e <= f & g >= h",
      "1.5e3 / .25",
      "",
      ";;",
      "@lowercase(@Trim(@Implode(@Explode(t; \",\"); \" \")))",
      "SuccessURL",
      "$$Return := \"x\"",
  };
  for (const char* text : good) {
    Compiled c = Compile(text);
    EXPECT_EQ(c.status, NOERROR) << text;
    // Even an empty formula compiles to a non-empty block, and the reported length equals the
    // handle's size.
    EXPECT_GT(c.length, 0) << text;
    EXPECT_EQ(c.length, Bytes(c.handle).size()) << text;
    OSMemFree(c.handle);
  }
}

// offset is zero-based, while line and column are one-based. For "foo bar" the fault is "bar":
// offset 4, length 3, column 5. A length of 0 marks text that ended too early, as in "(a" at
// offset 2.
TEST(FormulaCompile, ReportsWhereTheFaultIs) {
  struct Case {
    const char* text;
    WORD offset, length, line, column;
  } bad[] = {
      {"foo bar", 4, 3, 1, 5},       {"@NoSuchFunction(1)", 0, 15, 1, 1},
      {"\"unclosed", 0, 9, 1, 1},    {"(a", 2, 0, 1, 3},
      {"a := ", 5, 0, 1, 6},         {"x;\n  @Left(\"a\")", 5, 5, 2, 3},  // wrong argument count names the function
      {"a = = b", 4, 1, 1, 5},       {"a)", 1, 1, 1, 2},
      {"@If(a; b", 8, 0, 1, 9},      {"[ViewExpandAll", 0, 14, 1, 1},
      {"[2024-13-01]", 0, 12, 1, 1}, {"f := SELECT", 5, 6, 1, 6},
      {"FIELD := 1", 6, 2, 1, 7},    {"REM 5", 4, 1, 1, 5},
      {"a # b", 2, 1, 1, 3},         {"@", 0, 1, 1, 1},
      {"foo(1)", 3, 1, 1, 4},
  };
  for (const Case& c : bad) {
    Compiled r = Compile(c.text);
    EXPECT_EQ(r.status, ERR_FORMULA_COMPILE) << c.text;
    EXPECT_EQ(r.compileError, ERR_FORMULA_COMPILE) << c.text;
    // A failed compile returns no handle.
    EXPECT_EQ(r.handle, NULLHANDLE) << c.text;
    EXPECT_EQ(r.offset, c.offset) << c.text;
    EXPECT_EQ(r.errLength, c.length) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
  }
}

// Thousands of nested parentheses or unary minus signs give a compile error instead of deep
// recursion, while 100 levels still compile.
TEST(FormulaCompile, NestingIsBoundedInsteadOfExhaustingTheStack) {
  std::string deep(5000, '(');
  EXPECT_EQ(Compile(deep + "1" + std::string(5000, ')')).status, ERR_FORMULA_COMPILE);
  EXPECT_EQ(Compile(std::string(5000, '-') + "1").status, ERR_FORMULA_COMPILE);
  EXPECT_EQ(Compile(std::string(100, '(') + "1" + std::string(100, ')')).status, NOERROR);
  // A long chain of operators nests the tree as deeply as parentheses do.
  std::string chain = "1";
  for (int i = 0; i < 5000; i++) chain += "+1";
  EXPECT_EQ(Compile(chain).status, ERR_FORMULA_COMPILE);
  chain.resize(2 * 150 + 1);
  Compiled ok = Compile(chain);
  ASSERT_EQ(ok.status, NOERROR);
  EXPECT_EQ(Compile(DecompileHandle(ok.handle)).status, NOERROR);
  OSMemFree(ok.handle);
}

TEST(FormulaCompile, LengthMaxWordMeansUpToTheNul) {
  FORMULAHANDLE h = NULLHANDLE;
  WORD len = 0;
  // MAXWORD as the text length means the formula runs up to its NUL.
  ASSERT_EQ(NSFFormulaCompile(nullptr, 0, "@All", MAXWORD, &h, &len, nullptr, nullptr, nullptr, nullptr, nullptr),
            NOERROR);
  EXPECT_EQ(DecompileHandle(h), "@All");
  OSMemFree(h);
  // A length beyond an embedded NUL stops at the NUL.
  ASSERT_EQ(NSFFormulaCompile(nullptr, 0, "@All\0garbage", 12, &h, &len, nullptr, nullptr, nullptr, nullptr, nullptr),
            NOERROR);
  EXPECT_EQ(DecompileHandle(h), "@All");
  OSMemFree(h);
}

TEST(FormulaCompile, DecompiledTextCompilesToTheSameBytes) {
  const char* texts[] = {
      "((FORM=\"Order\") | (FORM=\"Invoice\"))",
      "SELECT @All",
      "x := 1; FIELD Total := x * 2 + -3; DEFAULT Title := \"t\"; REM \"note\"; x",
      "\"a\\\"b\\\\c\" + {x\"y}",
      "-(a + b) * c : d",
      "!a = b & !(c | d)",
      "a - (b - c) / (d * e)",
      "@Command([ViewExpandAll]); @DbCommand(\"Domino\"; \"ViewNextPage\")",
      "[2024-02-29 10:30:00] + 60",
      "-  -1",
      "a = !b",
  };
  for (const char* text : texts) {
    Compiled first = Compile(text);
    ASSERT_EQ(first.status, NOERROR) << text;
    std::string again = DecompileHandle(first.handle);
    Compiled second = Compile(again);
    ASSERT_EQ(second.status, NOERROR) << text << " -> " << again;
    EXPECT_EQ(Bytes(first.handle), Bytes(second.handle)) << text << " -> " << again;
    OSMemFree(first.handle);
    OSMemFree(second.handle);
  }
  EXPECT_EQ(DecompileHandle(Compile("@ALL").handle), "@All");  // canonical spelling
}

TEST(FormulaCompile, MergedColumnsFollowTheSelection) {
  Compiled sel = Compile("SELECT Form = \"Order\"");
  Compiled name = Compile("Customer", "Name");
  Compiled total = Compile("Price * Qty", "Total");
  ASSERT_EQ(sel.status | name.status | total.status, NOERROR);
  WORD before = 0, after = 0;
  NSFFormulaGetSize(sel.handle, &before);
  ASSERT_EQ(NSFFormulaSummaryItem(sel.handle, "Name", 4), NOERROR);
  ASSERT_EQ(NSFFormulaMerge(name.handle, sel.handle), NOERROR);
  ASSERT_EQ(NSFFormulaSummaryItem(sel.handle, "Total", 5), NOERROR);
  ASSERT_EQ(NSFFormulaMerge(total.handle, sel.handle), NOERROR);
  NSFFormulaGetSize(sel.handle, &after);
  EXPECT_GT(after, before);
  EXPECT_EQ(DecompileHandle(sel.handle), "SELECT Form = \"Order\"\nREM \"Name\"; Customer\nREM \"Total\"; Price * Qty");

  // A summary item with no formula merged stands for the item of its name.
  ASSERT_EQ(NSFFormulaSummaryItem(sel.handle, "City", 4), NOERROR);
  EXPECT_EQ(DecompileHandle(sel.handle).substr(DecompileHandle(sel.handle).rfind('\n') + 1), "REM \"City\"; City");

  // The handles are checked: a plain memory block is not a formula.
  HANDLE plain = NULLHANDLE;
  // A block from OSMemAlloc is rejected by all three formula calls.
  OSMemAlloc(0, 16, &plain);
  EXPECT_EQ(NSFFormulaMerge(plain, sel.handle), ERR_INVALID_HANDLE);
  EXPECT_EQ(NSFFormulaSummaryItem(plain, "x", 1), ERR_INVALID_HANDLE);
  WORD size;
  EXPECT_EQ(NSFFormulaGetSize(plain, &size), ERR_INVALID_HANDLE);
  OSMemFree(plain);
  for (FORMULAHANDLE h : {sel.handle, name.handle, total.handle}) EXPECT_EQ(OSMemFree(h), NOERROR);
  // After OSMemFree the handle no longer counts as a formula.
  EXPECT_EQ(NSFFormulaGetSize(sel.handle, &size), ERR_INVALID_HANDLE);
}

TEST(FormulaCompile, DecompileRefusesBytesThatAreNoFormula) {
  Compiled c = Compile("a + 1");
  std::string bytes = Bytes(c.handle);
  OSMemFree(c.handle);
  HANDLE text = NULLHANDLE;
  WORD len;
  // Every truncation of valid bytes, including zero length, is refused.
  for (size_t cut = 0; cut < bytes.size(); cut++)
    EXPECT_EQ(NSFFormulaDecompile(bytes.data(), (WORD)cut, &text, &len), ERR_INVALID_ARG) << "cut at " << cut;
  std::string junk = bytes;
  junk[13] = 99;  // the operator of "a + 1": header 6, code length 4, count 2, kind 1
  ASSERT_EQ(bytes[13], 7) << "layout changed";
  EXPECT_EQ(NSFFormulaDecompile(junk.data(), (WORD)junk.size(), &text, &len), ERR_INVALID_ARG);
  EXPECT_EQ(text, NULLHANDLE);
}

}  // namespace
