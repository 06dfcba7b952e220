// Creating databases. A new file is built completely under a temporary
// name in its folder and then linked into place, so that a database is
// either absent or whole, and an existing file is never overwritten.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>

#include "notesapi/nsfdb.h"
#include "notesapi/status.h"
#include "platform/env.h"
#include "platform/store/acl.h"
#include "platform/store/database.h"
#include "platform/guard.h"
#include "platform/store/note_store.h"
#include "platform/store/schema.h"
#include "platform/store/sql.h"

using namespace xrq;

namespace {

// Recorded when notes.ini has no usable ServerBuild.
constexpr WORD kDefaultBuild = 200;

// The whole value must be decimal within 0 to MAXWORD. "12x", "-1" and "70000" all give
// kDefaultBuild.
WORD BuildNumber() {
  std::optional<std::string> v = IniGet("ServerBuild");
  if (!v || v->empty()) return kDefaultBuild;
  char* end = nullptr;
  errno = 0;
  long n = strtol(v->c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < 0 || n > MAXWORD) return kDefaultBuild;
  return (WORD)n;
}

// Removes the temporary file and SQLite's companions unless released.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  // Runs on every return from CreateFile. After link() succeeds the database has its own name, so
  // removing the temporary name leaves it in place.
  ~TempFile() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((path_ + suffix).c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A hidden name in the same folder keeps link() within one file system. For example, "/d/a/x.nsf"
// with pid 42 gives "/d/a/.x.nsf.new-42-0". The counter keeps concurrent creates in one process
// apart.
std::string TempName(const std::string& abs) {
  static std::atomic<unsigned> counter{0};
  size_t slash = abs.find_last_of('/');
  return abs.substr(0, slash + 1) + "." + abs.substr(slash + 1) + ".new-" + std::to_string(getpid()) + "-" +
         std::to_string(counter++);
}

// Row id 1 is the row every info query reads. It gets 8 random replica bytes and the creation
// time.
STATUS WriteInfo(Conn& conn, const std::string& infoText) {
  uint8_t replica[8];
  RandomBytes(replica, sizeof replica);
  Stmt ins(conn, "INSERT INTO info(id, text, build, replica, created) VALUES (1, ?, ?, ?, ?)");
  ins.Bind(1, infoText).Bind(2, BuildNumber()).BindBlob(3, replica, sizeof replica).Bind(4, NowUsec());
  return ins.Step() == SQLITE_DONE ? NOERROR : conn.Fail(ins.rc(), "writing the information");
}

// O_EXCL and O_NOFOLLOW make an existing file or link at the temporary name fail rather than be
// reused. Info, ACL and fill are committed in one transaction, so the file holds all of them or
// none.
STATUS BuildFile(const std::string& tmp, const std::string& infoText, const std::function<STATUS(Conn&)>& fill) {
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EACCES ? ERR_ACCESS_DENIED : ERR_IO;
  close(fd);
  std::unique_ptr<Conn> conn;
  STATUS st = Conn::Open(tmp, SQLITE_OPEN_READWRITE, &conn);
  if (st != NOERROR) return st;
  // Nobody else sees the file before it is complete and synced once at the
  // end (SyncFile), so SQLite need not sync each step.
  int rc = conn->Exec("PRAGMA synchronous = OFF");
  if (rc != SQLITE_OK) return conn->Fail(rc, "creating a database");
  st = CreateSchema(*conn);
  if (st != NOERROR) return st;
  Txn txn(*conn, true);
  if (txn.rc() != SQLITE_OK) return conn->Fail(txn.rc(), "creating a database");
  st = WriteInfo(*conn, infoText);
  // When ServerName is unset, the ACL holds only -Default-.
  if (st == NOERROR) st = WriteAcl(*conn, NewAcl(IniGet("ServerName").value_or("")));
  if (st == NOERROR && fill) st = fill(*conn);
  if (st != NOERROR) return st;
  rc = txn.Commit();
  return rc == SQLITE_OK ? NOERROR : conn->Fail(rc, "creating a database");
  // Closing the connection checkpoints the WAL into the file.
}

// The file is opened read-only just to fsync it. The same call syncs a folder when O_DIRECTORY is
// passed.
STATUS SyncFile(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return ERR_IO;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok ? NOERROR : ERR_IO;
}

// The first lstat avoids building a file when the target already exists. The second check under
// placing, together with link() failing on EEXIST, means an existing file is never replaced.
STATUS CreateFile(const DbPath& p, const std::string& infoText, const std::function<STATUS(Conn&)>& fill) {
  struct stat st;
  if (lstat(p.abs.c_str(), &st) == 0) return ERR_EXISTS;
  TempFile tmp(TempName(p.abs));
  STATUS s = BuildFile(tmp.path(), infoText, fill);
  if (s == NOERROR) s = SyncFile(tmp.path(), O_RDONLY);
  if (s != NOERROR) return s;

  // Serialises the check, the unlinks and the link within this process.
  static std::mutex placing;
  std::lock_guard<std::mutex> lock(placing);
  if (lstat(p.abs.c_str(), &st) == 0) return ERR_EXISTS;
  // A WAL left behind by a database that was removed would be replayed
  // into the new file.
  unlink((p.abs + "-wal").c_str());
  unlink((p.abs + "-shm").c_str());
  if (link(tmp.path().c_str(), p.abs.c_str()) != 0) return errno == EEXIST ? ERR_EXISTS : ERR_IO;
  // The folder holding the new name is synced so that the link itself is durable.
  return SyncFile(p.abs.substr(0, p.abs.find_last_of('/')), O_RDONLY | O_DIRECTORY);
}

}  // namespace

// Missing folders are created, and the information text starts empty.
STATUS NSFDbCreate(const char* path) {
  return Guarded([&]() -> STATUS {
    DbPath p;
    STATUS st = ResolveDbPath(path, true, &p);
    return st != NOERROR ? st : CreateFile(p, "", nullptr);
  });
}

// The template's mutex and read transaction are held through the whole build, so every copied note
// comes from one state. The info text is taken from the template, and notes are chosen by
// classMask. The new database is opened only when retDb is given.
STATUS NSFDbCreateAndCopy(const char* templatePath, const char* path, WORD classMask, DBHANDLE* retDb) {
  return Guarded([&]() -> STATUS {
    if (retDb != nullptr) *retDb = NULLHANDLE;
    DbPath tp;
    STATUS st = ResolveDbPath(templatePath, false, &tp);
    std::shared_ptr<Database> tmpl;
    if (st == NOERROR) st = OpenDatabaseFile(tp, &tmpl);
    DbPath p;
    if (st == NOERROR) st = ResolveDbPath(path, true, &p);
    if (st != NOERROR) return st;
    {
      std::lock_guard<std::mutex> lock(tmpl->mu);
      Conn& src = tmpl->conn();
      Txn txn(src, false);
      if (txn.rc() != SQLITE_OK) return src.Fail(txn.rc(), "reading the template");
      Stmt q(src, "SELECT text FROM info WHERE id = 1");
      // A template with no info row gives empty text.
      std::string info = q.Step() == SQLITE_ROW ? q.Text(0) : std::string();
      std::vector<NOTEID> ids;
      st = ListNoteIds(src, classMask, &ids);
      if (st == NOERROR) {
        st = CreateFile(p, info, [&](Conn& dst) -> STATUS {
          for (NOTEID id : ids) {
            STATUS s = CopyNote(src, id, dst, nullptr, nullptr);
            if (s != NOERROR) return s;
          }
          return NOERROR;
        });
      }
    }
    if (st != NOERROR || retDb == nullptr) return st;
    std::shared_ptr<Database> db;
    st = OpenDatabaseFile(p, &db);
    if (st == NOERROR) *retDb = HandleAdd(db);
    return st;
  });
}
