/*
 * Writes Person and Group documents and reads them back through the NSF note and item calls.
 * Persons are found across directories with FindInNameSpace, which returns the directory and note
 * ID of each hit. Groups are found only in the primary directory, the first NAMES entry, with
 * FindInDirectory, and passwords are checked through NAMELookup. New persons and groups go into
 * the primary directory, while a password change updates the note where the person was found.
 * Names are stored as text-list items built by SetNameList and read back by ReadList.
 */
#include "platform/directory/directory_admin.h"

#include <cstring>

#include "notesapi/names.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/coding.h"
#include "platform/directory/address_books.h"
#include "platform/directory/directory_design.h"
#include "platform/directory/dn.h"
#include "platform/directory/name_lookup.h"
#include "platform/directory/scoped_handles.h"
#include "util/fwtext.h"

namespace xrq {
namespace {

// The order fixes the item indexes in NAMELookup results: index 1 is HTTPPassword, which
// CheckPersonPassword reads.
const char* const kUserItems[] = {"FullName", "HTTPPassword"};

// front() always has an entry, since AddressBooks falls back to names.nsf.
std::string PrimaryDirectory() { return AddressBooks().front(); }

// Writes a text list in one item, flagged as summary names so views and
// access checks treat the values as names.
STATUS SetNameList(NOTEHANDLE note, const char* item, const std::vector<std::string>& values) {
  // The value is a 16-bit count, then a 16-bit length per entry, then the entries back to back:
  // {"a", "bc"} gives 02 00 01 00 02 00 61 62 63.
  std::string value;
  PutFixed16(&value, (uint16_t)values.size());
  for (const std::string& v : values) PutFixed16(&value, (uint16_t)v.size());
  for (const std::string& v : values) value += v;
  // The old item is deleted first so the append replaces it instead of adding a second item of
  // that name; a missing item is not an error.
  STATUS s = NSFItemDelete(note, item, (WORD)strlen(item));
  if (s != NOERROR && ERR(s) != ERR_ITEM_NOT_FOUND) return s;
  return NSFItemAppend(note, ITEM_SUMMARY | ITEM_NAMES, item, (WORD)strlen(item), TYPE_TEXT_LIST, value.data(),
                       (DWORD)value.size());
}

std::vector<std::string> ReadList(NOTEHANDLE note, const char* item) {
  std::vector<std::string> out;
  // Entries read with length 0 are dropped, so the list may be shorter than the entry count.
  WORD n = NSFItemGetTextListEntries(note, item);
  char buf[MAXUSERNAME * 4];
  for (WORD i = 0; i < n; i++) {
    WORD len = NSFItemGetTextListEntry(note, item, i, buf, sizeof buf);
    if (len > 0) out.emplace_back(buf, len);
  }
  return out;
}

bool ContainsIgnoringCase(const std::vector<std::string>& list, const std::string& v) {
  for (const std::string& s : list) {
    if (fw_casecmp(s.c_str(), v.c_str()) == 0) return true;
  }
  return false;
}

// Rejects an empty password and one too long for a WORD length; the digest text is copied up to
// its terminator.
STATUS DigestText(const std::string& password, std::string* text) {
  if (password.empty() || password.size() >= MAXWORD) return ERR_INVALID_ARG;
  char buf[PASSWORD_DIGEST_TEXT_SIZE];
  STATUS s = SECHashPasswordText(password.data(), (WORD)password.size(), buf, sizeof buf);
  if (s != NOERROR) return s;
  *text = buf;
  return NOERROR;
}

STATUS SetPassword(NOTEHANDLE note, const std::string& password) {
  std::string text;
  STATUS s = DigestText(password, &text);
  if (s != NOERROR) return s;
  // Not a summary item: no view needs it.
  return NSFItemSetTextSummary(note, "HTTPPassword", text.data(), (WORD)text.size(), FALSE);
}

// The one person name finds, in any directory.
STATUS FindOnePerson(const std::string& name, DirectoryMatch* out) {
  std::vector<DirectoryMatch> found;
  // The match may come from any directory; each hit carries its directory and note ID.
  STATUS s = FindInNameSpace(kUsersView, name, &found);
  if (s != NOERROR) return s;
  if (found.empty()) return ERR_NOT_FOUND;
  if (found.size() > 1) return ERR_TOO_MANY;
  *out = found.front();
  return NOERROR;
}

STATUS FindGroup(DBHANDLE db, const std::string& name, NOTEID* id) {
  std::vector<NOTEID> ids;
  // Searches only the given database, unlike FindOnePerson.
  STATUS s = FindInDirectory(db, kGroupsView, name, &ids);
  if (s != NOERROR) return s;
  if (ids.empty()) return ERR_NOT_FOUND;
  if (ids.size() > 1) return ERR_TOO_MANY;
  *id = ids.front();
  return NOERROR;
}

}  // namespace

STATUS AddPerson(const NewPerson& person, const std::string& password, NOTEID* retId) {
  if (person.fullName.empty() || person.fullName.size() >= MAXUSERNAME) return ERR_INVALID_ARG;
  std::string canonical = CanonicalName(person.fullName);
  std::string abbreviated = AbbreviatedName(canonical);
  std::vector<DirectoryMatch> same;
  // Every hit for the canonical name is opened, and only one whose first FullName equals it,
  // ignoring case, counts as the same person; other hits do not block the add.
  STATUS s = FindInNameSpace(kUsersView, canonical, &same);
  if (s != NOERROR) return s;
  for (const DirectoryMatch& m : same) {
    ScopedDb db;
    ScopedNote note;
    if ((s = NSFDbOpen(m.directory.c_str(), db.out())) != NOERROR) return s;
    if ((s = NSFNoteOpen(db.get(), m.noteId, 0, note.out())) != NOERROR) return s;
    std::vector<std::string> names = ReadList(note.get(), "FullName");
    if (!names.empty() && fw_casecmp(names[0].c_str(), canonical.c_str()) == 0) return ERR_EXISTS;
  }
  std::string digest;
  // The password is digested before the note is created, so an empty password fails with nothing
  // written.
  if ((s = DigestText(password, &digest)) != NOERROR) return s;

  ScopedDb db;
  ScopedNote note;
  if ((s = NSFDbOpen(PrimaryDirectory().c_str(), db.out())) != NOERROR) return s;
  if ((s = NSFNoteCreate(db.get(), note.out())) != NOERROR) return s;
  std::vector<std::string> fullName{canonical};
  // FullName holds the canonical form first and adds the abbreviated form second only when the two
  // differ.
  if (abbreviated != canonical) fullName.push_back(abbreviated);
  if ((s = NSFItemSetText(note.get(), "Form", kPersonForm, MAXWORD)) != NOERROR) return s;
  if ((s = SetNameList(note.get(), "FullName", fullName)) != NOERROR) return s;
  if (!person.shortName.empty() && (s = SetNameList(note.get(), "ShortName", {person.shortName})) != NOERROR) return s;
  if (!person.internetAddress.empty() &&
      (s = SetNameList(note.get(), "InternetAddress", {person.internetAddress})) != NOERROR) {
    return s;
  }
  if ((s = NSFItemSetTextSummary(note.get(), "HTTPPassword", digest.data(), (WORD)digest.size(), FALSE)) !=
      NOERROR) {
    return s;
  }
  // The note is written to the directory by NSFNoteUpdate, and its note ID is read only after
  // that.
  if ((s = NSFNoteUpdate(note.get(), 0)) != NOERROR) return s;
  if (retId != nullptr) NSFNoteGetInfo(note.get(), _NOTE_ID, retId);
  return NOERROR;
}

STATUS SetPersonPassword(const std::string& name, const std::string& password) {
  DirectoryMatch m;
  // The note is changed in whichever directory the person was found in, which need not be the
  // primary one.
  STATUS s = FindOnePerson(name, &m);
  if (s != NOERROR) return s;
  ScopedDb db;
  ScopedNote note;
  if ((s = NSFDbOpen(m.directory.c_str(), db.out())) != NOERROR) return s;
  if ((s = NSFNoteOpen(db.get(), m.noteId, 0, note.out())) != NOERROR) return s;
  if ((s = SetPassword(note.get(), password)) != NOERROR) return s;
  return NSFNoteUpdate(note.get(), 0);
}

STATUS CheckPersonPassword(const std::string& name, const std::string& password, bool* matches) {
  *matches = false;
  const char* nameSpaces[] = {"$Users"};
  const char* names[] = {name.c_str()};
  ScopedMemory result;
  // Asks for one name space, one name and the two items of kUserItems; the result comes back as a
  // memory handle held by result.
  STATUS s = NAMELookup(nullptr, 0, 1, nameSpaces, 1, names, 2, kUserItems, result.out());
  if (s != NOERROR) return s;
  void* lookup = OSLockObject(result.get());
  WORD count = 0;
  void* rec = NAMELocateNextName(lookup, nullptr, &count);
  if (rec == nullptr || count == 0) return ERR_NOT_FOUND;
  if (count > 1) return ERR_TOO_MANY;
  void* match = NAMELocateNextMatch(lookup, rec, nullptr);
  char stored[64];
  if ((s = NAMEGetTextItem(match, 1, 0, stored, sizeof stored)) != NOERROR) return s;
  OSUnlockObject(result.get());
  // With no stored digest, or a password too long for a WORD, the answer is no match with NOERROR.
  if (stored[0] == '\0' || password.size() >= MAXWORD) return NOERROR;
  char typed[PASSWORD_DIGEST_TEXT_SIZE];
  if ((s = SECHashPasswordText(password.data(), (WORD)password.size(), typed, sizeof typed)) != NOERROR) return s;
  // Exact and case-sensitive: a digest stored in any other form never
  // matches.
  *matches = strcmp(typed, stored) == 0;
  return NOERROR;
}

STATUS ListPersons(std::vector<PersonInfo>* out) {
  for (const std::string& path : AddressBooks()) {
    ScopedDb db;
    STATUS s = NSFDbOpen(path.c_str(), db.out());
    if (s != NOERROR) return s;
    ScopedMemory ids;
    DWORD count = 0;
    if ((s = NSFDbGetNoteIDs(db.get(), NOTE_CLASS_DOCUMENT, ids.out(), &count)) != NOERROR) return s;
    if (count == 0) continue;
    std::vector<NOTEID> list;
    // The IDs are copied out so the table can be unlocked before any note is opened.
    const NOTEID* p = (const NOTEID*)OSLockObject(ids.get());
    if (p == nullptr) return ERR_INVALID_HANDLE;
    list.assign(p, p + count);
    OSUnlockObject(ids.get());
    for (NOTEID id : list) {
      ScopedNote note;
      if ((s = NSFNoteOpen(db.get(), id, 0, note.out())) != NOERROR) return s;
      char form[32];
      // Form is read into 32 bytes and compared with kPersonForm ignoring case; notes of any other
      // form are skipped.
      NSFItemGetText(note.get(), "Form", form, sizeof form);
      if (fw_casecmp(form, kPersonForm) != 0) continue;
      PersonInfo info;
      info.directory = path;
      info.noteId = id;
      info.fullName = ReadList(note.get(), "FullName");
      info.shortName = ReadList(note.get(), "ShortName");
      info.internetAddress = ReadList(note.get(), "InternetAddress");
      char pw[64];
      // Only whether HTTPPassword holds any text is reported, never the digest.
      info.hasPassword = NSFItemGetText(note.get(), "HTTPPassword", pw, sizeof pw) > 0;
      out->push_back(std::move(info));
    }
  }
  return NOERROR;
}

STATUS AddGroup(const std::string& name, const std::vector<std::string>& members, bool* created) {
  if (created != nullptr) *created = false;
  if (name.empty() || name.size() >= MAXUSERNAME) return ERR_INVALID_ARG;
  ScopedDb db;
  STATUS s = NSFDbOpen(PrimaryDirectory().c_str(), db.out());
  if (s != NOERROR) return s;
  NOTEID id = 0;
  // The search result decides the path: found opens the group and reads its members, not found
  // creates a new Group note, and any other status, such as ERR_TOO_MANY for a name listed twice,
  // is returned.
  s = FindGroup(db.get(), name, &id);
  ScopedNote note;
  std::vector<std::string> list;
  if (s == NOERROR) {
    if ((s = NSFNoteOpen(db.get(), id, 0, note.out())) != NOERROR) return s;
    list = ReadList(note.get(), "Members");
  } else if (ERR(s) == ERR_NOT_FOUND) {
    if ((s = NSFNoteCreate(db.get(), note.out())) != NOERROR) return s;
    if ((s = NSFItemSetText(note.get(), "Form", kGroupForm, MAXWORD)) != NOERROR) return s;
    if ((s = NSFItemSetTextSummary(note.get(), "ListName", name.data(), (WORD)name.size(), TRUE)) != NOERROR) {
      return s;
    }
    if (created != nullptr) *created = true;
  } else {
    return s;
  }
  // New members are canonicalised and added only when the list, existing or just extended, lacks
  // them ignoring case; an empty or overlong member returns before the note is updated.
  for (const std::string& m : members) {
    if (m.empty() || m.size() >= MAXUSERNAME) return ERR_INVALID_ARG;
    std::string canonical = CanonicalName(m);
    if (!ContainsIgnoringCase(list, canonical)) list.push_back(canonical);
  }
  if ((s = SetNameList(note.get(), "Members", list)) != NOERROR) return s;
  return NSFNoteUpdate(note.get(), 0);
}

STATUS GroupMembers(const std::string& name, std::vector<std::string>* members) {
  ScopedDb db;
  // Only the primary directory is searched, unlike person lookups.
  STATUS s = NSFDbOpen(PrimaryDirectory().c_str(), db.out());
  if (s != NOERROR) return s;
  NOTEID id = 0;
  if ((s = FindGroup(db.get(), name, &id)) != NOERROR) return s;
  ScopedNote note;
  if ((s = NSFNoteOpen(db.get(), id, 0, note.out())) != NOERROR) return s;
  *members = ReadList(note.get(), "Members");
  return NOERROR;
}

}  // namespace xrq
