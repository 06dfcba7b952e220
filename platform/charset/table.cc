// The character-set table loader: table file names to the sets they
// convert from.
#include <cstring>

#include "notesapi/charset.h"
#include "notesapi/status.h"
#include "platform/charset/charset.h"
#include "util/fwtext.h"

namespace {

struct TableFile {
  const char* fileName;
  const char* encoding;  // as the system's iconv names it
};

// In the order of their numbers (1 to 14).
const TableFile kTables[] = {
    {"l_cp8859.cls", "ISO-8859-1"},   {"l_cp8592.cls", "ISO-8859-2"}, {"l_cp1250.cls", "WINDOWS-1250"},
    {"l_cp932.cls", "SHIFT_JIS"},     {"l_cpbig5.cls", "BIG5"},       {"l_cpgb.cls", "GB2312"},
    {"l_cpks.cls", "EUC-KR"},         {"l_koi8.cls", "KOI8-R"},       {"l_cp855.cls", "ISO-8859-5"},
    {"l_cp1251.cls", "WINDOWS-1251"}, {"l_cp857.cls", "ISO-8859-7"},  {"l_cp1253.cls", "WINDOWS-1253"},
    {"l_cp859.cls", "ISO-8859-9"},    {"l_utf8.cls", "UTF-8"},
};

}  // namespace

STATUS OSLoadCharsetTable(const char* fileName, HANDLE* retTable, WORD* retCharsetId) {
  if (retTable != nullptr) *retTable = NULLHANDLE;
  if (fileName == nullptr || retTable == nullptr) return ERR_INVALID_ARG;
  try {
    for (size_t i = 0; i < sizeof kTables / sizeof kTables[0]; i++) {
      if (fw_casecmp(fileName, kTables[i].fileName) != 0) continue;
      // Open a converter once now so that a set the system can not convert
      // fails at load time rather than at first use.
      if (!xrq::Utf8Converter::Open(kTables[i].encoding)) return ERR_TRANSLATE;
      WORD id = (WORD)(i + 1);
      *retTable = xrq::HandleAdd(std::make_shared<xrq::CharsetTable>(kTables[i].encoding, id));
      if (retCharsetId != nullptr) *retCharsetId = id;
      return NOERROR;
    }
    return ERR_CHARSET_UNKNOWN;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  }
}
