// An open note: its row and items in memory until NSFNoteUpdate writes
// them, plus the files attached since the last update.
#ifndef XRQ_PLATFORM_STORE_NOTE_H
#define XRQ_PLATFORM_STORE_NOTE_H

#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "notesapi/global.h"
#include "platform/handles.h"
#include "platform/store/database.h"
#include "platform/store/items.h"
#include "platform/store/note_store.h"

namespace xrq {

// An attached file waiting for the next update. The file stays open so a
// source removed or renamed meanwhile is still the one stored.
class PendingObject {
 public:
  PendingObject(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
  ~PendingObject() {
    if (fd_ >= 0) close(fd_);
  }
  PendingObject(const PendingObject&) = delete;
  PendingObject& operator=(const PendingObject&) = delete;
  const std::string& name() const { return name_; }
  int fd() const { return fd_; }

 private:
  std::string name_;
  int fd_;
};

class Note : public HandleObject {
 public:
  Note(std::shared_ptr<Database> db, DBHANDLE dbHandle) : db(std::move(db)), dbHandle(dbHandle) {}

  std::mutex mu;  // taken before db->mu when both are needed
  const std::shared_ptr<Database> db;
  const DBHANDLE dbHandle;
  NoteRow row;
  std::vector<Item> items;
  std::vector<std::unique_ptr<PendingObject>> pending;

  // Index of the first item named name, or -1.
  int Find(const std::string& name) const;
  // Puts item in place of the first of its name and drops the others of
  // that name; appends when there is none.
  void Replace(Item item);
  void Remove(const std::string& name);
};

std::shared_ptr<Note> FindNote(NOTEHANDLE h);

}  // namespace xrq

#endif
