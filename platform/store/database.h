// An open database: one SQLite connection per handle.
#ifndef XRQ_PLATFORM_STORE_DATABASE_H
#define XRQ_PLATFORM_STORE_DATABASE_H

#include <memory>
#include <mutex>
#include <string>

#include "notesapi/global.h"
#include "platform/handles.h"
#include "platform/store/db_path.h"
#include "platform/store/sql.h"

namespace xrq {

class Database : public HandleObject {
 public:
  Database(std::unique_ptr<Conn> conn, std::string rel) : conn_(std::move(conn)), rel_(std::move(rel)) {}

  // Held for every use of the connection. Code that also holds a note's
  // lock takes the note's first.
  std::mutex mu;
  Conn& conn() { return *conn_; }
  const std::string& rel() const { return rel_; }

 private:
  std::unique_ptr<Conn> conn_;
  std::string rel_;
};

std::shared_ptr<Database> FindDatabase(DBHANDLE h);

// Opens the file of an existing database after checking its header.
STATUS OpenDatabaseFile(const DbPath& path, std::shared_ptr<Database>* out);

}  // namespace xrq

#endif
