// Writing a template definition into a database file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "platform/env.h"
#include "platform/templates/builtin_templates.h"
#include "platform/templates/form_body.h"

namespace xrq {
namespace {

// Local guards: the templates code owns its handles the same way the rest
// of the runtime does.
struct DbGuard {
  DBHANDLE h = NULLHANDLE;
  ~DbGuard() { Close(); }
  // Close resets h, so the destructor never closes the same handle twice; Fill calls it before
  // returning success.
  void Close() {
    if (h != NULLHANDLE) NSFDbClose(h);
    h = NULLHANDLE;
  }
};
struct NoteGuard {
  NOTEHANDLE h = NULLHANDLE;
  ~NoteGuard() {
    if (h != NULLHANDLE) NSFNoteClose(h);
  }
};
struct MemGuard {
  HANDLE h = NULLHANDLE;
  ~MemGuard() {
    if (h != NULLHANDLE) OSMemFree(h);
  }
};

// Design notes carry $Flags: the add-in re-creates design notes of its own
// making (they have none) but never touches one that has it.
STATUS StartDesignNote(DBHANDLE db, WORD noteClass, const std::string& title, NoteGuard* note) {
  STATUS s = NSFNoteCreate(db, &note->h);
  if (s != NOERROR) return s;
  // The returned status is not checked; the class is set before any item is written.
  NSFNoteSetInfo(note->h, _NOTE_CLASS, &noteClass);
  if ((s = NSFItemSetText(note->h, "$TITLE", title.data(), (WORD)title.size())) != NOERROR) return s;
  return NSFItemSetText(note->h, "$Flags", "", 0);
}

STATUS WriteForm(DBHANDLE db, const TemplateForm& form) {
  NoteGuard note;
  STATUS s = StartDesignNote(db, NOTE_CLASS_FORM, form.title, &note);
  if (s != NOERROR) return s;
  for (size_t i = 0; i < form.fields.size(); i++) {
    const std::string& name = form.fields[i].name;
    // The first field creates $FIELDS and later fields append to it, so the list keeps the order
    // of form.fields.
    s = i == 0 ? NSFItemCreateTextList(note.h, "$FIELDS", name.data(), (WORD)name.size())
               : NSFItemAppendTextList(note.h, "$FIELDS", name.data(), (WORD)name.size(), TRUE);
    if (s != NOERROR) return s;
    // Each field also gets an item of its own name with no value and an unknown type.
    s = NSFItemAppend(note.h, ITEM_PLACEHOLDER, name.data(), (WORD)name.size(), TYPE_INVALID_OR_UNKNOWN, nullptr, 0);
    if (s != NOERROR) return s;
  }
  std::string info, body;
  if ((s = FormInfoValue(&info)) != NOERROR || (s = FormBodyValue(form, &body)) != NOERROR) return s;
  // $Info is appended before $Body, and both go in as composite values built by form_body.
  if ((s = NSFItemAppend(note.h, 0, "$Info", 5, TYPE_COMPOSITE, info.data(), (DWORD)info.size())) != NOERROR) return s;
  if ((s = NSFItemAppend(note.h, 0, "$Body", 5, TYPE_COMPOSITE, body.data(), (DWORD)body.size())) != NOERROR) return s;
  return NSFNoteUpdate(note.h, 0);
}

STATUS WriteView(DBHANDLE db, const TemplateView& view) {
  NOTEID id = 0;
  // WriteViewNote stores the view and returns its id; the note is reopened by that id to add
  // $Flags.
  STATUS s = WriteViewNote(db, view.title, view.selection, view.columns, &id);
  if (s != NOERROR) return s;
  NoteGuard note;
  if ((s = NSFNoteOpen(db, id, 0, &note.h)) != NOERROR) return s;
  if ((s = NSFItemSetText(note.h, "$Flags", "", 0)) != NOERROR) return s;
  return NSFNoteUpdate(note.h, 0);
}

STATUS WriteAcl(DBHANDLE db, const TemplateDef& def) {
  // With nothing to change, the ACL is not read or stored at all.
  if (def.defaultAccess == ACL_LEVEL_NOACCESS && def.roles.empty()) return NOERROR;
  MemGuard acl;
  STATUS s = NSFDbReadACL(db, &acl.h);
  if (s != NOERROR) return s;
  for (const std::string& role : def.roles) {
    WORD index;
    if ((s = ACLAddPrivilege(acl.h, role.c_str(), &index)) != NOERROR) return s;
  }
  s = ACLUpdateEntry(acl.h, nullptr, ACL_UPDATE_LEVEL, nullptr, def.defaultAccess, nullptr, 0);
  if (s != NOERROR) return s;
  return NSFDbStoreACL(db, acl.h);
}

STATUS Fill(const std::string& path, const TemplateDef& def) {
  STATUS s = NSFDbCreate(path.c_str());
  if (s != NOERROR) return s;
  DbGuard db;
  if ((s = NSFDbOpen(path.c_str(), &db.h)) != NOERROR) return s;
  char info[NSF_INFO_SIZE];
  if ((s = NSFDbInfoGet(db.h, info)) != NOERROR) return s;
  // The title is edited in the local info buffer, and NSFDbInfoSet writes it back.
  NSFDbInfoModify(info, INFOPARSE_TITLE, def.title.c_str());
  if ((s = NSFDbInfoSet(db.h, info)) != NOERROR) return s;
  for (const TemplateForm& f : def.forms) {
    if ((s = WriteForm(db.h, f)) != NOERROR) return s;
  }
  for (const TemplateView& v : def.views) {
    if ((s = WriteView(db.h, v)) != NOERROR) return s;
  }
  if ((s = WriteAcl(db.h, def)) != NOERROR) return s;
  // Closed before returning, so the database is complete before WriteTemplate links it into place.
  db.Close();
  return NOERROR;
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat does not follow a symbolic link, so even a dangling link under the name counts as
  // existing, and the name is left alone.
  return lstat(path.c_str(), &st) == 0;
}

void RemoveDatabaseFiles(const std::string& full) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((full + suffix).c_str());
}

}  // namespace

STATUS WriteTemplate(const TemplateDef& def, bool* created) {
  if (created != nullptr) *created = false;
  try {
    std::string dir = DataDirectory();
    if (dir.empty()) return ERR_NOT_INITIALIZED;
    std::string full = dir + "/" + def.file;
    // An existing file, whatever it contains, is reported as success with *created false.
    if (Exists(full)) return NOERROR;

    size_t dot = def.file.rfind('.');
    // "xrqlog.ntf" becomes "xrqlog.partial.ntf". A name without a dot makes substr throw, which
    // surfaces as ERR_INTERNAL.
    std::string partial = def.file.substr(0, dot) + ".partial" + def.file.substr(dot);
    std::string partialFull = dir + "/" + partial;
    // Removing the files first means Fill always creates a new database.
    RemoveDatabaseFiles(partialFull);  // left over by an interrupted run
    STATUS s = Fill(partial, def);
    if (s == NOERROR) {
      // link() refuses to replace: a file that appeared meanwhile is kept.
      if (link(partialFull.c_str(), full.c_str()) != 0) s = errno == EEXIST ? NOERROR : ERR_IO;
      else if (created != nullptr) *created = true;
    }
    // Removed on success as well: after link the database is still reachable under its final name,
    // so only the temporary name and its side files go.
    RemoveDatabaseFiles(partialFull);
    return s;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  } catch (...) {
    return ERR_INTERNAL;
  }
}

// Stops at the first failure. Templates written before that stay in place, and their names are
// already in createdFiles.
STATUS WriteBuiltinTemplates(std::vector<std::string>* createdFiles) {
  for (const TemplateDef& def : BuiltinTemplates()) {
    bool created = false;
    STATUS s = WriteTemplate(def, &created);
    if (s != NOERROR) return s;
    if (created && createdFiles != nullptr) createdFiles->push_back(def.file);
  }
  return NOERROR;
}

}  // namespace xrq
