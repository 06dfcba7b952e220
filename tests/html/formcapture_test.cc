/*
 * Checks form capture during HTML import. Each case scans one page through ImportFixture and
 * compares a one-line description of the captured form with the expected one. It also checks the
 * session log entries in order, a server log line when one is given, and the site's view count.
 * Describe builds that line from the form's name, view selection, column titles, fields,
 * autocreateview flag and success and failure pages.
 */
#include "html/formcapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_helpers.h"

namespace {

// The page's form as one line: name, view, selection, columns, then every
// field as name:type:kwstyle:keywords.
std::string Describe(const PageNode* page) {
  const FormData* form = page->form;
  // A page flagged PAGE_HAS_FORM that has no form data is reported separately, so that mismatch
  // cannot pass as "none".
  if (form == nullptr) return (page->flags & PAGE_HAS_FORM) ? "flag without form" : "none";
  std::string s = std::string("form=") + form->name;
  if (form->view != nullptr) {
    s += std::string(" sel=") + form->view->selection;
    std::vector<std::string> cols;
    for (ColumnNode* c = form->view->columns; c != nullptr; c = c->next) cols.push_back(c->title);
    s += " cols=" + Join(cols, ",");
  }
  for (FIELDNODE* f = form->fields; f != nullptr; f = f->next) {
    std::vector<std::string> kws;
    for (FIELDKWNODE* k = f->keywords; k != nullptr; k = k->next) kws.push_back(k->value);
    s += " " + std::string(f->name) + ":" + std::to_string(f->type) + ":" + std::to_string(f->kwstyle) + ":" +
         Join(kws, "|");
  }
  if (form->autocreateview) s += " autoview";
  // The success and failure pages are shown only when at least one of them is set.
  if (form->success[0] || form->failure[0]) s += std::string(" ok=") + form->success + " fail=" + form->failure;
  return s;
}

struct Case {
  const char* name;
  const char* page;
  std::string html;
  std::string want;
  std::vector<std::string> session;  // entries the session log must hold, in order
  const char* serverLog;              // a line the server log must hold, or ""
};

class FormCapture : public ImportFixture {};

// Per the cases, a GET form, or a POST form with an action, is not captured. A form without a name
// takes the page name up to its last dot, and backslashes in a name become slashes. Fields keep
// their order of first appearance, and a second form on the page only adds its fields to the
// first. Radio buttons and check boxes with the same name share one field, with the name matched
// regardless of case and repeated values kept. A select repeated under one name makes two fields
// but one column, and a text area makes a field but no column.
TEST_F(FormCapture, Cases) {
  // 40 characters is longer than the 31 kept for field names and keyword values.
  const std::string longname(40, 'n');
  const Case cases[] = {
      {"get form is not captured", "p.html", "<form method=get name=f><input name=a>", "none", {},
       "XRQIMP: Field (INPUT) encountered without a FORM, ignored"},
      {"post with action is not captured", "p.html", "<form method=\"POST\" action=\"/cgi-bin/x\" name=f>",
       "none", {}, ""},
      {"post without action", "p.html", "<FORM METHOD=post NAME=\"f\"><input name=a>",
       "form=f sel=((FORM = \"f\")) cols=a a:1:0:", {}, ""},
      {"action without method", "p.html", "<form action=\"/x\" name=f>", "form=f sel=((FORM = \"f\")) cols=",
       {}, ""},
      {"no name takes the page name", "order.html", "<form>", "form=order sel=((FORM = \"order\")) cols=", {},
       "XRQIMP: FORM Found, but no name argument!"},
      {"page without extension", "readme", "<form>", "form=readme sel=((FORM = \"readme\")) cols=", {},
       "XRQIMP: Using name of page as form name"},
      {"empty name takes the page name", "a.b.htm", "<form name=\"\">", "form=a.b sel=((FORM = \"a.b\")) cols=",
       {}, "XRQIMP: FORM Found, but name argument is null!"},
      {"backslash in name", "p.html", "<form name=\"a\\b\">", "form=a/b sel=((FORM = \"a/b\")) cols=", {}, ""},
      {"second form refused", "p.html", "<form name=a><input name=x><form name=b><input name=y>",
       "form=a sel=((FORM = \"a\")) cols=x,y x:1:0: y:1:0:",
       {" FORM Found, but there's already a form on this page (p.html)!"}, ""},
      {"radio group", "p.html",
       "<form name=f><input type=radio name=size value=S><input type=radio name=size value=M>"
       "<input type=radio name=size value=L>",
       "form=f sel=((FORM = \"f\")) cols=size size:3:2:S|M|L", {}, ""},
      {"fields keep first appearance", "p.html",
       "<form name=f><input name=first><input type=radio name=choice value=X><input name=last>"
       "<input type=radio name=choice value=Y>",
       "form=f sel=((FORM = \"f\")) cols=first,choice,last first:1:0: choice:3:2:X|Y last:1:0:", {}, ""},
      {"check boxes, name case ignored, value twice", "p.html",
       "<form name=f><input type=checkbox name=A value=1><input type=CHECKBOX name=a value=1>",
       "form=f sel=((FORM = \"f\")) cols=A A:4:1:1|1", {}, ""},
      {"buttons make no field", "p.html",
       "<form name=f><input type=image name=go><input type=submit name=s><input type=reset name=r>"
       "<input type=button name=b><input type=file name=u>",
       "form=f sel=((FORM = \"f\")) cols=", {}, ""},
      {"nameless text field", "p.html", "<form name=f><input name=\"\" type=text>",
       "form=f sel=((FORM = \"f\")) cols=", {"FIELD (INPUT) encountered with NULL Name (page 'p.html')"}, ""},
      {"field without name argument", "p.html", "<form name=f><input type=text>",
       "form=f sel=((FORM = \"f\")) cols=", {"Field (INPUT) encountered without a NAME(page 'p.html')"}, ""},
      {"invalid type", "p.html", "<form name=f><input type=date name=d>", "form=f sel=((FORM = \"f\")) cols=", {},
       "XRQIMP: INVALID Field Type 'date' in field 'd' or form 'f'"},
      {"invalid type leaves a known field alone", "p.html",
       "<form name=f><input type=radio name=d value=1><input type=date name=d value=2>",
       "form=f sel=((FORM = \"f\")) cols=d d:3:2:1", {}, ""},
      {"check box without value", "p.html", "<form name=f><input type=checkbox name=c>",
       "form=f sel=((FORM = \"f\")) cols=", {}, ""},
      {"check box with empty value kept without keyword", "p.html",
       "<form name=f><input type=checkbox name=c value=\"\">", "form=f sel=((FORM = \"f\")) cols=c c:4:1:", {},
       "XRQIMP: INPUT encountered (part of kw list) but no value specified!"},
      {"hidden and password are text", "p.html",
       "<form name=f><input type=hidden name=h><input type=password name=p>",
       "form=f sel=((FORM = \"f\")) cols=h,p h:1:0: p:1:0:", {}, ""},
      {"select twice, one column", "p.html", "<form name=f><select name=colour><select name=colour>",
       "form=f sel=((FORM = \"f\")) cols=colour colour:4:0: colour:4:0:", {}, ""},
      {"select multiple", "p.html",
       "<form name=f><select name=a multiple=\"multiple\"><select name=b multiple>",
       "form=f sel=((FORM = \"f\")) cols=a,b a:3:0: b:4:0:", {}, ""},
      {"text area has no column", "p.html", "<form name=f><textarea name=t rows=3>",
       "form=f sel=((FORM = \"f\")) cols= t:2:0:", {}, ""},
      {"text area without form", "p.html", "<textarea name=t>", "none", {},
       "XRQIMP: Field (TEXTAREA) encountered without a FORM, ignored"},
      {"select without name", "p.html", "<form name=f><select size=2><select name=\"\">",
       "form=f sel=((FORM = \"f\")) cols=",
       {"Field (SELECT) encountered without a NAME(page 'p.html')",
        "Field (SELECT) encountered with NULL Name(page 'p.html')"},
       ""},
      {"names and values cut to the fields", "p.html",
       "<form name=f><input type=radio name=" + longname + " value=" + longname + ">",
       "form=f sel=((FORM = \"f\")) cols=" + longname.substr(0, 31) + " " + longname.substr(0, 31) + ":3:2:" +
           longname.substr(0, 31),
       {}, ""},
      {"dominoform", "p.html",
       "<form name=f><!--dominoform success=\"ok.html\" failure=\"bad.html\" autocreateview=YES -->",
       "form=f sel=((FORM = \"f\")) cols= autoview ok=ok.html fail=bad.html", {}, ""},
      {"dominoform without autocreateview", "p.html", "<form name=f><dominoform success=a>",
       "form=f sel=((FORM = \"f\")) cols= ok=a fail=", {}, ""},
      {"dominoform before the form", "p.html", "<dominoform success=a><form name=f>",
       "form=f sel=((FORM = \"f\")) cols=", {}, "XRQIMP: DOMINOFORM encountered on page with no FORM tag (p.html)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset clears the logs and the site between cases, so each case sees only its own entries and
    // its own view count.
    Reset();
    PageNode* page = ScanPage(c.page, c.html);
    EXPECT_EQ(Describe(page), c.want) << c.name;
    EXPECT_EQ(SessionLog(), c.session) << c.name;
    if (c.serverLog[0] != '\0') {
      EXPECT_NE(ServerLog().find(c.serverLog), std::string::npos) << c.name;
    }
    // The site counts exactly one view when the page's form has a view, and none otherwise.
    EXPECT_EQ(site_->viewCount, page->form != nullptr && page->form->view != nullptr ? 1 : 0) << c.name;
  }
}

// Submit and reset buttons make no field, so their empty names are reported in neither log, unlike
// a nameless text field.
TEST_F(FormCapture, NamelessSubmitLogsNothing) {
  ScanPage("p.html", "<form name=f><input type=submit name=\"\"><input type=RESET name=\"\">");
  EXPECT_TRUE(SessionLog().empty());
  EXPECT_EQ(ServerLog().find("NULL Name"), std::string::npos);
}

}  // namespace
