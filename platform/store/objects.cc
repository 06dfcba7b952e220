/*
 * Stores an attachment's bytes as rows of the objects table, one row per part of at most
 * kObjectPartSize bytes, numbered from 0 in the part column. WriteObject deletes the old rows for
 * (note, name), then reads the file descriptor one part at a time with ReadFull and inserts each
 * buffer whole. ReadObject lists the parts' rowids and lengths in part order, reads each into one
 * reused buffer through incremental blob I/O, writes it out with WriteAll, and checks the sum
 * against the size the caller expects. CopyObject does both between two connections. Writers do
 * not commit, so a failure midway leaves partial rows for the caller's transaction to roll back.
 */
#include "platform/store/objects.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "notesapi/status.h"
#include "platform/store/schema.h"
#include "platform/store/sql.h"

namespace xrq {
namespace {

struct Part {
  int64_t rowid;
  size_t size;
};

// A part opened for incremental reading.
class Blob {
 public:
  // Flags 0 opens the blob read-only. A failed open is kept in rc_ rather than reported here, and
  // leaves blob_ null for the destructor's close.
  Blob(Conn& conn, int64_t rowid) { rc_ = sqlite3_blob_open(conn.raw(), "main", "objects", "data", rowid, 0, &blob_); }
  ~Blob() { sqlite3_blob_close(blob_); }
  int rc() const { return rc_; }
  sqlite3_blob* get() { return blob_; }

 private:
  sqlite3_blob* blob_ = nullptr;
  int rc_;
};

// The part is bound whole rather than written into a zeroblob: a zeroblob's
// pages are dirtied twice and, in a transaction larger than the page cache,
// spilled to the WAL, read back and written again.
STATUS InsertPart(Conn& conn, NOTEID note, const std::string& name, int64_t part, const char* data, size_t n) {
  Stmt ins(conn, "INSERT INTO objects(note, name, part, data) VALUES (?, ?, ?, ?)");
  ins.Bind(1, note).Bind(2, name).Bind(3, part).BindBlob(4, data, n);
  return ins.Step() == SQLITE_DONE ? NOERROR : conn.Fail(ins.rc(), "storing an attachment");
}

STATUS ListParts(Conn& conn, NOTEID note, const std::string& name, std::vector<Part>* parts) {
  Stmt q(conn, "SELECT rowid, length(data) FROM objects WHERE note = ? AND name = ? ORDER BY part");
  q.Bind(1, note).Bind(2, name);
  while (q.Step() == SQLITE_ROW) parts->push_back({q.Int(0), (size_t)q.Int(1)});
  return conn.Fail(q.rc(), "reading an attachment");
}

STATUS ReadPart(Conn& conn, const Part& part, char* buf) {
  Blob blob(conn, part.rowid);
  int rc = blob.rc();
  // buf must hold part.size bytes; both callers reject parts larger than kObjectPartSize before
  // calling.
  if (rc == SQLITE_OK) rc = sqlite3_blob_read(blob.get(), buf, (int)part.size, 0);
  return conn.Fail(rc, "reading an attachment");
}

STATUS DeleteObject(Conn& conn, NOTEID note, const std::string& name) {
  Stmt del(conn, "DELETE FROM objects WHERE note = ? AND name = ?");
  del.Bind(1, note).Bind(2, name);
  return del.Step() == SQLITE_DONE ? NOERROR : conn.Fail(del.rc(), "removing an attachment");
}

// One heap buffer of kObjectPartSize (1 MiB), reused for every part, so memory use does not grow
// with the object's size.
std::unique_ptr<char[]> PartBuffer() { return std::unique_ptr<char[]>(new char[kObjectPartSize]); }

}  // namespace

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = (const char*)data;
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    // A write of 0 bytes counts as failure, so a descriptor that accepts nothing cannot make this
    // loop spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= (size_t)n;
  }
  return true;
}

ssize_t ReadFull(int fd, void* buf, size_t size, uint64_t offset) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, (char*)buf + got, size - got, (off_t)(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file returns a short count. For a 2.5 MiB file the reads return 1 MiB, 1 MiB, 0.5
    // MiB, then 0.
    if (n == 0) break;
    got += (size_t)n;
  }
  return (ssize_t)got;
}

STATUS WriteObject(Conn& conn, NOTEID note, const std::string& name, int fd, uint64_t* size) {
  // Old parts go first, so a shorter new file leaves no stale trailing parts. If the delete fails
  // the loop never runs, *size becomes 0 and the error is returned.
  STATUS st = DeleteObject(conn, note, name);
  auto buf = PartBuffer();
  uint64_t offset = 0;
  for (int64_t part = 0; st == NOERROR; part++) {
    ssize_t n = ReadFull(fd, buf.get(), kObjectPartSize, offset);
    // Returns without setting *size; parts inserted so far stay in the caller's transaction.
    if (n < 0) return ERR_IO;
    // An empty file stores no rows and gives *size 0. A 2.5 MiB file stores parts 0, 1 and 2 of
    // 1048576, 1048576 and 524288 bytes, and *size is 2621440.
    if (n == 0) break;
    st = InsertPart(conn, note, name, part, buf.get(), (size_t)n);
    offset += (uint64_t)n;
  }
  *size = offset;
  return st;
}

STATUS ReadObject(Conn& conn, NOTEID note, const std::string& name, uint64_t expectedSize, int fd) {
  std::vector<Part> parts;
  STATUS st = ListParts(conn, note, name, &parts);
  if (st != NOERROR) return st;
  // With no rows and expectedSize 0, the object counts as an empty file and NOERROR is returned.
  if (parts.empty() && expectedSize != 0) return ERR_ITEM_NOT_FOUND;
  auto buf = PartBuffer();
  uint64_t total = 0;
  for (const Part& part : parts) {
    // WriteObject never stores a part larger than the buffer, so such a part is reported as a
    // format error instead of being read past the buffer.
    if (part.size > kObjectPartSize) return ERR_DB_VERSION;
    st = ReadPart(conn, part, buf.get());
    if (st != NOERROR) return st;
    if (!WriteAll(fd, buf.get(), part.size)) return ERR_IO;
    total += part.size;
  }
  // Bytes are already in fd when the totals differ. For example, one missing 1 MiB part leaves
  // total 1 MiB short, which gives ERR_DB_VERSION.
  return total == expectedSize ? NOERROR : ERR_DB_VERSION;
}

STATUS CopyObject(Conn& src, NOTEID srcNote, Conn& dst, NOTEID dstNote, const std::string& name) {
  std::vector<Part> parts;
  STATUS st = ListParts(src, srcNote, name, &parts);
  // The destination is cleared only after the source listing succeeded.
  if (st == NOERROR) st = DeleteObject(dst, dstNote, name);
  auto buf = PartBuffer();
  // Parts are renumbered from the loop index, so the copy is numbered 0, 1, 2… whatever the
  // source's numbers were.
  for (size_t i = 0; i < parts.size() && st == NOERROR; i++) {
    if (parts[i].size > kObjectPartSize) return ERR_DB_VERSION;
    st = ReadPart(src, parts[i], buf.get());
    if (st == NOERROR) st = InsertPart(dst, dstNote, name, (int64_t)i, buf.get(), parts[i].size);
  }
  return st;
}

STATUS DeleteObjectsExcept(Conn& conn, NOTEID note, const std::set<std::string>& keep) {
  std::vector<std::string> gone;
  {
    Stmt q(conn, "SELECT DISTINCT name FROM objects WHERE note = ?");
    q.Bind(1, note);
    // Names are collected first and deleted only after this statement has been reset at the end of
    // the block, so no rows are deleted while the query is still stepping over the same table.
    while (q.Step() == SQLITE_ROW) {
      std::string name = q.Text(0);
      if (keep.count(name) == 0) gone.push_back(std::move(name));
    }
    // A normal end of rows leaves rc() at SQLITE_OK, because Step does not store SQLITE_DONE.
    if (q.rc() != SQLITE_OK) return conn.Fail(q.rc(), "listing attachments");
  }
  for (const std::string& name : gone) {
    STATUS st = DeleteObject(conn, note, name);
    if (st != NOERROR) return st;
  }
  return NOERROR;
}

}  // namespace xrq
