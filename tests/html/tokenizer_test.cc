/*
 * Tests gettoken, which cuts a page read from a FILE into text, tag and comment tokens held in the
 * global token buffer. Tokenize feeds a string through a temporary file and collects tokens until
 * gettoken returns 0. Show prints a token list so that a mismatch reads as one line. The tables
 * check token boundaries, the 5000-byte cut and the translation of typographic bytes under each
 * charTranslateMode. They also check how a comment after a JavaScript tag becomes a tag, through
 * the javascriptPending and javascriptUrls globals.
 */
#include "html/tokenizer.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "config/config.h"

namespace {

void SetTranslateMode(int mode) {
  // The whole configuration is read and written back with only the translate mode changed, so
  // other settings keep their values.
  ServerConfig c;
  configget(&c);
  c.charTranslateMode = mode;
  configput(&c);
}

struct Tok {
  int kind;
  std::string text;
};

// Every token of a page, as gettoken returns them, up to the end.
std::vector<Tok> Tokenize(const std::string& page, int charset = 0) {
  FILE* f = tmpfile();
  fwrite(page.data(), 1, page.size(), f);
  rewind(f);
  std::vector<Tok> out;
  // token is overwritten by the next call, so its text is copied into each Tok at once.
  for (int kind; (kind = gettoken(f, charset)) != 0;) out.push_back({kind, token});
  fclose(f);
  return out;
}

std::string Show(const std::vector<Tok>& toks) {
  std::string s;
  for (const Tok& t : toks) {
    s += tokenkindname(t.kind);
    // Texts over 40 bytes are shown as their first 20 bytes plus the length: 5000 a's print as
    // twenty a's then "...(5000)".
    s += "[" + (t.text.size() > 40 ? t.text.substr(0, 20) + "...(" + std::to_string(t.text.size()) + ")" : t.text) +
         "] ";
  }
  return s;
}

struct Case {
  const char* name;
  std::string page;
  std::vector<Tok> want;
};

TEST(Tokenizer, CutsPagesIntoTokens) {
  const std::string a5000(5000, 'a');
  const std::string tag6000 = "<" + std::string(5999, 'x');
  // Outcomes: ">" ends a tag even inside quotes, while a comment runs to the next "-->", and
  // "<!-->" already counts. "<!--" followed directly by a site tag name gives a tag, and an
  // unclosed comment at the end of the page also gives a tag. Text and tags are cut at 5000 bytes,
  // and a "<" that would be byte 5000 is pushed back. After a long tag is cut, its rest reads as
  // text up to the next "<".
  const Case cases[] = {
      {"empty page", "", {}},
      {"text tag text", "ab<p>cd", {{TOK_TEXT, "ab"}, {TOK_TAG, "<p>"}, {TOK_TEXT, "cd"}}},
      {"gt in quoted value ends the tag",
       "<a title=\"x>y\">z",
       {{TOK_TAG, "<a title=\"x>"}, {TOK_TEXT, "y\">z"}}},
      {"comment holding gt", "<!-- a > b -->x", {{TOK_COMMENT, "<!-- a > b -->"}, {TOK_TEXT, "x"}}},
      {"five-char comment", "<!-->x", {{TOK_COMMENT, "<!-->"}, {TOK_TEXT, "x"}}},
      {"seven-char comment", "<!---->", {{TOK_COMMENT, "<!---->"}}},
      {"dashes then gt later", "<!-- -- x -->", {{TOK_COMMENT, "<!-- -- x -->"}}},
      {"special tag comment any case", "<!--DominoSite src=\"a.nsf\" -->",
       {{TOK_TAG, "<!--DominoSite src=\"a.nsf\" -->"}}},
      {"blank after dashes stays comment", "<!-- dominosite -->", {{TOK_COMMENT, "<!-- dominosite -->"}}},
      {"bang tag not comment", "<!DOCTYPE html>x", {{TOK_TAG, "<!DOCTYPE html>"}, {TOK_TEXT, "x"}}},
      {"three-dash opener", "<!->a>", {{TOK_TAG, "<!->"}, {TOK_TEXT, "a>"}}},
      {"unclosed comment at end is a tag", "<!-- never closed", {{TOK_TAG, "<!-- never closed"}}},
      {"unclosed tag at end", "x<img src", {{TOK_TEXT, "x"}, {TOK_TAG, "<img src"}}},
      {"lone lt", "<", {{TOK_TAG, "<"}}},
      {"adjacent tags", "<a><b>", {{TOK_TAG, "<a>"}, {TOK_TAG, "<b>"}}},
      {"text of 6000 cut at 5000",
       std::string(6000, 'a'),
       {{TOK_TEXT, a5000}, {TOK_TEXT, std::string(1000, 'a')}}},
      {"text of exactly 5000 then tag",
       a5000 + "<p>",
       {{TOK_TEXT, a5000}, {TOK_TAG, "<p>"}}},
      {"lt as 5000th byte is pushed back",
       std::string(4999, 'a') + "<p>",
       {{TOK_TEXT, std::string(4999, 'a')}, {TOK_TAG, "<p>"}}},
      {"long tag cut, rest is text",
       tag6000 + ">y<b>",
       {{TOK_TAG, tag6000.substr(0, 5000)}, {TOK_TEXT, std::string(1000, 'x') + ">y"}, {TOK_TAG, "<b>"}}},
      {"long comment cut stays comment",
       "<!--" + std::string(5000, 'c') + "-->",
       {{TOK_COMMENT, "<!--" + std::string(4996, 'c')}, {TOK_TEXT, "cccc-->"}}},
      {"byte 255 does not end the page", "a\xff" "b<p>", {{TOK_TEXT, "a\xff" "b"}, {TOK_TAG, "<p>"}}},
  };
  for (const Case& c : cases) {
    // The JavaScript counters are cleared so that no comment is treated as following a script tag.
    javascriptPending = javascriptUrls = 0;
    std::vector<Tok> got = Tokenize(c.page);
    std::string want = Show(c.want);
    EXPECT_EQ(Show(got), want) << c.name;
  }
}

TEST(Tokenizer, ClearsTheBufferBehindTheToken) {
  // A short token after a long one: nothing of the long one may remain.
  Tokenize(std::string(3000, 'z') + "<p>");
  // Every byte up to TOKEN_SIZE must be zero after "<p>", so none of the 3000 z's may linger
  // behind it.
  for (size_t i = 0; i < TOKEN_SIZE; i++) ASSERT_EQ(token[i], 0) << "byte " << i;
}

struct TranslateCase {
  const char* name;
  int mode;
  int charset;
  std::string page;
  std::string want;
};

// Translation happens only in charset 1; charsets 0 and 4 leave the bytes alone. Mode 0 turns 0x91
// to 0x94 into plain quotes but still writes entities for 0x99 and the dashes. Modes 1 and 7 write
// entities, and mode 2 leaves bytes unchanged.
TEST(Tokenizer, ReplacesTypographicBytesInDefaultCharset) {
  const TranslateCase cases[] = {
      {"0x93 mode 0", 0, 1, "a\x93" "b", "a\"b"},
      {"0x93 mode 1", 1, 1, "a\x93" "b", "a&#8220;b"},
      {"0x93 mode 2", 2, 1, "a\x93" "b", "a\x93" "b"},
      {"0x93 charset 0", 0, 0, "a\x93" "b", "a\x93" "b"},
      {"0x93 charset 4 mode 1", 1, 4, "a\x93" "b", "a\x93" "b"},
      {"0x99 mode 0", 0, 1, "\x99", "&#8482;"},
      {"0x99 mode 1", 1, 1, "\x99", "&#8482;"},
      {"quotes mode 0", 0, 1, "\x91\x92\x93\x94", "`'\"\""},
      {"quotes mode 7", 7, 1, "\x91\x92", "&#8216;&#8217;"},
      {"dashes mode 0", 0, 1, "\x96\x97", "&#8211;&#8212;"},
      {"other high bytes stay", 1, 1, "\xe9\x80\xff", "\xe9\x80\xff"},
  };
  for (const TranslateCase& c : cases) {
    SetTranslateMode(c.mode);
    std::vector<Tok> got = Tokenize(c.page, c.charset);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0].text, c.want) << c.name;
  }
  // Mode 0 is set back so later tests do not inherit the last case's mode.
  SetTranslateMode(0);
}

TEST(Tokenizer, FullTokenOfReplacedBytesFits) {
  SetTranslateMode(1);
  // Each 0x99 becomes the 7-character "&#8482;" while the cut still counts 5000 input bytes. The
  // first token therefore holds 35000 characters and the second 7000.
  std::vector<Tok> got = Tokenize(std::string(6000, '\x99'), 1);
  SetTranslateMode(0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text.size(), 5000u * 7);
  EXPECT_EQ(got[1].text.size(), 1000u * 7);
  EXPECT_EQ(got[0].text.substr(0, 14), "&#8482;&#8482;");
}

TEST(Tokenizer, CommentAfterJavaScriptTag) {
  struct JsCase {
    const char* name;
    std::string page;
    int wantKind;  // kind of the first comment
    int wantUrls;
    int wantPending;
  };
  const JsCase cases[] = {
      {"relative path makes a tag", "<!-- img.src='./a.gif' -->", TOK_TAG, 1, 0},
      {"no relative path stays comment", "<!-- var x = 1; -->", TOK_COMMENT, 0, 0},
      {"text between does not matter", "x<p>y<!-- './a' -->", TOK_TAG, 1, 0},
      {"unclosed at end is a tag, wait goes on", "<!-- './a'", TOK_TAG, 0, 1},
  };
  for (const JsCase& c : cases) {
    // Setting javascriptPending stands in for a script tag just seen. A comment with a relative
    // path then becomes a tag, counts one URL and clears the wait. An unclosed one becomes a tag,
    // counts nothing and leaves the wait at 1.
    javascriptPending = 1;
    javascriptUrls = 0;
    std::vector<Tok> got = Tokenize(c.page);
    int kind = 0;
    for (const Tok& t : got) {
      // The kind checked is that of the token starting with "<!--"; text and tag tokens around it
      // are skipped.
      if (t.text.rfind("<!--", 0) == 0) kind = t.kind;
    }
    EXPECT_EQ(kind, c.wantKind) << c.name;
    EXPECT_EQ(javascriptUrls, c.wantUrls) << c.name;
    EXPECT_EQ(javascriptPending, c.wantPending) << c.name;
  }
  // Only the first comment after the script tag is examined.
  javascriptPending = 1;
  javascriptUrls = 0;
  // The first comment has no relative path and ends the wait, so the "./b" in the second comment
  // is not examined.
  std::vector<Tok> got = Tokenize("<!-- a --><!-- './b' -->");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].kind, TOK_COMMENT);
  EXPECT_EQ(javascriptUrls, 0);
  // Without a script tag, "./" in a comment means nothing.
  got = Tokenize("<!-- './b' -->");
  EXPECT_EQ(got[0].kind, TOK_COMMENT);
}

}  // namespace
