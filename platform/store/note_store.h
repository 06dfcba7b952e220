// Notes in the tables: reading, writing and copying whole notes. Every
// function here works inside a transaction the caller holds on conn.
#ifndef XRQ_PLATFORM_STORE_NOTE_STORE_H
#define XRQ_PLATFORM_STORE_NOTE_STORE_H

#include <cstdint>
#include <vector>

#include "notesapi/global.h"
#include "platform/store/items.h"

namespace xrq {

class Conn;

struct NoteRow {
  NOTEID id = 0;  // 0 until the note is first written
  WORD noteClass = 0;
  UNID unid = {};
  int64_t created = 0;  // microseconds since 1970, UTC
  int64_t modified = 0;
};

int64_t NowUsec();
UNID NewUnid();
void RandomBytes(void* buf, size_t size);

// ERR_NOTE_NOT_FOUND when there is no such note.
STATUS LoadNote(Conn& conn, NOTEID id, NoteRow* row, std::vector<Item>* items);
// Inserts a new note row (row->id 0) and sets row->id, or updates the row of
// an existing note (ERR_NOTE_DELETED when it is gone).
STATUS WriteNoteRow(Conn& conn, NoteRow* row);
// Replaces every item of the note.
STATUS WriteItems(Conn& conn, NOTEID id, const std::vector<Item>& items);
// The note, its items and its objects. ERR_NOTE_NOT_FOUND when absent.
STATUS DeleteNote(Conn& conn, NOTEID id);
// A new note in dst with src's class, items and objects; a new unid.
// src and dst may be the same connection.
STATUS CopyNote(Conn& src, NOTEID id, Conn& dst, NOTEID* newId, WORD* noteClass);
// Ids of the notes whose class has a bit of classMask, in id order.
STATUS ListNoteIds(Conn& conn, WORD classMask, std::vector<NOTEID>* out);

}  // namespace xrq

#endif
