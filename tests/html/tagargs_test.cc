/*
 * Tests the tag argument helpers: findarg locates an argument, getarg and readargvalue copy its
 * value, findintoken searches the shared token buffer, normalizetag squeezes blanks, and
 * gettagname with tagkind names and classifies a tag. findintoken and gettagname work on the
 * global token and tagname buffers, so their tests fill or read those buffers in place. The other
 * tests pass their text directly.
 */
#include "html/tagargs.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "util/fwtext.h"

namespace {

// findarg returns the offset just after "=": in "<A HREF=x>" that is 8. The name matches in any
// case but needs a single blank right before it (not a tab or line break) and "=" right after it.
// Quotes are not tracked, so the src inside alt is found at 16.
TEST(TagArgs, FindArg) {
  struct Case {
    const char* name;
    const char* arg;
    const char* tag;
    int want;
  };
  const Case cases[] = {
      {"upper-case name", "href", "<A HREF=x>", 8},
      {"blank before equals", "href", "<a href =x>", -1},
      {"after line break", "href", "<a\nhref=x>", -1},
      {"after tab", "href", "<a\thref=x>", -1},
      {"two blanks still one blank before", "src", "<img  src=x>", 10},
      {"prefix of a longer name", "src", "<img lowsrc=x>", -1},
      {"longer name than asked", "src", "<img srcset=x>", -1},
      {"inside another value", "src", "<img alt=\"a src=y\" src=x>", 16},
      {"missing", "href", "<a name=x>", -1},
      {"empty tag", "href", "", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(findarg(c.arg, c.tag), c.want) << c.name;
}

TEST(TagArgs, GetArg) {
  struct Case {
    const char* name;
    const char* arg;
    const char* tag;
    int size;
    const char* want;
  };
  // 300 v's exceed the 255-character limit; the case with a null want expects exactly 255 v's.
  const std::string longval = "<a href=\"" + std::string(300, 'v') + "\">";
  // Outcomes: an unquoted value ends at a blank but not at a line break. Single quotes are
  // ordinary characters. Each double quote is dropped and switches whether a blank ends the value,
  // so a"b c"d reads as "ab cd". A match inside alt starts at y, whose closing quote opens a quote
  // running to the end.
  const Case cases[] = {
      {"quoted with blank", "href", "<a href=\"a b\">", 255, "a b"},
      {"unquoted", "href", "<a href=abc>", 255, "abc"},
      {"unquoted ends at blank", "href", "<a href=abc target=x>", 255, "abc"},
      {"single quotes kept", "href", "<a href='x y'>", 255, "'x"},
      {"backslash kept", "href", "<a href=\"a\\b\">", 255, "a\\b"},
      {"blank after equals is empty", "href", "<a href= x>", 255, ""},
      {"keeps case", "HREF", "<a href=\"MiXed\">", 255, "MiXed"},
      {"missing", "src", "<a href=x>", 255, ""},
      {"gt inside quotes kept", "alt", "<img alt=\"a>b\">", 255, "a>b"},
      {"line break in unquoted value", "alt", "<img alt=a\nb>", 255, "a\nb"},
      {"unclosed quote reads to end", "href", "<a href=\"abc def>", 255, "abc def>"},
      {"end of text ends value", "href", "<a href=abc", 255, "abc"},
      {"cut to size", "href", longval.c_str(), 255, nullptr},
      {"match inside alt pairs quotes the other way", "src", "<img alt=\"a src=y\" src=x>", 255,
       "y src=x>"},
      {"quotes inside value joined", "v", "<p v=a\"b c\"d>", 255, "ab cd"},
  };
  for (const Case& c : cases) {
    char buf[256];
    // The X fill shows that a terminator is written even for an empty value. The return value is
    // expected to equal the copied length.
    memset(buf, 'X', sizeof buf);
    int n = getarg(c.arg, c.tag, buf, c.size);
    std::string want = c.want != nullptr ? c.want : std::string(255, 'v');
    EXPECT_EQ(std::string(buf), want) << c.name;
    EXPECT_EQ(n, (int)want.size()) << c.name;
  }
}

TEST(TagArgs, GetArgNeverWritesPastTheBuffer) {
  // A size of 8 copies eight characters, with the terminator at index 8. Bytes 9 to 12 must stay
  // untouched, so the size counts characters without the terminator.
  char buf[8 + 1 + 4];
  memset(buf, 'X', sizeof buf);
  EXPECT_EQ(getarg("href", "<a href=abcdefghijkl>", buf, 8), 8);
  EXPECT_STREQ(buf, "abcdefgh");
  for (size_t i = 9; i < sizeof buf; i++) EXPECT_EQ(buf[i], 'X') << "byte " << i;
  char small[4];
  // Called with the array alone, the limit follows from its 4 bytes: three characters plus the
  // terminator.
  EXPECT_EQ(getarg("href", "<a href=abcdefghijkl>", small), 3);
  EXPECT_STREQ(small, "abc");
}

TEST(TagArgs, ReadArgValueSpan) {
  struct Case {
    const char* name;
    const char* text;
    int drop;
    const char* want;
    ArgSpan span;
  };
  // The span records the characters copied (taken), the quotes consumed and the characters
  // dropped. In the script-string form a drop of 1 removes the backslash before each of the two
  // quotes, so dropped is 2.
  const Case cases[] = {
      {"quoted", "\"a/b\">", 0, "a/b", {3, 2, 0}},
      {"backslashes kept", "\"a\\b\"", 0, "a\\b", {3, 2, 0}},
      {"script string form", "\\\"name\\\" x", 1, "name", {4, 2, 2}},
  };
  for (const Case& c : cases) {
    char buf[256];
    ArgSpan s;
    readargvalue(c.text, 0, buf, 255, c.drop, &s);
    EXPECT_STREQ(buf, c.want) << c.name;
    EXPECT_EQ(s.taken, c.span.taken) << c.name;
    EXPECT_EQ(s.quotes, c.span.quotes) << c.name;
    EXPECT_EQ(s.dropped, c.span.dropped) << c.name;
  }
}

TEST(TagArgs, FindInToken) {
  // findintoken searches the global token buffer, so the buffer is filled first. In "<!-- a='./x'
  // b='./y' -->" the first "./" is at 8 and the second at 16, so a search from 18 finds none.
  fw_copy(token, sizeof token, "<!-- a='./x' b='./y' -->");
  struct Case {
    const char* name;
    const char* text;
    int start;
    int want;
  };
  const Case cases[] = {
      {"first", "./", 0, 8},
      {"from after first", "./", 10, 16},
      {"none after", "./", 18, -1},
      {"case matters", "A=", 0, -1},
      {"start beyond end", "./", 5000, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(findintoken(c.text, c.start), c.want) << c.name;
  // A token without "./" gives -1 from the start.
  fw_copy(token, sizeof token, "<!-- nothing -->");
  EXPECT_EQ(findintoken("./", 0), -1);
}

TEST(TagArgs, NormalizeTag) {
  struct Case {
    const char* name;
    const char* tag;
    const char* want;
  };
  // Outcomes: runs of blanks become one blank, and blanks around "=" and before ">" go, except
  // inside double quotes. An escaped quote does not switch quoting, and the first character is
  // copied as it is. A tab is not treated as a blank, and the blank before "/" in "<br />" stays.
  // Output is never longer than input.
  const Case cases[] = {
      {"example", "<a  href = \"x y\" >", "<a href=\"x y\">"},
      {"blanks inside quotes kept", "<a title=\"a  b\">", "<a title=\"a  b\">"},
      {"escaped quote does not switch", "<a v=\"a\\\" b\" c>", "<a v=\"a\\\" b\" c>"},
      {"first char always copied", " <a>", " <a>"},
      {"blank before gt", "<br />", "<br />"},
      {"trailing blanks", "<p   >", "<p>"},
      {"tab kept", "<a\thref=x>", "<a\thref=x>"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    char out[64];
    normalizetag(c.tag, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.name;
    EXPECT_LE(strlen(out), strlen(c.tag)) << c.name;
  }
}

TEST(TagArgs, TagNameAndKind) {
  struct Case {
    const char* name;
    const char* tag;
    const char* wantName;
    int wantKind;
  };
  // The name runs from after "<" to a blank, ">" or the end, and keeps a leading "/" or "!--".
  // tagkind matches the whole name in any case and gives 0 for end tags, unknown names and longer
  // names such as "imgx".
  const Case cases[] = {
      {"img upper", "<IMG SRC=x>", "IMG", TAG_IMG},
      {"end tag", "</a>", "/a", 0},
      {"view as comment", "<!--dominoview view=\"v\" -->", "!--dominoview", TAG_DOMINOVIEW},
      {"site plain", "<dominosite src=a>", "dominosite", TAG_DOMINOSITE},
      {"search as comment", "<!--DOMINOSEARCH view=x-->", "!--DOMINOSEARCH", TAG_DOMINOSEARCH},
      {"no blank no gt", "<td", "td", TAG_TD},
      {"blank after lt", "< a>", "", 0},
      {"blanks before gt", "<a  >", "a", TAG_A},
      {"meta", "<meta charset=x>", "meta", TAG_META},
      {"unknown", "<span>", "span", 0},
      {"prefix is not enough", "<imgx>", "imgx", 0},
      {"empty", "", "", 0},
  };
  for (const Case& c : cases) {
    gettagname(c.tag);
    EXPECT_STREQ(tagname, c.wantName) << c.name;
    EXPECT_EQ(tagkind(tagname), c.wantKind) << c.name;
  }
}

}  // namespace
