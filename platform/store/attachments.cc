// Attachments: a file copied into an object of the note, named by an
// item of type TYPE_OBJECT. The bytes move at NSFNoteUpdate, streamed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/guard.h"
#include "platform/store/note.h"
#include "platform/store/objects.h"
#include "platform/store/schema.h"

using namespace xrq;

namespace {

// name and size are meaningful only when ok is set.
struct Found {
  bool ok = false;
  std::string name;
  uint64_t size = 0;
  int pendingFd = -1;  // the source file while the attachment is not stored yet
};

// The attachment fileName of the note (call with the note locked).
Found FindAttachment(Note& note, const std::string& fileName) {
  // f.name and f.size are overwritten by every object item decoded, so they are used only when ok
  // is set.
  Found f;
  for (const Item& it : note.items) {
    if (it.type == TYPE_OBJECT && DecodeObjectRef(*it.value, &f.name, &f.size) && f.name == fileName) {
      f.ok = true;
      break;
    }
  }
  // A pending descriptor is taken only for a name that has an item. When several pending objects
  // match, the last one wins.
  for (const auto& p : note.pending) {
    if (f.ok && p->name() == fileName) f.pendingFd = p->fd();
  }
  return f;
}

// Only '/' separates folders here, so "dir/a.txt" gives "a.txt". A path ending in '/' gives "",
// which NSFNoteAttachFile refuses.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads in kObjectPartSize chunks at explicit offsets from 0, so each extraction copies the whole
// file. The first zero-length read ends the copy.
STATUS CopyFromFd(int in, int out) {
  std::unique_ptr<char[]> buf(new char[kObjectPartSize]);
  for (uint64_t off = 0;;) {
    ssize_t n = ReadFull(in, buf.get(), kObjectPartSize, off);
    if (n < 0) return ERR_IO;
    if (n == 0) return NOERROR;
    if (!WriteAll(out, buf.get(), (size_t)n)) return ERR_IO;
    off += (uint64_t)n;
  }
}

}  // namespace

// The source file is opened now and kept as a pending object. The new item records only the
// attachment's name and the size taken from fstat.
STATUS NSFNoteAttachFile(NOTEHANDLE h, const char* itemName, WORD itemNameLength, const char* path,
                         const char* fileName, WORD /*encoding*/) {
  return Guarded([&]() -> STATUS {
    if (itemName == nullptr || path == nullptr || path[0] == '\0') return ERR_INVALID_ARG;
    // The item name stops at the first NUL or at itemNameLength, whichever comes first.
    std::string item(itemName, strnlen(itemName, itemNameLength));
    std::string name = fileName != nullptr && fileName[0] != '\0' ? fileName : BaseName(path);
    if (item.empty() || name.empty() || name.size() > MAXWORD) return ERR_INVALID_ARG;
    auto note = FindNote(h);
    if (!note) return ERR_INVALID_HANDLE;

    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ERR_NOEXIST : errno == EACCES ? ERR_ACCESS_DENIED : ERR_IO;
    auto pending = std::make_unique<PendingObject>(name, fd);
    struct stat st;
    // Only regular files are accepted.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ERR_IO;

    Item it;
    it.name = item;
    it.type = TYPE_OBJECT;
    it.value = std::make_shared<const std::string>(EncodeObjectRef(name, (uint64_t)st.st_size));

    // The note is locked only after the file work, so open and fstat run without the note's lock.
    std::lock_guard<std::mutex> lock(note->mu);
    bool replaced = false;
    // An object with the same file name is replaced in place, item name included, even if it sat
    // under another item name.
    for (Item& old : note->items) {
      std::string oldName;
      uint64_t oldSize;
      if (old.type == TYPE_OBJECT && DecodeObjectRef(*old.value, &oldName, &oldSize) && oldName == name) {
        old = it;
        replaced = true;
        break;
      }
    }
    if (!replaced) note->items.push_back(it);
    // Earlier pending objects with this name are dropped, so at most one pending object per name
    // remains.
    for (auto p = note->pending.begin(); p != note->pending.end();) {
      p = (*p)->name() == name ? note->pending.erase(p) : p + 1;
    }
    note->pending.push_back(std::move(pending));
    return NOERROR;
  });
}

// Bytes come from one of three places: the pending source file, nowhere when the note has no row
// yet (id 0), or the stored object. The note lock is taken before the database lock, the order
// Database requires.
STATUS NSFNoteExtractFile(NOTEHANDLE h, const char* fileName, const char* outPath) {
  return Guarded([&]() -> STATUS {
    if (fileName == nullptr || outPath == nullptr || outPath[0] == '\0') return ERR_INVALID_ARG;
    auto note = FindNote(h);
    if (!note) return ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> noteLock(note->mu);
    Found f = FindAttachment(*note, fileName);
    if (!f.ok) return ERR_ITEM_NOT_FOUND;

    int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) return errno == EACCES ? ERR_ACCESS_DENIED : ERR_IO;
    STATUS st;
    if (f.pendingFd >= 0) {
      st = CopyFromFd(f.pendingFd, out);
    } else if (note->row.id == 0) {
      st = ERR_ITEM_NOT_FOUND;
    } else {
      Database& db = *note->db;
      std::lock_guard<std::mutex> dbLock(db.mu);
      Txn txn(db.conn(), false);
      st = txn.rc() == SQLITE_OK ? ReadObject(db.conn(), note->row.id, f.name, f.size, out)
                                 : db.conn().Fail(txn.rc(), "reading an attachment");
    }
    // A failed close counts only when nothing failed earlier. On any failure the partly written
    // output file is removed.
    if (close(out) != 0 && st == NOERROR) st = ERR_IO;
    if (st != NOERROR) unlink(outPath);
    return st;
  });
}

// The size comes from the item alone, with no file or database reads. A size above MAXDWORD, such
// as 5 GiB, gives ERR_BUFFER_TOO_SMALL. retSize may be NULL.
STATUS NSFNoteAttachmentSize(NOTEHANDLE h, const char* fileName, DWORD* retSize) {
  return Guarded([&]() -> STATUS {
    if (fileName == nullptr) return ERR_INVALID_ARG;
    auto note = FindNote(h);
    if (!note) return ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(note->mu);
    Found f = FindAttachment(*note, fileName);
    if (!f.ok) return ERR_ITEM_NOT_FOUND;
    if (f.size > MAXDWORD) return ERR_BUFFER_TOO_SMALL;
    if (retSize != nullptr) *retSize = (DWORD)f.size;
    return NOERROR;
  });
}
