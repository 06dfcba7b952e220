// Notes: create, open, update, close, delete, and their header values.
#include "platform/store/note.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/guard.h"
#include "platform/store/objects.h"
#include "platform/store/sql.h"

namespace xrq {

std::shared_ptr<Note> FindNote(NOTEHANDLE h) { return HandleFind<Note>(h); }

// Does a linear, case-insensitive scan, so the lowest index wins among items that share a name.
int Note::Find(const std::string& name) const {
  for (size_t i = 0; i < items.size(); i++) {
    if (SameItemName(items[i].name, name)) return (int)i;
  }
  return -1;
}

void Note::Replace(Item item) {
  int first = Find(item.name);
  if (first < 0) {
    items.push_back(std::move(item));
    return;
  }
  // The name is saved before item is moved, since the moved-from item is no longer usable for
  // comparing. For example, [A, B, a] replaced by A' becomes [A', B].
  std::string name = item.name;
  items[first] = std::move(item);
  auto end = std::remove_if(items.begin() + first + 1, items.end(),
                            [&](const Item& it) { return SameItemName(it.name, name); });
  items.erase(end, items.end());
}

void Note::Remove(const std::string& name) {
  auto end = std::remove_if(items.begin(), items.end(), [&](const Item& it) { return SameItemName(it.name, name); });
  items.erase(end, items.end());
}

namespace {

// Streams the pending attachments, fixes their recorded sizes, drops the
// objects no item names any more, and writes the row and the items.
STATUS WriteWholeNote(Conn& conn, Note& note, NoteRow* row, std::vector<Item>* items) {
  // The row is written first so that a new note has its id before objects and items are stored
  // under it. A failure here skips the object loop but is still returned at the end.
  STATUS st = WriteNoteRow(conn, row);
  std::set<std::string> named;
  for (Item& it : *items) {
    std::string name;
    uint64_t size;
    // The set holds only names that still have an object item, so objects whose items are gone are
    // neither streamed nor kept.
    if (it.type == TYPE_OBJECT && DecodeObjectRef(*it.value, &name, &size)) named.insert(name);
  }
  for (const auto& p : note.pending) {
    if (st != NOERROR) break;
    if (named.count(p->name()) == 0) continue;  // its item was deleted again
    uint64_t size = 0;
    // The size actually streamed is then written back into every object item of that name whose
    // recorded size differs.
    st = WriteObject(conn, row->id, p->name(), p->fd(), &size);
    for (Item& it : *items) {
      std::string name;
      uint64_t old;
      if (it.type == TYPE_OBJECT && DecodeObjectRef(*it.value, &name, &old) && name == p->name() && old != size)
        it.value = std::make_shared<const std::string>(EncodeObjectRef(name, size));
    }
  }
  // Runs only if every earlier step succeeded, deleting stored objects no longer named by any
  // item.
  if (st == NOERROR) st = DeleteObjectsExcept(conn, row->id, named);
  if (st == NOERROR) st = WriteItems(conn, row->id, *items);
  return st;
}

}  // namespace

}  // namespace xrq

using namespace xrq;

STATUS NSFNoteCreate(DBHANDLE dbh, NOTEHANDLE* retNote) {
  return Guarded([&]() -> STATUS {
    if (retNote == nullptr) return ERR_INVALID_ARG;
    *retNote = NULLHANDLE;
    auto db = FindDatabase(dbh);
    if (!db) return ERR_INVALID_HANDLE;
    // Nothing is written to the database here; the note exists only in memory until NSFNoteUpdate
    // inserts it.
    auto note = std::make_shared<Note>(db, dbh);
    note->row.noteClass = NOTE_CLASS_DOCUMENT;
    note->row.unid = NewUnid();
    note->row.created = note->row.modified = NowUsec();
    *retNote = HandleAdd(note);
    return NOERROR;
  });
}

STATUS NSFNoteOpen(DBHANDLE dbh, NOTEID noteId, WORD /*flags*/, NOTEHANDLE* retNote) {
  return Guarded([&]() -> STATUS {
    if (retNote == nullptr) return ERR_INVALID_ARG;
    *retNote = NULLHANDLE;
    auto db = FindDatabase(dbh);
    if (!db) return ERR_INVALID_HANDLE;
    // Id 0 never names a stored note.
    if (noteId == 0) return ERR_NOTE_NOT_FOUND;
    auto note = std::make_shared<Note>(db, dbh);
    {
      std::lock_guard<std::mutex> lock(db->mu);
      // One read transaction: the row and the items of the same moment.
      Txn txn(db->conn(), false);
      if (txn.rc() != SQLITE_OK) return db->conn().Fail(txn.rc(), "opening a note");
      // The note is registered as a handle only after it loaded fully, so a failure returns no
      // handle.
      STATUS st = LoadNote(db->conn(), noteId, &note->row, &note->items);
      if (st != NOERROR) return st;
    }
    *retNote = HandleAdd(note);
    return NOERROR;
  });
}

STATUS NSFNoteUpdate(NOTEHANDLE h, WORD /*flags*/) {
  return Guarded([&]() -> STATUS {
    auto note = FindNote(h);
    if (!note) return ERR_INVALID_HANDLE;
    // The note lock is taken before the database lock, the order note.h requires.
    std::lock_guard<std::mutex> noteLock(note->mu);
    // Work on copies so that a failed update leaves the note as it was.
    NoteRow row = note->row;
    row.modified = NowUsec();
    std::vector<Item> items = note->items;
    Database& db = *note->db;
    std::lock_guard<std::mutex> dbLock(db.mu);
    Txn txn(db.conn(), true);
    if (txn.rc() != SQLITE_OK) return db.conn().Fail(txn.rc(), "starting an update");
    // Any failure returns before the copies replace the note's state, so the in-memory note and
    // its pending files stay as they were for another try.
    STATUS st = WriteWholeNote(db.conn(), *note, &row, &items);
    if (st != NOERROR) return st;
    int rc = txn.Commit();
    if (rc != SQLITE_OK) return db.conn().Fail(rc, "committing an update");
    note->row = row;
    note->items = std::move(items);
    // Pending files are dropped only after a successful commit, once their contents are stored.
    note->pending.clear();
    return NOERROR;
  });
}

STATUS NSFNoteClose(NOTEHANDLE h) {
  // Removing the handle is all that closing does. Unsaved changes are discarded, and other holders
  // of the note keep it alive.
  return Guarded([&]() -> STATUS { return HandleTake<Note>(h) ? NOERROR : ERR_INVALID_HANDLE; });
}

STATUS NSFNoteDelete(DBHANDLE dbh, NOTEID noteId, WORD /*flags*/) {
  return Guarded([&]() -> STATUS {
    auto db = FindDatabase(dbh);
    if (!db) return ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(db->mu);
    Txn txn(db->conn(), true);
    if (txn.rc() != SQLITE_OK) return db->conn().Fail(txn.rc(), "starting a delete");
    // Notes that are already open stay in memory. A later update of such a note fails with
    // ERR_NOTE_DELETED, because the row is gone.
    STATUS st = DeleteNote(db->conn(), noteId);
    if (st != NOERROR) return st;
    int rc = txn.Commit();
    return rc == SQLITE_OK ? NOERROR : db->conn().Fail(rc, "committing a delete");
  });
}

// Only the class can be set, and other selectors are ignored. The returned status is dropped, so a
// bad handle fails silently.
void NSFNoteSetInfo(NOTEHANDLE h, WORD what, const void* value) {
  Guarded([&]() -> STATUS {
    auto note = FindNote(h);
    if (!note || value == nullptr) return ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(note->mu);
    if (what == _NOTE_CLASS) memcpy(&note->row.noteClass, value, sizeof(WORD));
    return NOERROR;
  });
}

void NSFNoteGetInfo(NOTEHANDLE h, WORD what, void* value) {
  Guarded([&]() -> STATUS {
    auto note = FindNote(h);
    if (!note || value == nullptr) return ERR_INVALID_ARG;
    std::lock_guard<std::mutex> lock(note->mu);
    TIMEDATE td;
    // An unknown selector leaves value untouched. Times are returned as TIMEDATE values built from
    // the stored microseconds.
    switch (what) {
      case _NOTE_DB:
        memcpy(value, &note->dbHandle, sizeof(DBHANDLE));
        break;
      case _NOTE_ID:
        memcpy(value, &note->row.id, sizeof(NOTEID));
        break;
      case _NOTE_UNID:
        memcpy(value, &note->row.unid, sizeof(UNID));
        break;
      case _NOTE_CREATED:
        td.usec = note->row.created;
        memcpy(value, &td, sizeof td);
        break;
      case _NOTE_MODIFIED:
        td.usec = note->row.modified;
        memcpy(value, &td, sizeof td);
        break;
      case _NOTE_CLASS:
        memcpy(value, &note->row.noteClass, sizeof(WORD));
        break;
      default:
        break;
    }
    return NOERROR;
  });
}
