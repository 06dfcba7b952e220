// Evaluating compiled formulas over a document's items: the list semantics,
// the functions, errors as values, actions.
#include "platform/formula/evaluate.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/formula/compile.h"

namespace {

using xrq::formula::EvalOptions;
using xrq::formula::FieldChanges;
using xrq::formula::MapItemSource;
using xrq::formula::Program;
using xrq::formula::Value;

// Times are in microseconds.
constexpr int64_t kSecond = 1000000;
constexpr int64_t k20240102 = 1704153600 * kSecond;  // 2024-01-02 00:00:00 UTC

// Item source with fixed times and identifiers, so @Created, @Modified, @DocumentUniqueID and
// @NoteID give known results. Modified is one hour after created.
class TestDoc : public MapItemSource {
 public:
  int64_t Created() const override { return k20240102; }
  int64_t Modified() const override { return k20240102 + 3600 * kSecond; }
  std::string UniversalId() const override { return "00112233445566778899AABBCCDDEEFF"; }
  uint32_t NoteId() const override { return 0x213A; }
};

// An order document with text items, two numbers and a two-element text list.
TestDoc OrderDoc() {
  TestDoc d;
  d.Set("Form", Value::Text("Order"));
  d.Set("Customer", Value::Text("Acme"));
  d.Set("Price", Value::Number(10));
  d.Set("Qty", Value::Number(3));
  d.Set("Tags", Value::TextList({"red", "blue"}));
  return d;
}

// Compiles through the C++ layer and loads the bytes. Failures are recorded, but a Program is
// still returned.
Program Load(const std::string& text, const std::string& name = "") {
  std::string bytes;
  xrq::formula::CompileError err;
  EXPECT_TRUE(xrq::formula::CompileFormula(text, name, &bytes, &err)) << text << ": " << err.message;
  Program p;
  EXPECT_TRUE(p.Load(bytes.data(), bytes.size())) << text;
  return p;
}

Value Eval(const std::string& text, const xrq::formula::ItemSource& doc, FieldChanges* fields = nullptr) {
  EvalOptions o;
  // now is 3 hours, 4 minutes and 5 seconds after the document's creation time, which gives the
  // expected @Now text, while @Today stays at midnight.
  o.now = k20240102 + (3 * 3600 + 4 * 60 + 5) * kSecond;
  return Load(text).Evaluate(doc, o, fields);
}

TEST(FormulaEvaluate, ValuesOverADocument) {
  struct Case {
    const char* formula;
    const char* expected;  // elements joined by ';'; "ERROR" for an error value
  } cases[] = {
      // Selections of the kind views are made with.
      {"SELECT ((FORM=\"Order\") | (FORM=\"Invoice\"))", "1"},
      {"((FORM = \"Invoice\"))", "0"},
      {"SELECT @All", "1"},
      {"form = \"Order\" & !@IsAvailable($Conflict)", "1"},
      // Comparisons across lists: any pair that holds; pairs line up.
      {"Tags = \"blue\"", "1"},
      {"\"blue\" = Tags", "1"},
      {"Tags != \"blue\"", "0"},
      {"Tags = (\"green\" : \"red\")", "0"},
      {"Tags = (\"red\" : \"x\")", "1"},
      {"Tags = \"Blue\"", "0"},
      {"@LowerCase(\"BLUE\") = Tags", "1"},
      {"Price : 20 > 15", "1"},
      {"Price < 5 : 8", "0"},
      {"Missing = \"\"", "1"},
      {"Price = \"10\"", "ERROR"},
      // Operators and precedence.
      {"Price * Qty + 2", "32"},
      {"Price > 5 & Qty < 3", "0"},
      {"Price > 5 | Qty < 3", "1"},
      {"!Price = 10", "0"},
      {"-Price : 2", "-10;-2"},
      {"(1 : 2) + (10 : 20 : 30)", "11;22;32"},
      {"Tags + \"!\"", "red!;blue!"},
      {"1 / 0", "ERROR"},
      {"1 : \"a\"", "ERROR"},
      {"x := 2; x := x * Price; x + 1", "21"},
      {"[2024-01-02] + 86400 = [2024-01-03]", "1"},
      {"[2024-01-03] - [2024-01-02]", "86400"},
      // Functions.
      {"@If(Price > 20; \"big\"; Price > 5; \"mid\"; \"small\")", "mid"},
      {"@If(1 / 0; 1; 2)", "ERROR"},
      {"@IsError(1 / 0) : @IsError(1)", "1;0"},
      {"@IsAvailable(Price) & @IsUnavailable(Missing)", "1"},
      {"@Elements(Tags) : @Elements(Missing)", "2;0"},
      {"@Implode(@UpperCase(Tags); \"+\")", "RED+BLUE"},
      {"@Explode(\"a, b,,c\"; \",\")", "a; b;c"},
      {"@Trim(\"  a   b  \")", "a b"},
      {"@Trim(\"\" : \" x \" : \"\")", "x"},
      {"@Left(\"hello\"; 2) + @Right(\"hello\"; \"l\")", "helo"},
      {"@LeftBack(\"a/b/c\"; \"/\") : @RightBack(\"a/b/c\"; \"/\")", "a/b;c"},
      {"@Right(\"héllo\"; 4) : @Left(\"héllo\"; 2)", "éllo;hé"},
      {"@Length(\"héllo\")", "5"},
      {"@Contains(Customer; \"cm\") & @Begins(Customer; \"Ac\") & @Ends(Customer; \"me\")", "1"},
      {"@Contains(Tags; \"x\" : \"lu\")", "1"},
      {"@IsMember(\"red\"; Tags) : @IsMember(\"red\" : \"x\"; Tags) : @IsNotMember(\"x\"; Tags)", "1;0;1"},
      {"@ReplaceSubstring(\"a-b_c\"; \"-\" : \"_\"; \"+\")", "a+b+c"},
      {"@Replace(Tags; \"red\"; \"green\")", "green;blue"},
      {"@Text(Price / 4) + \"/\" + @Text(21)", "2.5/21"},
      {"@TextToNumber(\"12.5\") + 1", "13.5"},
      {"@TextToNumber(\"12x\")", "ERROR"},
      {"@Subset(Tags; -1) : @Subset(Tags; 1)", "blue;red"},
      {"@Unique(\"a\" : \"b\" : \"a\")", "a;b"},
      {"@ProperCase(\"jane DOE\")", "Jane Doe"},
      {"@Word(\"a b c\"; \" \"; 2)", "b"},
      {"@Sum(1 : 2; 3) : @Max(1 : 5 : 3) : @Min(4; 2)", "6;5;2"},
      {"@Year([2024-03-05 06:07:08]) : @Month([2024-03-05 06:07:08]) : @Second([2024-03-05 06:07:08])", "2024;3;8"},
      {"@Name([CN]; \"CN=Jane Doe/OU=Sales/O=Acme\")", "Jane Doe"},
      {"@Name([CN]; \"Jane Doe/Sales/Acme\" : \"jane@acme.example\")", "Jane Doe;jane@acme.example"},
      {"@Name([Abbreviate]; \"CN=Jane Doe/OU=Sales/O=Acme\")", "Jane Doe/Sales/Acme"},
      {"@Name([Canonicalize]; \"Jane Doe/Sales/Acme\" : \"CN=A/O=B\" : \"Flat\")",
       "CN=Jane Doe/OU=Sales/O=Acme;CN=A/O=B;Flat"},
      {"@Name([O]; \"Jane Doe/Sales/Acme\" : \"CN=A/OU=B/O=C/C=DE\" : \"Flat\")", "Acme;C;"},
      {"@Name([Canonicalize]; \"Jane/Acme/DE\")", "CN=Jane/O=Acme/C=DE"},
      {"@Name([Nonsense]; \"x\")", "ERROR"},
      {"@Now", "2024-01-02 03:04:05"},
      {"@Today", "2024-01-02 00:00:00"},
      {"@Created < @Modified", "1"},
      {"@DocumentUniqueID + \" \" + @NoteID", "00112233445566778899AABBCCDDEEFF NT0000213A"},
      {"@Set(\"v\"; 4); v * 2", "8"},
      {"REM \"only a comment\"", ""},
      {"\"[/site.nsf/htmlmedia/thanks.html]\";", "[/site.nsf/htmlmedia/thanks.html]"},
  };
  TestDoc doc = OrderDoc();
  // List operators pair elements and repeat the shorter list's last one: (1:2)+(10:20:30) is 1+10,
  // 2+20, 2+30, giving 11;22;32. Comparisons hold if any pair holds, so 10:20 > 15 gives 1. A
  // missing item equals "", and mixed types give an error value.
  for (const Case& c : cases) {
    Value v = Eval(c.formula, doc);
    // An error value is shown as "ERROR", and its message appears only when the case fails.
    std::string got = v.is_error() ? "ERROR" : v.Join(";");
    EXPECT_EQ(got, c.expected) << c.formula << (v.is_error() ? " (" + v.error() + ")" : "");
  }
}

TEST(FormulaEvaluate, SelectionIsTrueOnlyForATrueNumber) {
  TestDoc doc = OrderDoc();
  struct Case {
    const char* formula;
    bool selects;
  } cases[] = {
      {"SELECT @All", true},       {"FORM = \"Order\" : \"Invoice\"", true},
      {"Tags = \"green\"", false}, {"\"text\"", false},
      {"Price = \"10\"", false},  // an error selects nothing
      {"0 : 0 : 2", true},         {"", false},
  };
  // Selects is true only when some element is a nonzero number. "0 : 0 : 2" selects through its
  // last element, while text, errors and an empty formula never select.
  for (const Case& c : cases) EXPECT_EQ(Load(c.formula).Selects(doc), c.selects) << c.formula;
}

TEST(FormulaEvaluate, ActionsForTheWebTask) {
  TestDoc doc = OrderDoc();
  struct Case {
    const char* formula;
    std::vector<std::string> action;
  } cases[] = {
      {"@Command([ViewExpandAll])", {"Command", "ViewExpandAll"}},
      {"@DbCommand(\"Domino\";\"ViewNextPage\")", {"DbCommand", "Domino", "ViewNextPage"}},
      {"@URLOpen(\"/site.nsf/htmlmedia/a.html\")", {"URLOpen", "/site.nsf/htmlmedia/a.html"}},
  };
  for (const Case& c : cases) {
    // Action functions yield an action value whose texts are the function name followed by its
    // arguments. A plain string naming a command is not an action.
    Value v = Eval(c.formula, doc);
    EXPECT_TRUE(v.is_action()) << c.formula;
    EXPECT_EQ(v.texts(), c.action) << c.formula;
  }
  EXPECT_FALSE(Eval("\"ViewExpandAll\"", doc).is_action());
}

TEST(FormulaEvaluate, FieldAndDefaultAssignments) {
  TestDoc doc = OrderDoc();
  FieldChanges fields;
  Value v =
      Eval("FIELD Total := Price * Qty; DEFAULT Price := 99; DEFAULT Title := \"t\"; Total + Price; ", doc, &fields);
  EXPECT_EQ(v.Join(";"), "40");  // DEFAULT leaves an existing item alone
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].first, "Total");
  EXPECT_EQ(fields[0].second.Join(";"), "30");
  // With no Title item, DEFAULT supplies "t" for the rest of the formula.
  EXPECT_EQ(Eval("DEFAULT Title := \"t\"; Title", doc).Join(";"), "t");
}

TEST(FormulaEvaluate, MergedColumnsEvaluateOnTheirOwn) {
  std::string sel, col;
  xrq::formula::CompileError err;
  ASSERT_TRUE(xrq::formula::CompileFormula("SELECT Form = \"Order\"", "", &sel, &err));
  ASSERT_TRUE(xrq::formula::CompileFormula("Price * Qty", "Total", &col, &err));
  // The same steps as the C interface's summary-item and merge calls. Customer has no merged
  // formula, so its column reads the item of that name.
  ASSERT_TRUE(xrq::formula::AddSummaryItem(&sel, "Amount"));
  ASSERT_TRUE(xrq::formula::MergeColumn(&sel, col.data(), col.size()));
  ASSERT_TRUE(xrq::formula::AddSummaryItem(&sel, "Customer"));
  Program p;
  ASSERT_TRUE(p.Load(sel.data(), sel.size()));
  TestDoc doc = OrderDoc();
  EXPECT_TRUE(p.Selects(doc));
  ASSERT_EQ(p.column_count(), 2u);
  EXPECT_EQ(p.column_name(0), "Amount");  // the summary name wins over the column formula's own
  EXPECT_EQ(p.EvaluateColumn(0, doc).Join(";"), "30");
  EXPECT_EQ(p.EvaluateColumn(1, doc).Join(";"), "Acme");
}

TEST(FormulaEvaluate, RunawayGrowthBecomesAnError) {
  std::string text = "a := \"0123456789\"";
  // Thirty doublings of ten characters would reach about 10.7 billion characters, and ten
  // eightfold replacements of eight characters about 8.6 billion. Both end as error values instead
  // of growing on.
  for (int i = 0; i < 30; i++) text += "; a := a + a";
  text += "; a";
  TestDoc doc;
  EXPECT_TRUE(Eval(text, doc).is_error());
  std::string grow = "b := \"aaaaaaaa\"";
  for (int i = 0; i < 10; i++) grow += "; b := @ReplaceSubstring(b; \"a\"; \"aaaaaaaa\")";
  EXPECT_TRUE(Eval(grow + "; b", doc).is_error());
  // A single replacement producing 32 characters is still allowed.
  EXPECT_FALSE(Eval("@ReplaceSubstring(\"aaaa\"; \"a\"; \"aaaaaaaa\")", doc).is_error());
}

}  // namespace
