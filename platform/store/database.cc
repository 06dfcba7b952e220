// Opening and closing databases; the path of an open one.
#include "platform/store/database.h"

#include <sqlite3.h>

#include "notesapi/nsfdb.h"
#include "notesapi/status.h"
#include "platform/guard.h"
#include "platform/store/schema.h"
#include "util/fwtext.h"

namespace xrq {

// Returns null when the handle is unknown or is not a Database.
std::shared_ptr<Database> FindDatabase(DBHANDLE h) { return HandleFind<Database>(h); }

// The header is checked before SQLite opens the file, then the connection is configured and
// probed. On any failure the connection is destroyed and *out is left untouched.
STATUS OpenDatabaseFile(const DbPath& path, std::shared_ptr<Database>* out) {
  STATUS st = CheckFileHeader(path.abs);
  if (st != NOERROR) return st;
  std::unique_ptr<Conn> conn;
  st = Conn::Open(path.abs, SQLITE_OPEN_READWRITE, &conn);
  if (st != NOERROR) return st;
  st = ConfigureConnection(*conn);
  if (st != NOERROR) return st;
  // A file marked as ours but without our tables is damaged.
  Stmt probe(*conn, "SELECT count(*) FROM info");
  if (probe.Step() != SQLITE_ROW) return conn->Fail(probe.rc(), "reading the database information");
  *out = std::make_shared<Database>(std::move(conn), path.rel);
  return NOERROR;
}

}  // namespace xrq

using namespace xrq;

// *retDb is cleared first, so every later failure leaves it NULLHANDLE. Existing folders are
// required here; none are created.
STATUS NSFDbOpen(const char* path, DBHANDLE* retDb) {
  return Guarded([&]() -> STATUS {
    if (retDb == nullptr) return ERR_INVALID_ARG;
    *retDb = NULLHANDLE;
    DbPath p;
    STATUS st = ResolveDbPath(path, false, &p);
    if (st != NOERROR) return st;
    std::shared_ptr<Database> db;
    st = OpenDatabaseFile(p, &db);
    if (st != NOERROR) return st;
    *retDb = HandleAdd(db);
    return NOERROR;
  });
}

// Only the handle is removed. The Database lives on while other holders keep its shared_ptr.
STATUS NSFDbClose(DBHANDLE db) {
  return Guarded([&]() -> STATUS {
    // Notes opened through the handle keep the connection until they close.
    return HandleTake<Database>(db) ? NOERROR : ERR_INVALID_HANDLE;
  });
}

// The handle is checked before the buffer arguments. The relative path is copied, and
// ERR_BUFFER_TOO_SMALL is returned when its length is bufSize or more.
STATUS NSFDbPathGet(DBHANDLE h, char* buf, WORD bufSize) {
  return Guarded([&]() -> STATUS {
    auto db = FindDatabase(h);
    if (!db) return ERR_INVALID_HANDLE;
    if (buf == nullptr || bufSize == 0) return ERR_INVALID_ARG;
    fw_copy(buf, bufSize, db->rel().c_str());
    return db->rel().size() < bufSize ? NOERROR : ERR_BUFFER_TOO_SMALL;
  });
}
