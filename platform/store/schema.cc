#include "platform/store/schema.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "notesapi/status.h"
#include "platform/store/sql.h"

namespace xrq {
namespace {

constexpr size_t kHeaderSize = 100;
constexpr size_t kUserVersionOffset = 60;
constexpr size_t kApplicationIdOffset = 68;
const char kMagic[] = "SQLite format 3";  // 16 bytes with its NUL

// The SQLite header stores its integers big-endian.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

const char kTables[] =
    "CREATE TABLE info(id INTEGER PRIMARY KEY CHECK (id = 1), text TEXT NOT NULL, build INTEGER NOT NULL,"
    " replica BLOB NOT NULL, created INTEGER NOT NULL);"
    "CREATE TABLE notes(id INTEGER PRIMARY KEY AUTOINCREMENT, class INTEGER NOT NULL, unid BLOB NOT NULL UNIQUE,"
    " created INTEGER NOT NULL, modified INTEGER NOT NULL);"
    "CREATE TABLE items(note INTEGER NOT NULL, seq INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL,"
    " flags INTEGER NOT NULL, value BLOB NOT NULL, PRIMARY KEY (note, seq));"
    "CREATE TABLE objects(note INTEGER NOT NULL, name TEXT NOT NULL, part INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE (note, name, part));"
    "CREATE TABLE acl_entries(seq INTEGER PRIMARY KEY, name TEXT NOT NULL, level INTEGER NOT NULL,"
    " flags INTEGER NOT NULL, roles BLOB NOT NULL);"
    "CREATE TABLE acl_roles(idx INTEGER PRIMARY KEY, name TEXT NOT NULL);";

}  // namespace

STATUS CheckFileHeader(const std::string& abs) {
  // O_NONBLOCK: a FIFO planted under a database name must not hang us.
  int fd = open(abs.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ERR_NOEXIST;
    if (errno == EACCES) return ERR_ACCESS_DENIED;
    return ERR_NOT_NSF;
  }
  struct stat st;
  uint8_t h[kHeaderSize];
  size_t got = 0;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  while (regular && got < kHeaderSize) {
    ssize_t n = read(fd, h + got, kHeaderSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += (size_t)n;
  }
  close(fd);
  if (!regular || got < kHeaderSize || memcmp(h, kMagic, sizeof kMagic) != 0) return ERR_NOT_NSF;
  if (BigEndian32(h + kApplicationIdOffset) != kApplicationId) return ERR_DB_VERSION;
  if (BigEndian32(h + kUserVersionOffset) != kSchemaVersion) return ERR_DB_VERSION;
  return NOERROR;
}

STATUS CreateSchema(Conn& conn) {
  std::string marks = "PRAGMA application_id = " + std::to_string((int32_t)kApplicationId) +
                      "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  std::string ps = "PRAGMA page_size = " + std::to_string(kPageSize);
  int rc = conn.Exec(ps.c_str());
  if (rc == SQLITE_OK) rc = conn.Exec("BEGIN");
  if (rc == SQLITE_OK) rc = conn.Exec(marks.c_str());
  if (rc == SQLITE_OK) rc = conn.Exec(kTables);
  if (rc == SQLITE_OK) rc = conn.Exec("COMMIT");
  if (rc != SQLITE_OK) conn.Exec("ROLLBACK");
  if (rc == SQLITE_OK) rc = conn.Exec("PRAGMA journal_mode = WAL");
  return conn.Fail(rc, "creating the tables");
}

STATUS ConfigureConnection(Conn& conn) {
  // WAL with synchronous NORMAL: a crash of the process keeps every
  // committed transaction; a power cut may lose the last ones but never
  // leaves a note half-written. The WAL file is cut back after a large
  // attachment has passed through it.
  int rc = conn.Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = 67108864;");
  return conn.Fail(rc, "configuring the connection");
}

}  // namespace xrq
