// Finding design notes by title, listing notes, copying a note between
// databases.
#include <cstring>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/store/database.h"
#include "platform/guard.h"
#include "platform/store/note_store.h"
#include "platform/store/sql.h"
#include "util/fwtext.h"

using namespace xrq;

namespace {

// Whether one of the '|'-separated aliases of title equals name, ignoring case.
bool TitleAnswersTo(const std::string& title, const std::string& name) {
  // Splits title at each '|' and compares every piece, including the last piece after the final
  // '|', with name by length and then case-insensitively. For example, title "Main|Home" and name
  // "home" fail on "Main" with i=0 and j=4, then match "Home" with i=5 and j=npos. A trailing or
  // doubled '|' yields an empty alias, which matches only an empty name.
  size_t i = 0;
  for (;;) {
    size_t j = title.find('|', i);
    std::string alias = title.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (alias.size() == name.size() && fw_casecmp(alias.c_str(), name.c_str()) == 0) return true;
    if (j == std::string::npos) return false;
    i = j + 1;
  }
}

}  // namespace

// Searches notes whose class shares a bit with noteClass, in ascending id order, and returns the
// first note whose first $TITLE item holds a matching alias in any of its values. *retNoteId stays
// 0 unless a match is found.
STATUS NIFFindDesignNote(DBHANDLE h, const char* name, WORD noteClass, NOTEID* retNoteId) {
  return Guarded([&]() -> STATUS {
    if (name == nullptr || retNoteId == nullptr) return ERR_INVALID_ARG;
    *retNoteId = 0;
    auto db = FindDatabase(h);
    if (!db) return ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(db->mu);
    Conn& conn = db->conn();
    // The first $TITLE item of each note of the class, in note order.
    Stmt q(conn,
           "SELECT n.id, i.type, i.value FROM notes n JOIN items i ON i.note = n.id"
           " WHERE (n.class & ?) != 0 AND i.name = '$TITLE' COLLATE NOCASE"
           " AND i.seq = (SELECT min(seq) FROM items WHERE note = n.id AND name = '$TITLE' COLLATE NOCASE)"
           " ORDER BY n.id");
    // The SQL filters by bit overlap rather than equality, so a mask that combines several classes
    // searches all of them.
    q.Bind(1, noteClass);
    while (q.Step() == SQLITE_ROW) {
      Item it;
      it.type = (WORD)q.Int(1);
      it.value = std::make_shared<const std::string>(q.Blob(2));
      std::vector<std::string> titles;
      // A first $TITLE that is neither text nor a well-formed text list makes the note unfindable;
      // later $TITLE items of the same note are never looked at.
      if (!TextValues(it, &titles)) continue;
      for (const std::string& t : titles) {
        if (TitleAnswersTo(t, name)) {
          *retNoteId = (NOTEID)q.Int(0);
          return NOERROR;
        }
      }
    }
    // Stopping for any reason other than the end of the rows reports a database failure, not a
    // mere absence.
    return q.rc() == SQLITE_OK ? ERR_NOT_FOUND : conn.Fail(q.rc(), "finding a design note");
  });
}

// retCount is optional, but retIds is not. On every path that gets past the argument check, both
// outputs are first reset, so an empty or failed listing leaves a null handle and a count of 0.
STATUS NSFDbGetNoteIDs(DBHANDLE h, WORD classMask, HANDLE* retIds, DWORD* retCount) {
  return Guarded([&]() -> STATUS {
    if (retIds == nullptr) return ERR_INVALID_ARG;
    *retIds = NULLHANDLE;
    if (retCount != nullptr) *retCount = 0;
    auto db = FindDatabase(h);
    if (!db) return ERR_INVALID_HANDLE;
    std::vector<NOTEID> ids;
    {
      // The database lock covers only the query; copying the ids into handle memory happens after
      // it is released.
      std::lock_guard<std::mutex> lock(db->mu);
      STATUS st = ListNoteIds(db->conn(), classMask, &ids);
      if (st != NOERROR) return st;
    }
    // No handle is allocated for an empty result, which still reports success.
    if (ids.empty()) return NOERROR;
    *retIds = HandleNewMemory(ids.data(), ids.size() * sizeof(NOTEID));
    if (retCount != nullptr) *retCount = (DWORD)ids.size();
    return NOERROR;
  });
}

// The id and replica arguments are ignored; only the two handles select the databases. The copy
// gets a new id in dst, which is returned with its class.
STATUS NSFDbCopyNote(DBHANDLE srcH, void* /*srcDbId*/, void* /*srcReplicaId*/, NOTEID srcNoteId, DBHANDLE dstH,
                     void* /*dstDbId*/, void* /*dstReplicaId*/, NOTEID* retNoteId, WORD* retNoteClass) {
  return Guarded([&]() -> STATUS {
    auto src = FindDatabase(srcH);
    auto dst = FindDatabase(dstH);
    if (!src || !dst) return ERR_INVALID_HANDLE;
    // Both locks at once (std::lock avoids the deadlock of two opposite
    // copies); one when both handles are the same.
    std::unique_lock<std::mutex> srcLock(src->mu, std::defer_lock);
    std::unique_lock<std::mutex> dstLock(dst->mu, std::defer_lock);
    // Locking the same mutex twice would deadlock, so a copy within one database takes it once.
    if (src == dst) {
      srcLock.lock();
    } else {
      std::lock(srcLock, dstLock);
    }
    // The write transaction on dst is opened first. When src and dst are the same database, the
    // read happens inside this same transaction.
    Txn write(dst->conn(), true);
    if (write.rc() != SQLITE_OK) return dst->conn().Fail(write.rc(), "starting a copy");
    STATUS st;
    if (src == dst) {
      st = CopyNote(src->conn(), srcNoteId, dst->conn(), retNoteId, retNoteClass);
    } else {
      // A separate read transaction on src makes the row, items and objects come from one
      // consistent moment while dst is written.
      Txn read(src->conn(), false);
      if (read.rc() != SQLITE_OK) return src->conn().Fail(read.rc(), "starting a copy");
      st = CopyNote(src->conn(), srcNoteId, dst->conn(), retNoteId, retNoteClass);
    }
    // Commit is reached only when the whole copy succeeded. An earlier return leaves the write
    // uncommitted.
    if (st != NOERROR) return st;
    int rc = write.Commit();
    return rc == SQLITE_OK ? NOERROR : dst->conn().Fail(rc, "committing a copy");
  });
}
