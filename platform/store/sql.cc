/*
 * Wraps one sqlite3 handle. Conn::Open adds full-mutex mode, extended result codes and a busy
 * timeout. Stmt borrows a prepared statement keyed by its SQL text from the connection's cache,
 * and hands it back reset and unbound on destruction; when the cached one is already borrowed, it
 * prepares a private statement instead. Stmt keeps the first error of a chain of Bind calls and a
 * Step, and Fail turns that code into a STATUS and logs it once. Txn begins a transaction and
 * rolls it back on destruction unless Commit succeeded. Each Stmt must be destroyed before its
 * Conn, whose destructor finalizes the cached statements that Stmts point into.
 */
#include "platform/store/sql.h"

#include "notesapi/addin.h"
#include "notesapi/status.h"

namespace xrq {
namespace {

// Long enough for another process to stream a large attachment in.
constexpr int kBusyTimeoutMs = 60000;

}  // namespace

STATUS StatusFromSqlite(int rc) {
  // Extended codes are masked to their primary code. For example, SQLITE_BUSY_SNAPSHOT is 517, and
  // 517 & 0xFF is 5, SQLITE_BUSY, which gives ERR_DB_BUSY. Every SQLITE_IOERR variant reaches the
  // default case.
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return NOERROR;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERR_DB_BUSY;
    case SQLITE_NOMEM:
      return ERR_MEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT:
      return ERR_DB_VERSION;
    case SQLITE_CANTOPEN:
      return ERR_NOEXIST;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return ERR_ACCESS_DENIED;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
      return ERR_INVALID_ARG;
    default:
      return ERR_IO;
  }
}

STATUS Conn::Open(const std::string& path, int flags, std::unique_ptr<Conn>* out) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    STATUS st = StatusFromSqlite(rc);
    AddInLogMessageText("Unable to open database file %s: %s: ", st, path.c_str(),
                        db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // sqlite3_open_v2 can return a handle even on failure; it is used for the message above and
    // then freed here.
    sqlite3_close_v2(db);
    return st;
  }
  // Extended codes make log messages more precise; StatusFromSqlite masks them back down.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  out->reset(new Conn(db, path));
  return NOERROR;
}

Conn::~Conn() {
  for (auto& kv : cache_) sqlite3_finalize(kv.second.stmt);
  sqlite3_close_v2(db_);
}

int Conn::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

STATUS Conn::Fail(int rc, const char* what) {
  STATUS st = StatusFromSqlite(rc);
  // Success codes, including SQLITE_ROW and SQLITE_DONE, return quietly, so callers can pass any
  // rc through Fail.
  if (st == NOERROR) return NOERROR;
  AddInLogMessageText("Database %s: %s failed: %s: ", st, path_.c_str(), what, sqlite3_errmsg(db_));
  return st;
}

Stmt::Stmt(Conn& conn, const char* sql) : conn_(conn) {
  // operator[] creates an empty entry the first time an SQL text is used; identical texts share
  // one statement.
  Conn::Cached& c = conn.cache_[sql];
  if (!c.inUse) {
    // Prepared only while the entry is empty. A failed prepare leaves the entry empty and not in
    // use, so the next Stmt tries again, and Step reports this rc_.
    if (c.stmt == nullptr) rc_ = sqlite3_prepare_v3(conn.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &c.stmt, nullptr);
    if (rc_ == SQLITE_OK) {
      c.inUse = true;
      cached_ = &c;
      stmt_ = c.stmt;
    }
    return;
  }
  // The nested case: a private statement, finalized by the destructor instead of being returned to
  // the cache.
  rc_ = sqlite3_prepare_v2(conn.db_, sql, -1, &stmt_, nullptr);
}

Stmt::~Stmt() {
  if (cached_ != nullptr) {
    // Reset and cleared bindings let the next borrower start from a fresh statement.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    cached_->inUse = false;
  } else {
    sqlite3_finalize(stmt_);
  }
}

Stmt& Stmt::Bind(int i, int64_t v) {
  if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(stmt_, i, v);
  return *this;
}

Stmt& Stmt::Bind(int i, const std::string& text) {
  if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_text64(stmt_, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

Stmt& Stmt::BindBlob(int i, const void* data, size_t size) {
  // A NULL pointer would bind SQL NULL; an empty value must stay a blob.
  static const char kEmpty = 0;
  // SQLITE_STATIC does not copy the bytes, so data must stay valid until the statement is stepped.
  if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_blob64(stmt_, i, size ? data : &kEmpty, size, SQLITE_STATIC);
  return *this;
}

Stmt& Stmt::BindZeroBlob(int i, int64_t size) {
  if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_zeroblob64(stmt_, i, (sqlite3_uint64)size);
  return *this;
}

int Stmt::Step() {
  if (rc_ != SQLITE_OK) return rc_;
  int rc = sqlite3_step(stmt_);
  // Errors stick, so later Steps return the same code without stepping again.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) rc_ = rc;
  return rc;
}

std::string Stmt::Text(int col) {
  const unsigned char* p = sqlite3_column_text(stmt_, col);
  int n = sqlite3_column_bytes(stmt_, col);
  // A NULL column reads as an empty string.
  return p ? std::string((const char*)p, (size_t)n) : std::string();
}

std::string Stmt::Blob(int col) {
  const void* p = sqlite3_column_blob(stmt_, col);
  int n = sqlite3_column_bytes(stmt_, col);
  return p ? std::string((const char*)p, (size_t)n) : std::string();
}

Txn::Txn(Conn& conn, bool write) : conn_(conn) {
  rc_ = conn.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
  // After a failed BEGIN, the destructor issues no ROLLBACK and Commit returns the BEGIN error.
  open_ = rc_ == SQLITE_OK;
}

Txn::~Txn() {
  if (open_) conn_.Exec("ROLLBACK");
}

int Txn::Commit() {
  if (!open_) return rc_;
  rc_ = conn_.Exec("COMMIT");
  // A failed COMMIT leaves the transaction open; the destructor rolls back.
  if (rc_ == SQLITE_OK) open_ = false;
  return rc_;
}

}  // namespace xrq
