// NAMELookup and the search under it.
#include "platform/directory/name_lookup.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "notesapi/names.h"
#include "notesapi/nif.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/directory/address_books.h"
#include "platform/directory/lookup_result.h"
#include "platform/directory/scoped_handles.h"
#include "platform/handles.h"

namespace xrq {
namespace {

// A name space is the view's title with or without the parentheses of a
// hidden view; try the name as given first.
std::vector<std::string> ViewNames(const std::string& nameSpace) {
  // "($Users)" gives {"($Users)", "$Users"}, while "$Users" gives {"$Users", "($Users)"}.
  std::vector<std::string> out{nameSpace};
  if (nameSpace.size() >= 2 && nameSpace.front() == '(' && nameSpace.back() == ')') {
    out.push_back(nameSpace.substr(1, nameSpace.size() - 2));
  } else {
    out.push_back("(" + nameSpace + ")");
  }
  return out;
}

STATUS FindView(DBHANDLE db, const std::string& nameSpace, NOTEID* id) {
  STATUS s = ERR_NOT_FOUND;
  for (const std::string& title : ViewNames(nameSpace)) {
    s = NIFFindDesignNote(db, title.c_str(), NOTE_CLASS_VIEW, id);
    // Any result other than not-found, whether success or another error, ends the search; when
    // neither title exists the last ERR_NOT_FOUND is returned.
    if (ERR(s) != ERR_NOT_FOUND) return s;
  }
  return s;
}

// Reads up to count note ids from pos on, following the collection's
// "more to do" signal when one buffer cannot hold them all.
STATUS ReadIds(HCOLLECTION coll, COLLECTIONPOSITION pos, DWORD count, std::vector<NOTEID>* out) {
  // The first read starts at the found entry itself. Later reads skip one entry past pos, which
  // NIFReadEntries leaves at the last entry it read.
  WORD skipNav = NAVIGATE_CURRENT;
  DWORD skip = 0;
  while (count > 0) {
    ScopedMemory buf;
    WORD signal = 0;
    DWORD got = 0;
    STATUS s = NIFReadEntries(coll, &pos, skipNav, skip, NAVIGATE_NEXT, count, READ_MASK_NOTEID, buf.out(),
                              nullptr, nullptr, &got, &signal);
    if (s != NOERROR) return s;
    // No buffer or no entries means the range is used up.
    if (buf.get() == NULLHANDLE || got == 0) break;
    const NOTEID* ids = (const NOTEID*)OSLockObject(buf.get());
    if (ids == nullptr) return ERR_INVALID_HANDLE;
    // Limits the count to what the buffer actually holds, so the copy cannot read past it.
    got = std::min<DWORD>(got, OSMemGetSize(buf.get()) / sizeof(NOTEID));
    out->insert(out->end(), ids, ids + got);
    OSUnlockObject(buf.get());
    // min keeps count from wrapping below zero if more ids come back than were asked for.
    count -= std::min(count, got);
    if (!(signal & SIGNAL_MORE_TO_DO)) break;
    skipNav = NAVIGATE_NEXT;
    skip = 1;
  }
  return NOERROR;
}

void AddUnique(std::vector<NOTEID>* ids, NOTEID id) {
  // The linear search keeps ids in the order they were first seen.
  if (std::find(ids->begin(), ids->end(), id) == ids->end()) ids->push_back(id);
}

LookupItem ReadItem(NOTEHANDLE note, const char* name) {
  LookupItem item;
  DWORD valueLength = 0;
  // An item the note lacks stays present = false with no values, which NAMEGetTextItem reports as
  // one empty value.
  if (NSFItemInfo(note, name, (WORD)strlen(name), nullptr, nullptr, nullptr, &valueLength) != NOERROR) return item;
  item.present = true;
  // No text list entry is longer than the whole item, so the buffer is the item's size plus a
  // terminator, capped to fit a WORD: a 40-byte item gets 41 bytes.
  std::string buf(std::min<DWORD>(valueLength, MAXWORD - 1) + 1, '\0');
  WORD n = NSFItemGetTextListEntries(note, name);
  for (WORD i = 0; i < n; i++) {
    WORD len = NSFItemGetTextListEntry(note, name, i, buf.data(), (WORD)buf.size());
    item.values.emplace_back(buf.data(), len);
  }
  if (n == 0) {
    // Not a text: the item getter converts what it can (numbers).
    std::string text(256, '\0');
    WORD len = NSFItemGetText(note, name, text.data(), (WORD)text.size());
    if (len > 0) item.values.emplace_back(text.data(), len);
  }
  return item;
}

}  // namespace

STATUS FindInDirectory(DBHANDLE db, const std::string& viewName, const std::string& name, std::vector<NOTEID>* out) {
  if (name.empty()) return NOERROR;
  NOTEID viewId = 0;
  STATUS s = FindView(db, viewName, &viewId);
  if (s != NOERROR) return s;
  ScopedCollection coll;
  // db serves as both the view database and the data database.
  s = NIFOpenCollection(db, db, viewId, 0, NULLHANDLE, coll.out(), nullptr, nullptr, nullptr, nullptr);
  if (s != NOERROR) return s;
  COLLECTIONPOSITION pos{};
  DWORD matches = 0;
  // matches is how many entries from pos share the key, and ReadIds reads exactly that many.
  s = NIFFindByName(coll.get(), name.c_str(), FIND_CASE_INSENSITIVE, &pos, &matches);
  // A key with no entries is an empty result, unlike a missing view, which FindView reports as
  // ERR_NOT_FOUND so that FindInNameSpace can skip the directory.
  if (ERR(s) == ERR_NOT_FOUND) return NOERROR;
  if (s != NOERROR) return s;
  std::vector<NOTEID> ids;
  s = ReadIds(coll.get(), pos, matches, &ids);
  if (s != NOERROR) return s;
  // A document found under two of its keys (a short name equal to its
  // common name) is still one person.
  for (NOTEID id : ids) AddUnique(out, id);
  return NOERROR;
}

STATUS FindInNameSpace(const std::string& nameSpace, const std::string& name, std::vector<DirectoryMatch>* out) {
  bool anyView = false;
  for (const std::string& path : AddressBooks()) {
    ScopedDb db;
    STATUS s = NSFDbOpen(path.c_str(), db.out());
    // A directory that fails to open ends the whole search with its error, while a missing view
    // only skips that directory.
    if (s != NOERROR) return s;
    std::vector<NOTEID> ids;
    s = FindInDirectory(db.get(), nameSpace, name, &ids);
    if (ERR(s) == ERR_NOT_FOUND) continue;  // this directory has no such name space
    if (s != NOERROR) return s;
    anyView = true;
    // Results keep AddressBooks() order and, within one directory, view order.
    for (NOTEID id : ids) out->push_back({path, id});
  }
  return anyView ? NOERROR : ERR_NOT_FOUND;
}

}  // namespace xrq

using namespace xrq;

namespace {

STATUS ReadMatches(const std::vector<DirectoryMatch>& found, WORD numItems, const char* const* items,
                   std::vector<LookupMatch>* out) {
  ScopedDb db;
  std::string open;
  for (const DirectoryMatch& m : found) {
    // A database is reopened only when the directory changes between consecutive matches; out()
    // closes the previous handle first.
    if (m.directory != open || db.get() == NULLHANDLE) {
      STATUS s = NSFDbOpen(m.directory.c_str(), db.out());
      if (s != NOERROR) return s;
      open = m.directory;
    }
    ScopedNote note;
    STATUS s = NSFNoteOpen(db.get(), m.noteId, 0, note.out());
    if (s != NOERROR) return s;
    LookupMatch match;
    // One LookupItem per requested name, in the caller's order, so itemIndex in NAMEGetTextItem
    // indexes items[].
    for (WORD i = 0; i < numItems; i++) match.items.push_back(ReadItem(note.get(), items[i]));
    out->push_back(std::move(match));
  }
  return NOERROR;
}

}  // namespace

STATUS NAMELookup(const char* serverName, WORD /*flags*/, WORD numNameSpaces, const char* const* nameSpaces,
                  WORD numNames, const char* const* names, WORD numItems, const char* const* items,
                  HANDLE* retBuffer) {
  if (retBuffer == nullptr) return ERR_INVALID_ARG;
  *retBuffer = NULLHANDLE;
  if ((numNameSpaces > 0 && nameSpaces == nullptr) || (numNames > 0 && names == nullptr) ||
      (numItems > 0 && items == nullptr)) {
    return ERR_INVALID_ARG;
  }
  try {
    // Only the local server is answered; any other server is reported as not found.
    if (!IsLocalServer(serverName)) return ERR_NOT_FOUND;
    std::vector<LookupRecord> records;
    // Records are grouped by name space: with 2 name spaces and 3 names the block holds 6 records,
    // the first 3 for nameSpaces[0].
    for (WORD ns = 0; ns < numNameSpaces; ns++) {
      for (WORD n = 0; n < numNames; n++) {
        // A null entry ends the call with no buffer, even after earlier records were built.
        if (nameSpaces[ns] == nullptr || names[n] == nullptr) return ERR_INVALID_ARG;
        LookupRecord rec;
        rec.name = names[n];
        std::vector<DirectoryMatch> found;
        // A name space that no directory has fails the whole lookup with ERR_NOT_FOUND.
        STATUS s = FindInNameSpace(nameSpaces[ns], rec.name, &found);
        if (s != NOERROR) return s;
        // The match count must fit the record's WORD field.
        if (found.size() > MAXWORD) return ERR_TOO_MANY;
        s = ReadMatches(found, numItems, items, &rec.matches);
        if (s != NOERROR) return s;
        records.push_back(std::move(rec));
      }
    }
    std::string block = EncodeLookupResult(records);
    *retBuffer = HandleNewMemory(block.data(), block.size());
    return NOERROR;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  } catch (...) {
    return ERR_INTERNAL;
  }
}
