/*
 * Checks the character set tables and native text translation. OSLoadCharsetTable finds a table by
 * bare file name, regardless of case, and returns a memory handle and an id, and
 * OSTranslateWithTable turns text in that set into UTF-8. OSTranslate converts native text,
 * keeping valid UTF-8 and reading anything else as windows-1252. Each conversion stops before a
 * character that will not fit or cannot be decoded, writes nothing past the given size, and adds a
 * terminator when room is left.
 */
#include "notesapi/charset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "notesapi/osmisc.h"
#include "notesapi/status.h"

namespace {

// Checks only the sequence length given by each lead byte and the continuation bytes that follow,
// which is enough to catch a multibyte character cut in the middle.
bool ValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = (unsigned char)s[i];
    // Lead byte classes: below 0x80 means one byte, 110xxxxx two, 1110xxxx three and 11110xxx
    // four; anything else, such as a stray continuation byte, gives 0 and is invalid.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence that runs past the end of the string is invalid too.
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; k++)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// A failed load is recorded as a test failure but the function still returns, giving NULLHANDLE as
// the unknown-name test shows.
HANDLE Load(const char* name) {
  HANDLE h = NULLHANDLE;
  EXPECT_EQ(NOERROR, OSLoadCharsetTable(name, &h, nullptr)) << name;
  return h;
}

TEST(CharsetTable, EveryTableConvertsItsSampleToUtf8) {
  struct Case {
    const char* file;
    std::string input;
    std::string want;
  } cases[] = {
      {"l_cp8859.cls", "caf\xE9 \xA9", "café ©"},
      {"l_cp8592.cls", "\xB3\xF3" "d\xBC", "łódź"},
      {"l_cp1250.cls", "\x8A\xE1\x9E \x80", "Šáž €"},
      {"l_cp932.cls", "\x93\xFA\x96\x7B", "日本"},
      {"l_cpbig5.cls", "\xA4\xA4\xA4\xE5", "中文"},
      {"l_cpgb.cls", "\xD6\xD0\xCE\xC4", "中文"},
      {"l_cpks.cls", "\xC7\xD1\xB1\xDB", "한글"},
      {"l_koi8.cls", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
      {"l_cp855.cls", "\xBF\xE0\xD8\xD2\xD5\xE2", "Привет"},
      {"l_cp1251.cls", "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {"l_cp857.cls", "\xE1\xE2\xE3", "αβγ"},
      {"l_cp1253.cls", "\xC1\xE8\xDE\xED\xE1", "Αθήνα"},
      {"l_cp859.cls", "\xDE\xFD\xF0", "Şığ"},
      {"l_utf8.cls", "\xE2\x82\xAC x", "€ x"},
  };
  // Each table's id must equal its position in this list, counted from 1.
  WORD wantId = 1;
  for (const Case& c : cases) {
    HANDLE table = NULLHANDLE;
    WORD id = 0;
    ASSERT_EQ(NOERROR, OSLoadCharsetTable(c.file, &table, &id)) << c.file;
    EXPECT_NE(NULLHANDLE, table) << c.file;
    EXPECT_EQ(wantId++, id) << c.file;
    char out[64];
    DWORD len = 0;
    EXPECT_EQ(NOERROR, OSTranslateWithTable(table, c.input.data(), (DWORD)c.input.size(), out, sizeof out, &len))
        << c.file;
    EXPECT_EQ(c.want, std::string(out, len)) << c.file;
    // When room is left, a terminator follows the converted bytes directly.
    EXPECT_EQ('\0', out[len]) << c.file;
    EXPECT_EQ(NOERROR, OSMemFree(table)) << c.file;
    // A second free of the same handle must be refused.
    EXPECT_EQ(ERR_INVALID_HANDLE, OSMemFree(table)) << c.file << " freed twice";
  }
}

TEST(CharsetTable, UnknownNamesFail) {
  // Only bare table names load: no name without the extension, none with an extra suffix, and none
  // with a relative or absolute directory part.
  const char* names[] = {"l_cp9999.cls", "", "l_cp8859", "l_cp8859.cls.bak", "tables/l_cp8859.cls",
                         "/usr/share/l_cp8859.cls"};
  for (const char* name : names) {
    // h starts nonzero, so each failure is seen to reset it to NULLHANDLE.
    HANDLE h = 123;
    EXPECT_EQ(ERR_CHARSET_UNKNOWN, OSLoadCharsetTable(name, &h, nullptr)) << name;
    EXPECT_EQ(NULLHANDLE, h) << name;
  }
  HANDLE h = NULLHANDLE;
  EXPECT_EQ(NOERROR, OSLoadCharsetTable("L_CP8859.CLS", &h, nullptr)) << "names ignore case";
  OSMemFree(h);
}

TEST(CharsetTable, InvalidInputAndSmallBuffersCutCleanly) {
  struct Case {
    const char* name;
    const char* file;
    std::string input;
    DWORD outSize;
    std::string want;
    STATUS status;
  } cases[] = {
      {"invalid byte in utf-8", "l_utf8.cls", "ab\xFF" "cd", 16, "ab", ERR_TRANSLATE},
      {"utf-8 sequence cut off at the end", "l_utf8.cls", "ab\xE2\x82", 16, "ab", ERR_TRANSLATE},
      {"shift_jis lead byte alone at the end", "l_cp932.cls", "\x93\xFA\x93", 16, "日", ERR_TRANSLATE},
      {"invalid euc-kr pair", "l_cpks.cls", "\xC7\xD1\xC7\x20", 16, "한", ERR_TRANSLATE},
      {"big5 output too small for the second character", "l_cpbig5.cls", "\xA4\xA4\xA4\xE5", 5, "中",
       ERR_BUFFER_TOO_SMALL},
      {"latin-1 two-byte character does not fit", "l_cp8859.cls", "caf\xE9", 4, "caf", ERR_BUFFER_TOO_SMALL},
      {"exact fit leaves no room for a terminator", "l_cp8859.cls", "caf\xE9", 5, "café", NOERROR},
      {"no room at all", "l_koi8.cls", "\xF0", 0, "", ERR_BUFFER_TOO_SMALL},
      {"empty input", "l_koi8.cls", "", 4, "", NOERROR},
  };
  // Conversion keeps everything before the first byte it cannot decode or the first character that
  // does not fit, and reports which of the two stopped it. An exact fit succeeds with no
  // terminator, so len, not a terminator, marks the end.
  for (const Case& c : cases) {
    HANDLE table = Load(c.file);
    char buf[32];
    // Filling with '#' makes any byte written past outSize show up in the loop below.
    std::memset(buf, '#', sizeof buf);
    DWORD len = 99;
    EXPECT_EQ(c.status, OSTranslateWithTable(table, c.input.data(), (DWORD)c.input.size(), buf, c.outSize, &len))
        << c.name;
    EXPECT_EQ(c.want, std::string(buf, len)) << c.name;
    for (size_t i = c.outSize; i < sizeof buf; i++) EXPECT_EQ('#', buf[i]) << c.name << ": wrote past the buffer";
    OSMemFree(table);
  }
}

TEST(CharsetTable, WrongOrStaleHandlesAreRefused) {
  HANDLE mem = NULLHANDLE;
  ASSERT_EQ(NOERROR, OSMemAlloc(0, 16, &mem));
  HANDLE stale = Load("l_koi8.cls");
  OSMemFree(stale);
  struct Case {
    const char* name;
    HANDLE h;
  } cases[] = {{"null", NULLHANDLE}, {"memory block", mem}, {"freed table", stale}};
  for (const Case& c : cases) {
    char out[8];
    DWORD len = 0;
    // A null handle, a plain memory block and a freed table are each refused with
    // ERR_INVALID_HANDLE.
    EXPECT_EQ(ERR_INVALID_HANDLE, OSTranslateWithTable(c.h, "a", 1, out, sizeof out, &len)) << c.name;
  }
  OSMemFree(mem);
}

TEST(OSTranslate, NativeTextBecomesUtf8AndIsCutCleanly) {
  struct Case {
    const char* name;
    WORD mode;
    std::string input;
    DWORD outSize;
    std::string want;
  } cases[] = {
      {"valid utf-8 passes unchanged", 0, "Grüße € 日本", 64, "Grüße € 日本"},
      {"other text is read as windows-1252", 0, "Gr\xFC\xDF" "e \x80 \x93q\x94", 64, "Grüße € “q”"},
      {"bytes 1252 leaves undefined still decode", 0, "\x81\x8D\x8F\x90\x9D", 64,
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"one stray byte makes all of it 1252", 0, "\xC3\xA9\xFF", 64, "Ã©ÿ"},
      {"utf-8 cut before a character that does not fit", 0, "ab€", 4, "ab"},
      {"1252 cut before a character that does not fit", 0, "\x80\x80", 5, "€"},
      {"exact fit", 0, "ab€", 5, "ab€"},
      {"empty", 0, "", 4, ""},
      {"text with a NUL byte", 0, std::string("a\0b", 3), 8, std::string("a\0b", 3)},
      {"platform to native copies, cut cleanly", 1, "ab€", 3, "ab"},
      {"unknown mode writes nothing", 7, "abc", 8, ""},
  };
  // Mode 0 turns native text into UTF-8, mode 1 copies it cutting at a character boundary, and any
  // other mode writes nothing. The choice between UTF-8 and windows-1252 is made for the whole
  // input, so one invalid byte turns every byte into a 1252 character.
  for (const Case& c : cases) {
    char buf[80];
    std::memset(buf, '#', sizeof buf);
    // OSTranslate returns the length written, not a status.
    DWORD len = OSTranslate(c.mode, c.input.data(), (DWORD)c.input.size(), buf, c.outSize);
    std::string got(buf, len);
    EXPECT_EQ(c.want, got) << c.name;
    EXPECT_TRUE(ValidUtf8(got)) << c.name;
    // A terminator is required only when the output left room for one.
    if (len < c.outSize) {
      EXPECT_EQ('\0', buf[len]) << c.name << ": not terminated";
    }
    for (size_t i = c.outSize; i < sizeof buf; i++) EXPECT_EQ('#', buf[i]) << c.name << ": wrote past the buffer";
  }
}

}  // namespace
