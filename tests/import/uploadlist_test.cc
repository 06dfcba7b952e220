/*
 * Checks two readers of an upload file list in which each line is a directory, a TAB and a file
 * name. publishtype sorts a list into flat files, a site section or an asset by where its lines
 * sit relative to the site's session directory, and must leave the stream rewound. eachlistline
 * hands the two halves of each line to a callback, cutting long fields and long lines. Both tests
 * get their stream from listof, which returns a temporary file positioned at its start.
 */
#include "import/uploadlist.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "import/site.h"
#include "tests/import/import_helpers.h"

namespace {

// Writes the text to an anonymous temporary file and rewinds it, so the reader under test starts
// at byte 0; the caller's fclose also removes the file.
FILE* listof(const std::string& text) {
  FILE* f = tmpfile();
  fputs(text.c_str(), f);
  rewind(f);
  return f;
}

TEST(PublishType, ClassifiesTheUploadByItsFileList) {
  // The last part of this directory equals the name given to createsite below, and every case
  // builds its lines from it.
  const std::string root = "/data/domino/xrq/000000000042";
  struct Case {
    const char* name;
    std::string list;
    int want;
  };
  // A line is in the root only when the part before its TAB is exactly root. Any other directory,
  // including the empty one of an empty line, makes the list a site section. The marker file under
  // assets/images makes it an asset wherever it appears; it is matched case-sensitively and by
  // prefix, so a .bak copy counts.
  const Case cases[] = {
      {"empty list", "", PUBLISH_FLAT_FILES},
      {"all in root", root + "\tindex.html\n" + root + "\ta.gif\n", PUBLISH_FLAT_FILES},
      {"all in root, CR LF", root + "\tindex.html\r\n" + root + "\ta.gif\r\n", PUBLISH_FLAT_FILES},
      {"last line without line feed", root + "\tindex.html\n" + root + "\ta.gif", PUBLISH_FLAT_FILES},
      {"one file below root", root + "\tindex.html\n" + root + "/sub\ta.html\n", PUBLISH_SITE_SECTION},
      {"below root first", root + "/sub\ta.html\n" + root + "\tindex.html\n", PUBLISH_SITE_SECTION},
      {"marker image last", root + "\tindex.html\n" + root + "/sub\tx.html\n" + root + "/assets/images\tBuiltByVYT.gif\n",
       PUBLISH_ASSET},
      {"marker image first", root + "/assets/images\tBuiltByVYT.gif\n" + root + "\tindex.html\n", PUBLISH_ASSET},
      {"marker prefix matches", root + "/assets/images\tBuiltByVYT.gif.bak\n", PUBLISH_ASSET},
      {"marker case differs", root + "/assets/images\tbuiltbyvyt.gif\n", PUBLISH_SITE_SECTION},
      {"marker in other dir", root + "/images\tBuiltByVYT.gif\n", PUBLISH_SITE_SECTION},
      // The digits of a data directory are no session number: only the
      // Sandbox's own name before the TAB marks the root.
      {"session name inside a path", "/data/000000000042/x\ta.html\n", PUBLISH_SITE_SECTION},
      {"empty line", root + "\tindex.html\n\n", PUBLISH_SITE_SECTION},
  };
  Site* site = createsite("000000000042");
  for (const Case& c : cases) {
    FILE* f = listof(c.list);
    EXPECT_EQ(publishtype(f, site), c.want) << c.name;
    // publishtype reads through the list, so this checks that it hands the stream back rewound to
    // byte 0.
    EXPECT_EQ(ftell(f), 0) << c.name << ": list left at its start";
    fclose(f);
  }
  destroysite(site);
}

// Holds each (directory, file) pair passed to record. It is a global because record is a plain
// function pointer with no context argument, and it is cleared before each case.
std::vector<std::pair<std::string, std::string>> calls;
void record(Site*, const char* dir, const char* file) { calls.emplace_back(dir, file); }

TEST(UploadList, SplitsEachLineAtItsFirstTab) {
  using Calls = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    std::string list;
    Calls want;
  };
  // Only the first TAB splits a line, and a line without one gives an empty file name. A CR is
  // dropped only just before the line feed. Each field is kept to 255 characters, and the rest of
  // an overlong line is thrown away, so the next line still splits correctly.
  const Case cases[] = {
      {"empty list", "", {}},
      {"two lines", "/s\ta.html\n/s/d\tb.gif\n", {{"/s", "a.html"}, {"/s/d", "b.gif"}}},
      {"last line without line feed", "/s\ta.html\n/s\tb.gif", {{"/s", "a.html"}, {"/s", "b.gif"}}},
      {"empty line", "\n", {{"", ""}}},
      {"lines ending in CR LF", "/s\ta.html\r\n\r\n/s\tb\r.gif\r\n", {{"/s", "a.html"}, {"", ""}, {"/s", "b\r.gif"}}},
      {"no tab", "/s/only\n", {{"/s/only", ""}}},
      {"tab in the file name", "/s\ta\tb.html\n", {{"/s", "a\tb.html"}}},
      {"long fields cut to 255", std::string(300, 'd') + "\t" + std::string(300, 'f') + "\n",
       {{std::string(255, 'd'), std::string(255, 'f')}}},
      {"line over 1023 cut, next line intact", std::string(2000, 'x') + "\n/s\tb.gif\n",
       {{std::string(255, 'x'), ""}, {"/s", "b.gif"}}},
  };
  for (const Case& c : cases) {
    calls.clear();
    FILE* f = listof(c.list);
    // record ignores its Site argument, so this test creates no site.
    eachlistline(nullptr, f, record);
    fclose(f);
    EXPECT_EQ(calls, c.want) << c.name;
  }
}

}  // namespace
