/*
 * Tests the compound text builder, which turns plain text into rich text records. A context is
 * created, given a named style, fed text from memory or from a file, and closed into a buffer that
 * the helpers walk back into records and paragraphs. Ctx wraps the usual create, define, add and
 * close sequence for a free-standing context. The cases cover line splitting within and across
 * calls, long lines cut on character boundaries, charset conversion from a file, state after a
 * failed add, rejected handles and arguments, and style naming. The one-shot
 * ConvertItemToComposite is tested as well.
 */
#include "notesapi/compoundtext.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "notesapi/charset.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "tests/platform/richtext/richtext_helpers.h"

namespace {

const FONTID kFont = DEFAULT_FONT_ID;

// A free-standing context with the "Normal" style.
struct Ctx {
  // Context handle. Close releases it, and later calls on it are expected to fail with
  // ERR_INVALID_HANDLE.
  HANDLE h = NULLHANDLE;
  // Id returned for "Normal"; the tests compare the records' PAB ids with it.
  DWORD style = 0;
  Ctx() {
    EXPECT_EQ(NOERROR, CompoundTextCreate(NULLHANDLE, nullptr, &h));
    COMPOUNDSTYLE s;
    CompoundTextInitStyle(&s);
    EXPECT_EQ(NOERROR, CompoundTextDefineStyle(h, "Normal", &s, &style));
  }
  // Adds text from memory with "\r\n" as the line delimiter. By default each line becomes its own
  // paragraph.
  STATUS Add(const std::string& text, DWORD flags = COMP_PRESERVE_LINES, HANDLE table = NULLHANDLE) {
    return CompoundTextAddTextExt(h, style, kFont, text.data(), (DWORD)text.size(), "\r\n", flags, table);
  }
  std::string Close() {
    HANDLE buf = NULLHANDLE;
    DWORD len = 0;
    // Seeded with "x" so the check below shows that Close cleared the file name rather than
    // leaving it untouched.
    char file[260] = "x";
    EXPECT_EQ(NOERROR, CompoundTextClose(h, &buf, &len, file, sizeof file));
    EXPECT_STREQ("", file) << "the result must never be a file";
    return TakeBuffer(buf, len);
  }
};

// Writes content to a fresh mkstemp file under /tmp and returns its path. The caller must unlink
// it.
std::string TempFile(const std::string& content) {
  char name[] = "/tmp/xrq_rt_XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ((ssize_t)content.size(), write(fd, content.data(), content.size()));
  close(fd);
  return name;
}

// Two lines give seven records. A single style definition comes before the first paragraph, then
// each line adds a paragraph, a style reference and a text record. The definition is not repeated
// for the second line.
TEST(CompoundText, LinesBecomeParagraphsOfTheStyle) {
  Ctx c;
  ASSERT_EQ(NOERROR, c.Add("one\r\ntwo"));
  std::vector<WalkedRecord> r = Walk(c.Close());
  std::vector<WORD> want = {CDSIG_PABDEFINITION, CDSIG_PARAGRAPH, CDSIG_PABREFERENCE, CDSIG_TEXT,
                            CDSIG_PARAGRAPH,     CDSIG_PABREFERENCE, CDSIG_TEXT};
  ASSERT_EQ(want.size(), r.size());
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(want[i], r[i].type) << "record " << i;
  EXPECT_EQ(c.style, r[0].pabId);
  EXPECT_EQ(c.style, r[2].pabId);
  EXPECT_EQ("one", r[3].text);
  EXPECT_EQ(kFont, r[3].font);
  EXPECT_EQ("two", r[6].text);
}

TEST(CompoundText, LineSplittingAcrossCalls) {
  struct Case {
    const char* name;
    std::vector<std::string> adds;
    DWORD flags;
    std::vector<std::string> want;
  } cases[] = {
      {"crlf", {"a\r\nb"}, COMP_PRESERVE_LINES, {"a", "b"}},
      {"lf and lone cr end lines too", {"a\nb\rc\r\n"}, COMP_PRESERVE_LINES, {"a", "b", "c"}},
      {"final line end adds no paragraph", {"a\n"}, COMP_PRESERVE_LINES, {"a"}},
      {"empty lines are kept", {"\n\nx\r\n\r\ny"}, COMP_PRESERVE_LINES, {"", "", "x", "", "y"}},
      {"an open paragraph goes on in the next call", {"ab", "cd\nef"}, COMP_PRESERVE_LINES, {"abcd", "ef"}},
      {"comment after a page",
       {"<html>\n</html>\n", "\n<!--XRQ Build 1 x-->"},
       COMP_PRESERVE_LINES,
       {"<html>", "</html>", "", "<!--XRQ Build 1 x-->"}},
      {"crlf split between calls", {"a\r", "\nb"}, COMP_PRESERVE_LINES, {"a", "b"}},
      {"empty text adds nothing", {""}, COMP_PRESERVE_LINES, {}},
      {"without keeping lines the text is one paragraph", {"a\r\nb", "\nc"}, 0, {"a\r\nb\nc"}},
  };
  // Each case gets a fresh context, so an open paragraph cannot carry over between cases. In "crlf
  // split between calls" a trailing "\r" is held until the next call: "a\r" followed by "\nb"
  // gives two paragraphs, not an extra empty one.
  for (const Case& c : cases) {
    Ctx ctx;
    for (const std::string& a : c.adds) ASSERT_EQ(NOERROR, ctx.Add(a, c.flags)) << c.name;
    EXPECT_EQ(c.want, Paragraphs(ctx.Close())) << c.name;
  }
}

// If the limit is 32000, a record can hold at most 31998 bytes, which is 10666 characters. The
// loop stops at 96102 bytes (32034 characters), so at least four records are needed, and the test
// expects exactly four.
TEST(CompoundText, LongLinesAreSplitBetweenCharacters) {
  // 32000 is not a multiple of 3, so a cut at the record limit would fall
  // inside a three-byte character.
  std::string line;
  while (line.size() < 3 * COMPOUNDTEXT_MAX_TEXT_RECORD + 100) line += "€";
  Ctx c;
  ASSERT_EQ(NOERROR, c.Add(line + "\nshort"));
  std::vector<WalkedRecord> recs = Walk(c.Close());
  int texts = 0;
  std::string joined;
  for (const WalkedRecord& r : recs) {
    // Only the pieces of the long line are checked; the record for the second line is skipped.
    if (r.type != CDSIG_TEXT || r.text == "short") continue;
    texts++;
    EXPECT_LE(r.text.size(), (size_t)COMPOUNDTEXT_MAX_TEXT_RECORD);
    EXPECT_EQ(0u, r.text.size() % 3) << "record " << texts << " cuts a character";
    joined += r.text;
  }
  EXPECT_EQ(4, texts);
  EXPECT_EQ(line, joined);
}

// The path is passed with length 0 and COMP_FROM_FILE. The table is freed straight after the add
// and before Close, so the conversion must already be done when the add returns.
TEST(CompoundText, FileWithTableIsConvertedLineByLine) {
  // Windows-1251 text; line 3 holds a byte that set leaves undefined.
  std::string path = TempFile("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\r\nab\x98" "cd\n\xC4\xE0");
  HANDLE table = NULLHANDLE;
  ASSERT_EQ(NOERROR, OSLoadCharsetTable("l_cp1251.cls", &table, nullptr));
  Ctx c;
  ASSERT_EQ(NOERROR, CompoundTextAddTextExt(c.h, c.style, kFont, path.c_str(), 0, "\r\n",
                                            COMP_FROM_FILE | COMP_PRESERVE_LINES, table));
  OSMemFree(table);
  // The "\r\n\r\n" after the first word yields the empty second paragraph. The undefined byte
  // comes back as the three bytes shown between "ab" and "cd", and the rest of that line is kept.
  std::vector<std::string> want = {"Привет", "", "ab\xEF\xBF\xBD" "cd", "Да"};
  EXPECT_EQ(want, Paragraphs(c.Close()));
  unlink(path.c_str());
}

// "kept\npart" leaves "part" as an open paragraph. The failed file add must not close it, so
// "-more" carries on the same paragraph as "part-more".
TEST(CompoundText, FailedAddLeavesTheContextAsItWas) {
  Ctx c;
  ASSERT_EQ(NOERROR, c.Add("kept\npart"));
  EXPECT_EQ(ERR_NOEXIST, CompoundTextAddTextExt(c.h, c.style, kFont, "/nonexistent/xrq/page.tmp", 0, "\r\n",
                                                COMP_FROM_FILE | COMP_PRESERVE_LINES, NULLHANDLE));
  ASSERT_EQ(NOERROR, c.Add("-more"));
  EXPECT_EQ((std::vector<std::string>{"kept", "part-more"}), Paragraphs(c.Close()));

  Ctx empty;
  EXPECT_EQ(ERR_NOEXIST, CompoundTextAddTextExt(empty.h, empty.style, kFont, "/nonexistent/x", 0, "\r\n",
                                                COMP_FROM_FILE | COMP_PRESERVE_LINES, NULLHANDLE));
  // Going by the message, the style definition is written only with the first paragraph, so a
  // context whose only add failed closes to an empty buffer.
  EXPECT_EQ("", empty.Close()) << "a failed first add leaves no records, not even the style";
}

// Each case must fail with its own status and still leave the live context usable, which the
// discard at the end checks.
TEST(CompoundText, BadCallsFailWithoutHarm) {
  HANDLE mem = NULLHANDLE;
  ASSERT_EQ(NOERROR, OSMemAlloc(0, 8, &mem));
  HANDLE closed = NULLHANDLE;
  {
    Ctx c;
    c.Close();
    closed = c.h;
  }
  Ctx live;
  COMPOUNDSTYLE style;
  CompoundTextInitStyle(&style);
  DWORD id;
  HANDLE buf;
  struct Case {
    const char* name;
    std::function<STATUS()> call;
    STATUS want;
  } cases[] = {
      {"add to a closed context", [&] { return CompoundTextAddTextExt(closed, 0, kFont, "x", 1, "", 0, 0); },
       ERR_INVALID_HANDLE},
      {"add to a memory handle", [&] { return CompoundTextAddTextExt(mem, 0, kFont, "x", 1, "", 0, 0); },
       ERR_INVALID_HANDLE},
      {"define on no handle", [&] { return CompoundTextDefineStyle(NULLHANDLE, "s", &style, &id); },
       ERR_INVALID_HANDLE},
      {"close twice", [&] { return CompoundTextClose(closed, &buf, nullptr, nullptr, 0); }, ERR_INVALID_HANDLE},
      {"discard a closed context", [&] { return CompoundTextDiscard(closed); }, ERR_INVALID_HANDLE},
      {"unknown style", [&] { return CompoundTextAddTextExt(live.h, 99, kFont, "x", 1, "", 0, 0); },
       ERR_INVALID_ARG},
      {"memory handle as a table", [&] { return CompoundTextAddTextExt(live.h, 0, kFont, "x", 1, "", 0, mem); },
       ERR_INVALID_HANDLE},
      {"unknown line delimiter", [&] { return CompoundTextAddTextExt(live.h, 0, kFont, "x", 1, "|", 2, 0); },
       ERR_INVALID_ARG},
      {"directory as the file", [&] { return CompoundTextAddTextExt(live.h, 0, kFont, "/tmp", 0, "", 3, 0); },
       ERR_IO},
      {"no text", [&] { return CompoundTextAddTextExt(live.h, 0, kFont, nullptr, 4, "", 0, 0); }, ERR_INVALID_ARG},
      {"free-standing close without a buffer", [&] { return CompoundTextClose(live.h, nullptr, nullptr, nullptr, 0); },
       ERR_INVALID_ARG},
      {"note context without an item name", [&] { return CompoundTextCreate(42, "", &buf); }, ERR_INVALID_ARG},
      {"OSMemFree of a context", [&] { return OSMemFree(live.h); }, ERR_INVALID_HANDLE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.call()) << c.name;
  EXPECT_EQ(NOERROR, CompoundTextDiscard(live.h)) << "the context survives the failed calls";
  // A discarded handle is invalid afterwards, just like a closed one.
  EXPECT_EQ(ERR_INVALID_HANDLE, CompoundTextDiscard(live.h));
  OSMemFree(mem);
}

// "NORMAL" matches the existing "Normal" and returns its id, even though s now centres text, while
// "Centred" gets a new id. Only the style actually used gets a definition, so "Normal", which is
// never referenced, emits none.
TEST(CompoundText, StylesAreNamedOnce) {
  Ctx c;
  COMPOUNDSTYLE s;
  CompoundTextInitStyle(&s);
  s.JustifyMode = JUSTIFY_CENTER;
  DWORD again = 0, other = 0;
  ASSERT_EQ(NOERROR, CompoundTextDefineStyle(c.h, "NORMAL", &s, &again));
  ASSERT_EQ(NOERROR, CompoundTextDefineStyle(c.h, "Centred", &s, &other));
  EXPECT_EQ(c.style, again) << "names ignore case";
  EXPECT_NE(c.style, other);
  ASSERT_EQ(NOERROR, CompoundTextAddTextExt(c.h, other, kFont, "a\nb", 3, "\n", COMP_PRESERVE_LINES, NULLHANDLE));
  // This add starts with a line end that closes "b", and the style is not defined again for "c".
  ASSERT_EQ(NOERROR, CompoundTextAddTextExt(c.h, other, kFont, "\nc", 2, "\n", COMP_PRESERVE_LINES, NULLHANDLE));
  int definitions = 0;
  for (const WalkedRecord& r : Walk(c.Close())) {
    if (r.type == CDSIG_PABDEFINITION) definitions++;
    if (r.type == CDSIG_PABREFERENCE || r.type == CDSIG_PABDEFINITION) {
      EXPECT_EQ(other, r.pabId);
    }
  }
  EXPECT_EQ(1, definitions) << "a style is defined once, before its first paragraph";
}

// ConvertItemToComposite builds the records in a single call and returns a buffer and its length.
// CONVERT_PARA_PER_LINE makes one paragraph per line, CONVERT_PARA_RUN keeps everything in one
// paragraph, and empty input gives no paragraphs.
TEST(ConvertItemToComposite, TextValueBecomesRichText) {
  struct Case {
    const char* name;
    std::string text;
    WORD mode;
    std::vector<std::string> want;
  } cases[] = {
      {"mail body", "Your XRQ import is complete.  You can view detailed status at http://h/xrqlog.nsf",
       CONVERT_PARA_PER_LINE,
       {"Your XRQ import is complete.  You can view detailed status at http://h/xrqlog.nsf"}},
      {"lines as paragraphs", "a\r\nb\nc", CONVERT_PARA_PER_LINE, {"a", "b", "c"}},
      {"one paragraph", "a\r\nb", CONVERT_PARA_RUN, {"a\r\nb"}},
      {"empty", "", CONVERT_PARA_PER_LINE, {}},
  };
  for (const Case& c : cases) {
    HANDLE buf = NULLHANDLE;
    DWORD len = 0;
    ASSERT_EQ(NOERROR, ConvertItemToComposite(c.text.data(), (DWORD)c.text.size(), kFont, "", c.mode, &buf, &len))
        << c.name;
    std::string records = TakeBuffer(buf, len);
    EXPECT_EQ(c.want, Paragraphs(records)) << c.name;
    for (const WalkedRecord& r : Walk(records)) {
      if (r.type == CDSIG_TEXT) {
        EXPECT_EQ(kFont, r.font) << c.name;
      }
    }
  }
  HANDLE buf;
  EXPECT_EQ(ERR_INVALID_ARG, ConvertItemToComposite("x", 1, kFont, "", 9, &buf, nullptr));
}

}  // namespace
