// Thin RAII layer over one SQLite connection: cached prepared statements,
// transactions that roll back unless committed, and the mapping of SQLite
// result codes to STATUS. Internal to the store.
#ifndef XRQ_PLATFORM_STORE_SQL_H
#define XRQ_PLATFORM_STORE_SQL_H

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "notesapi/global.h"

namespace xrq {

class Conn {
 public:
  // Opens a file (flags as for sqlite3_open_v2) with the busy time-out set;
  // journal settings are the caller's (see schema.h).
  static STATUS Open(const std::string& path, int flags, std::unique_ptr<Conn>* out);
  ~Conn();
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  sqlite3* raw() { return db_; }
  const std::string& path() const { return path_; }
  int Exec(const char* sql);
  // Maps rc to a STATUS and logs SQLite's own message once, with what.
  STATUS Fail(int rc, const char* what);

 private:
  friend class Stmt;
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  Conn(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  sqlite3* db_;
  std::string path_;
  std::unordered_map<std::string, Cached> cache_;
};

// A statement borrowed from the connection's cache (or prepared afresh when
// the cached one is already stepping, as in nested reads).
class Stmt {
 public:
  Stmt(Conn& conn, const char* sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  int rc() const { return rc_; }
  Stmt& Bind(int i, int64_t v);
  Stmt& Bind(int i, const std::string& text);
  Stmt& BindBlob(int i, const void* data, size_t size);
  Stmt& BindZeroBlob(int i, int64_t size);
  // SQLITE_ROW, SQLITE_DONE or an error code (also a failed prepare or bind).
  int Step();
  int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col);
  std::string Blob(int col);

 private:
  Conn& conn_;
  sqlite3_stmt* stmt_ = nullptr;
  Conn::Cached* cached_ = nullptr;
  int rc_ = SQLITE_OK;
};

// BEGIN (deferred for reads, IMMEDIATE for writes so that a writer waits for
// the lock up front instead of failing half-way); rolled back on scope exit
// unless Commit succeeded.
class Txn {
 public:
  Txn(Conn& conn, bool write);
  ~Txn();
  int rc() const { return rc_; }
  int Commit();

 private:
  Conn& conn_;
  int rc_;
  bool open_;
};

STATUS StatusFromSqlite(int rc);

}  // namespace xrq

#endif
