/*
 * Reads and writes a note's row, items and attached objects through a database connection without
 * locking or starting transactions, which callers do. WriteNoteRow either inserts a new row, which
 * assigns the id, or updates class and modification time. WriteItems rewrites all items with seq
 * set to their index, and LoadNote reads them back in seq order. CopyNote and DeleteNote combine
 * these with the object store so that a note's objects follow its items.
 */
#include "platform/store/note_store.h"

#include <sys/random.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <set>

#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/store/objects.h"
#include "platform/store/sql.h"

namespace xrq {

int64_t NowUsec() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // Returns wall-clock time in microseconds since the epoch, the unit stored in created, modified
  // and TIMEDATE.
  return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

void RandomBytes(void* buf, size_t size) {
  uint8_t* p = (uint8_t*)buf;
  while (size > 0) {
    ssize_t n = getrandom(p, size, 0);
    // An interrupted call is retried. Any other failure or a zero return stops the loop, and the
    // remaining bytes are filled below.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    size -= (size_t)n;
  }
  if (size > 0) {  // no getrandom: still unique enough for ids
    std::random_device rd;
    for (size_t i = 0; i < size; i++) p[i] = (uint8_t)rd();
  }
}

UNID NewUnid() {
  UNID u;
  RandomBytes(u.bytes, sizeof u.bytes);
  return u;
}

STATUS LoadNote(Conn& conn, NOTEID id, NoteRow* row, std::vector<Item>* items) {
  Stmt q(conn, "SELECT class, unid, created, modified FROM notes WHERE id = ?");
  q.Bind(1, id);
  if (q.Step() != SQLITE_ROW) return q.rc() == SQLITE_OK ? ERR_NOTE_NOT_FOUND : conn.Fail(q.rc(), "reading a note");
  row->id = id;
  row->noteClass = (WORD)q.Int(0);
  std::string unid = q.Blob(1);
  // A stored unid shorter than UNID fills only its first bytes, and a longer one is cut off.
  memcpy(row->unid.bytes, unid.data(), std::min(unid.size(), sizeof row->unid.bytes));
  row->created = q.Int(2);
  row->modified = q.Int(3);

  Stmt qi(conn, "SELECT name, type, flags, value FROM items WHERE note = ? ORDER BY seq");
  qi.Bind(1, id);
  items->clear();
  while (qi.Step() == SQLITE_ROW) {
    Item it;
    it.name = qi.Text(0);
    it.type = (WORD)qi.Int(1);
    it.flags = (WORD)qi.Int(2);
    it.value = std::make_shared<const std::string>(qi.Blob(3));
    items->push_back(std::move(it));
  }
  return conn.Fail(qi.rc(), "reading the items of a note");
}

STATUS WriteNoteRow(Conn& conn, NoteRow* row) {
  if (row->id == 0) {
    Stmt ins(conn, "INSERT INTO notes(class, unid, created, modified) VALUES (?, ?, ?, ?)");
    ins.Bind(1, row->noteClass).BindBlob(2, row->unid.bytes, sizeof row->unid.bytes).Bind(3, row->created);
    ins.Bind(4, row->modified);
    if (ins.Step() != SQLITE_DONE) return conn.Fail(ins.rc(), "adding a note");
    int64_t id = sqlite3_last_insert_rowid(conn.raw());
    // The row id must fit a NOTEID, and 0 is reserved for notes not yet stored, so ids outside
    // 1..MAXDWORD are refused.
    if (id <= 0 || id > (int64_t)MAXDWORD) return ERR_TOO_MANY;
    row->id = (NOTEID)id;
    return NOERROR;
  }
  // Only class and modified change on an update; the unid and creation time written at insert stay
  // fixed.
  Stmt up(conn, "UPDATE notes SET class = ?, modified = ? WHERE id = ?");
  up.Bind(1, row->noteClass).Bind(2, row->modified).Bind(3, row->id);
  if (up.Step() != SQLITE_DONE) return conn.Fail(up.rc(), "updating a note");
  // No changed row means another caller deleted the note since it was opened.
  return sqlite3_changes(conn.raw()) == 0 ? ERR_NOTE_DELETED : NOERROR;
}

STATUS WriteItems(Conn& conn, NOTEID id, const std::vector<Item>& items) {
  Stmt del(conn, "DELETE FROM items WHERE note = ?");
  del.Bind(1, id);
  // All old items are deleted and the current ones reinserted, with seq set to the vector index,
  // so seq is always 0..n-1 in memory order.
  if (del.Step() != SQLITE_DONE) return conn.Fail(del.rc(), "replacing the items of a note");
  for (size_t i = 0; i < items.size(); i++) {
    const Item& it = items[i];
    Stmt ins(conn, "INSERT INTO items(note, seq, name, type, flags, value) VALUES (?, ?, ?, ?, ?, ?)");
    ins.Bind(1, id).Bind(2, (int64_t)i).Bind(3, it.name).Bind(4, it.type).Bind(5, it.flags);
    ins.BindBlob(6, it.value->data(), it.value->size());
    if (ins.Step() != SQLITE_DONE) return conn.Fail(ins.rc(), "writing an item");
  }
  return NOERROR;
}

STATUS DeleteNote(Conn& conn, NOTEID id) {
  Stmt del(conn, "DELETE FROM notes WHERE id = ?");
  del.Bind(1, id);
  if (del.Step() != SQLITE_DONE) return conn.Fail(del.rc(), "deleting a note");
  if (sqlite3_changes(conn.raw()) == 0) return ERR_NOTE_NOT_FOUND;
  Stmt items(conn, "DELETE FROM items WHERE note = ?");
  items.Bind(1, id);
  if (items.Step() != SQLITE_DONE) return conn.Fail(items.rc(), "deleting the items of a note");
  // An empty set of kept names removes every stored object of the note.
  return DeleteObjectsExcept(conn, id, {});
}

STATUS CopyNote(Conn& src, NOTEID id, Conn& dst, NOTEID* newId, WORD* noteClass) {
  NoteRow row;
  std::vector<Item> items;
  STATUS st = LoadNote(src, id, &row, &items);
  if (st != NOERROR) return st;
  // Resetting id to 0 makes WriteNoteRow insert. The copy gets a fresh unid and modification time
  // but keeps the original creation time.
  row.id = 0;
  row.unid = NewUnid();
  row.modified = NowUsec();
  st = WriteNoteRow(dst, &row);
  if (st == NOERROR) st = WriteItems(dst, row.id, items);
  std::set<std::string> copied;
  for (size_t i = 0; i < items.size() && st == NOERROR; i++) {
    std::string name;
    uint64_t size;
    if (items[i].type != TYPE_OBJECT || !DecodeObjectRef(*items[i].value, &name, &size)) continue;
    // Each distinct object name is copied once, however many items refer to it; objects with no
    // item referring to them are not copied.
    if (copied.insert(name).second) st = CopyObject(src, id, dst, row.id, name);
  }
  if (st != NOERROR) return st;
  if (newId != nullptr) *newId = row.id;
  if (noteClass != nullptr) *noteClass = row.noteClass;
  return NOERROR;
}

STATUS ListNoteIds(Conn& conn, WORD classMask, std::vector<NOTEID>* out) {
  Stmt q(conn, "SELECT id FROM notes WHERE (class & ?) != 0 ORDER BY id");
  q.Bind(1, classMask);
  while (q.Step() == SQLITE_ROW) out->push_back((NOTEID)q.Int(0));
  return conn.Fail(q.rc(), "listing notes");
}

}  // namespace xrq
