// The FTP access list of the server document: persons and groups of the
// primary directory allowed to upload. Read afresh at every login.
#include <string.h>

#include "config/config.h"
#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "notesapi/names.h"
#include "notesapi/nif.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "util/fwtext.h"

// Its strlen is passed to NSFItemInfo as the name length.
#define ACCESS_LIST_ITEM "XRQFTPAccessList"
// Size of the buffer each list entry and group member is read into.
#define NAME_ENTRY_SIZE 254

namespace {

// The decision on the list of an open server document.
int decide(NOTEHANDLE note, const char* identity) {
  logabove(4, 0, "XRQ Init: Getting the XRQFTPAccessList");
  // A return of 1 means admitted, so a server document without the item lets every identity in.
  if (NSFItemInfo(note, ACCESS_LIST_ITEM, (WORD)strlen(ACCESS_LIST_ITEM), nullptr, nullptr, nullptr, nullptr) !=
      NOERROR) {
    AddInLogMessageText("XRQ: \"XRQFTPAccessList\" not found on server document", 0);
    return 1;
  }
  WORD count = NSFItemGetTextListEntries(note, ACCESS_LIST_ITEM);
  // A list with no entries also admits everyone.
  if (count == 0) {
    AddInLogMessageText("XRQ: No FTP ACL in server config doc...", 0);
    return 1;
  }
  // Entries are tried in order, and the first one that matches admits. An entry matches either as
  // a name, compared without regard to case, or as a group that lists the identity. With the list
  // {"", "Admins"}, the empty entry is skipped and Admins is checked. With the list {""}, everyone
  // is admitted.
  for (WORD i = 0; i < count; i++) {
    char entry[NAME_ENTRY_SIZE];
    NSFItemGetTextListEntry(note, ACCESS_LIST_ITEM, i, entry, sizeof(entry));
    if (entry[0] == '\0') {
      // An empty entry opens the server only when it is the whole list.
      if (count == 1) {
        AddInLogMessageText("XRQ: No FTP ACL in server config doc...", 0);
        return 1;
      }
      continue;
    }
    if (fw_casecmp(entry, identity) == 0) return 1;
    // Each such check opens the directory and looks the group up afresh, so a login costs one
    // directory search per entry that does not match by name.
    if (isgroupmember(identity, entry) == 1) return 1;
  }
  return 0;
}

// The first directory of the local server, opened. 0 on success.
int openprimarydirectory(DBHANDLE* nab) {
  WORD count = 0;
  WORD length = 0;
  HANDLE list = NULLHANDLE;
  // Only the first path in the returned list is used.
  STATUS status = NAMEGetAddressBooks(nullptr, NAME_GET_AB_LOCAL, &count, &length, &list);
  if (status != NOERROR || count == 0 || list == NULLHANDLE) {
    AddInLogMessageText("XRQFTP: Error retrieving NAB: ", status);
    if (list != NULLHANDLE) OSMemFree(list);
    return 1;
  }
  char path[MAXPATH] = "";
  const char* paths = static_cast<const char*>(OSLockObject(list));
  // If the list cannot be locked, path stays empty; the open below then fails and is logged.
  if (paths != nullptr) fw_copyn(path, paths, length);
  OSUnlockObject(list);
  // path is a local copy, so the list can be freed before the open.
  OSMemFree(list);
  status = NSFDbOpen(path, nab);
  if (status != NOERROR) {
    AddInLogMessageText("XRQFTP: Error opening NAB '%s': ", status, path);
    return 1;
  }
  return 0;
}

// The group document's note id, or 0 when it is missing, listed twice or
// unreadable (each logged as the access rule says).
NOTEID findgroup(DBHANDLE nab, const char* group) {
  NOTEID viewId = 0;
  STATUS status = NIFFindDesignNote(nab, "($VIMGroups)", NOTE_CLASS_VIEW, &viewId);
  if (status != NOERROR) {
    AddInLogMessageText("XRQFTP: Unable to find view in NAB: ", status);
    return 0;
  }
  HCOLLECTION collection = NULLHANDLE;
  status = NIFOpenCollection(nab, nab, viewId, 0, NULLHANDLE, &collection, nullptr, nullptr, nullptr, nullptr);
  if (status != NOERROR) {
    AddInLogMessageText("XRQFTP: Unable to Open view in NAB: ", status);
    return 0;
  }
  NOTEID id = 0;
  COLLECTIONPOSITION position = {};
  DWORD matches = 0;
  // ERR_NOT_FOUND is the ordinary outcome for an entry that is a person rather than a group, so it
  // alone is not logged.
  status = NIFFindByName(collection, group, FIND_CASE_INSENSITIVE, &position, &matches);
  if (status != NOERROR) {
    if (ERR(status) != ERR_NOT_FOUND) AddInLogMessageText("XRQFTP: Error reading group document: ", status);
  } else if (matches > 1) {
    // A group name that matches more than one document is refused rather than resolved.
    AddInLogMessageText("XRQFTP: Group '%s' listed more than once in NAB", 0, group);
  } else {
    HANDLE buffer = NULLHANDLE;
    WORD bufferLength = 0;
    DWORD skipped = 0;
    DWORD returned = 0;
    WORD signal = 0;
    // Reads only the note id of the single entry at the found position.
    status = NIFReadEntries(collection, &position, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, 1, READ_MASK_NOTEID,
                            &buffer, &bufferLength, &skipped, &returned, &signal);
    if (status != NOERROR) {
      AddInLogMessageText("XRQFTP: Error reading group note in NAB: ", status);
    } else if (buffer != NULLHANDLE) {
      const NOTEID* ids = static_cast<const NOTEID*>(OSLockObject(buffer));
      if (ids != nullptr && returned > 0) id = ids[0];
      OSUnlockObject(buffer);
    }
    // The buffer is freed whether the read succeeded or not.
    if (buffer != NULLHANDLE) OSMemFree(buffer);
  }
  // Reached on every path after the collection was opened.
  NIFCloseCollection(collection);
  return id;
}

int listsmember(NOTEHANDLE note, const char* identity, const char* group) {
  // A group without a Members item, or with an empty one, admits nobody through that entry.
  if (NSFItemInfo(note, "Members", 7, nullptr, nullptr, nullptr, nullptr) != NOERROR) {
    AddInLogMessageText("XRQFTP: Unable to find list of members in group note", 0);
    return 0;
  }
  WORD count = NSFItemGetTextListEntries(note, "Members");
  if (count == 0) {
    AddInLogMessageText("XRQFTP: Group '%s' empty!", 0, group);
    return 0;
  }
  for (WORD i = 0; i < count; i++) {
    char member[NAME_ENTRY_SIZE];
    NSFItemGetTextListEntry(note, "Members", i, member, sizeof(member));
    // One level only: a member that is a group is compared as a name.
    if (fw_casecmp(member, identity) == 0) return 1;
  }
  return 0;
}

}  // namespace

// Unlike decide, which admits when the list is missing, this returns 0 (refused) when the
// configuration database, the server name or the server document cannot be had. The database is
// opened and closed on every call.
int checkaccess(const char* identity) {
  logabove(4, 0, "XRQ Init: Opening the XRQ Configuration DB");
  DBHANDLE db = NULLHANDLE;
  if (NSFDbOpen(CONFIG_DB_NAME, &db) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to Open the XRQ Configuration DB (XRQCFG.NSF)", 0);
    return 0;
  }
  logabove(4, 0, "XRQ Init: Locating the name of this server");
  char serverName[MAXUSERNAME + 1];
  int admitted = 0;
  if (SECKFMGetUserName(serverName) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to get current server name.", 0);
  } else {
    logabove(4, 0, "XRQ Init: Server Name is '%s'", serverName);
    NOTEHANDLE note = NULLHANDLE;
    // false: a view without an entry buffer refuses silently here.
    if (openserverdoc(db, serverName, &note, false) == 0) {
      admitted = decide(note, identity);
      logabove(4, 0, "XRQ Init: Closing the Data Note");
      NSFNoteClose(note);
    }
  }
  NSFDbClose(db);
  return admitted;
}

// Returns 1 only when exactly one group document is found and it names the identity directly. The
// directory is opened and closed on every call.
int isgroupmember(const char* identity, const char* group) {
  DBHANDLE nab = NULLHANDLE;
  if (openprimarydirectory(&nab) != 0) return 0;
  int member = 0;
  NOTEID id = findgroup(nab, group);
  if (id != 0) {
    NOTEHANDLE note = NULLHANDLE;
    STATUS status = NSFNoteOpen(nab, id, 0, &note);
    if (status != NOERROR) {
      AddInLogMessageText("XRQFTP: Error reading group note: ", status);
    } else {
      member = listsmember(note, identity, group);
      NSFNoteClose(note);
    }
  }
  NSFDbClose(nab);
  return member;
}
