// Database information text and build number.
#include <cstring>
#include <string>
#include <vector>

#include "notesapi/nsfdb.h"
#include "notesapi/status.h"
#include "platform/store/database.h"
#include "platform/guard.h"
#include "platform/store/sql.h"
#include "util/fwtext.h"

using namespace xrq;

namespace {

// Information text holds four fields separated by newlines.
constexpr size_t kInfoFields = 4;

// Input is bounded to NSF_INFO_SIZE-1 bytes, and the last field takes the rest, newlines included.
// "T\nC" gives {"T","C","",""}, and "a\nb\nc\nd\ne" gives "d\ne" as field 3.
std::vector<std::string> SplitInfo(const char* info) {
  std::vector<std::string> fields(kInfoFields);
  if (info == nullptr) return fields;
  std::string s(info, strnlen(info, NSF_INFO_SIZE - 1));
  size_t i = 0;
  for (size_t f = 0; f < kInfoFields; f++) {
    size_t j = f + 1 < kInfoFields ? s.find('\n', i) : std::string::npos;
    fields[f] = s.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return fields;
}

// Trailing empty fields are left out: a title alone is just the title.
std::string JoinInfo(const std::vector<std::string>& fields) {
  // {"T","","",""} joins to "T", and {"T","","X",""} joins to "T\n\nX".
  size_t used = fields.size();
  while (used > 0 && fields[used - 1].empty()) used--;
  std::string out;
  for (size_t f = 0; f < used; f++) out += (f ? "\n" : "") + fields[f];
  return out;
}

// Runs f with the database mutex held for the whole statement.
template <typename F>
STATUS WithDb(DBHANDLE h, F f) {
  return Guarded([&]() -> STATUS {
    auto db = FindDatabase(h);
    if (!db) return ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(db->mu);
    return f(db->conn());
  });
}

}  // namespace

// A missing info row gives ERR_DB_VERSION. The copy is bounded by NSF_INFO_SIZE.
STATUS NSFDbInfoGet(DBHANDLE h, char* info) {
  return WithDb(h, [&](Conn& conn) -> STATUS {
    if (info == nullptr) return ERR_INVALID_ARG;
    Stmt q(conn, "SELECT text FROM info WHERE id = 1");
    if (q.Step() != SQLITE_ROW)
      return q.rc() == SQLITE_OK ? ERR_DB_VERSION : conn.Fail(q.rc(), "reading the information");
    std::string text = q.Text(0);
    fw_copyn(info, NSF_INFO_SIZE, text.data(), text.size());
    return NOERROR;
  });
}

STATUS NSFDbInfoSet(DBHANDLE h, const char* info) {
  return WithDb(h, [&](Conn& conn) -> STATUS {
    if (info == nullptr) return ERR_INVALID_ARG;
    Stmt up(conn, "UPDATE info SET text = ? WHERE id = 1");
    // Text beyond NSF_INFO_SIZE-1 bytes is dropped before it is stored.
    up.Bind(1, std::string(info, strnlen(info, NSF_INFO_SIZE - 1)));
    if (up.Step() != SQLITE_DONE) return conn.Fail(up.rc(), "writing the information");
    return NOERROR;
  });
}

void NSFDbInfoModify(char* info, WORD what, const char* text) {
  GuardedValue<int>(0, [&]() {
    // A NULL info or a field number of 4 or more leaves info unchanged.
    if (info == nullptr || what >= kInfoFields) return 0;
    std::vector<std::string> fields = SplitInfo(info);
    fields[what] = text != nullptr ? text : "";
    // The changed field is cut, not the others, when the whole is too long.
    std::string whole = JoinInfo(fields);
    if (whole.size() > NSF_INFO_SIZE - 1) {
      size_t over = whole.size() - (NSF_INFO_SIZE - 1);
      // If the joined text is 10 bytes too long, the changed field loses its last 10 bytes. A
      // field shorter than the excess becomes empty.
      fields[what].resize(fields[what].size() > over ? fields[what].size() - over : 0);
      whole = JoinInfo(fields);
    }
    fw_copyn(info, NSF_INFO_SIZE, whole.data(), whole.size());
    return 0;
  });
}

void NSFDbInfoParse(const char* info, WORD what, char* buf, WORD bufSize) {
  GuardedValue<int>(0, [&]() {
    // buf is emptied first, so a bad field number yields "".
    if (buf == nullptr || bufSize == 0) return 0;
    buf[0] = '\0';
    if (what >= kInfoFields) return 0;
    std::string field = SplitInfo(info)[what];
    fw_copyn(buf, bufSize, field.data(), field.size());
    return 0;
  });
}

// The stored build number is narrowed to a WORD.
STATUS NSFDbGetBuildVersion(DBHANDLE h, WORD* retVersion) {
  return WithDb(h, [&](Conn& conn) -> STATUS {
    if (retVersion == nullptr) return ERR_INVALID_ARG;
    Stmt q(conn, "SELECT build FROM info WHERE id = 1");
    if (q.Step() != SQLITE_ROW)
      return q.rc() == SQLITE_OK ? ERR_DB_VERSION : conn.Fail(q.rc(), "reading the build number");
    *retVersion = (WORD)q.Int(0);
    return NOERROR;
  });
}
