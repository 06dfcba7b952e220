// Finding this server's document: the view "($Servers)" keyed on the
// server's name. Shared by the configuration read, the access check and the
// admin tool.
#include "config/config.h"
#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "notesapi/nif.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"

namespace {

// The note id of the first entry at the found position; 0 when the view
// gives no entry buffer, -1 on failure (logged).
long firstnoteid(HCOLLECTION collection, COLLECTIONPOSITION* position, bool noBufferMessage) {
  logabove(4, 0, "XRQ Init: Getting the NOTEID of the Server Doc");
  HANDLE buffer = NULLHANDLE;
  WORD bufferLength = 0;
  DWORD skipped = 0;
  DWORD returned = 0;
  WORD signal = 0;
  // Reads a single entry starting at the position NIFFindByName found and asks only for note ids,
  // so the buffer holds bare NOTEID values; of several name matches only the first is used.
  STATUS status = NIFReadEntries(collection, position, NAVIGATE_CURRENT, 0, NAVIGATE_NEXT, 1, READ_MASK_NOTEID,
                                 &buffer, &bufferLength, &skipped, &returned, &signal);
  if (status != NOERROR || returned == 0) {
    AddInLogMessageText("XRQ: Server Document not readable!", 0);
    if (buffer != NULLHANDLE) OSMemFree(buffer);
    return -1;
  }
  if (buffer == NULLHANDLE) {
    if (noBufferMessage) AddInLogMessageText("XRQ: Can't find the Server Data NoteID", 0);
    return 0;
  }
  logabove(4, 0, "XRQ Init: Locking down the note handle");
  // The buffer stays locked only long enough to copy the first id, and it is unlocked and freed
  // before returning, so no handle outlives this call.
  const NOTEID* ids = static_cast<const NOTEID*>(OSLockObject(buffer));
  NOTEID id = ids != nullptr ? ids[0] : 0;
  logabove(4, 0, "XRQ Init: Releasing the Handle");
  OSUnlockObject(buffer);
  OSMemFree(buffer);
  return (long)id;
}

}  // namespace

// On success *note is an open note that the caller must close. On every failure it is NULLHANDLE
// and 1 is returned. A message is logged for each failure except a missing entry buffer when
// noBufferMessage is false.
int openserverdoc(DBHANDLE db, const char* serverName, NOTEHANDLE* note, bool noBufferMessage) {
  *note = NULLHANDLE;
  logabove(4, 0, "XRQ Init: Finding the '($Servers)' view ID");
  NOTEID viewId = 0;
  if (NIFFindDesignNote(db, CONFIG_SERVERS_VIEW, NOTE_CLASS_VIEW, &viewId) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to Locate '($Servers)' View in ConfigDB", 0);
    return 1;
  }
  logabove(4, 0, "XRQ Init: Opening the View");
  HCOLLECTION collection = NULLHANDLE;
  if (NIFOpenCollection(db, db, viewId, 0, NULLHANDLE, &collection, nullptr, nullptr, nullptr, nullptr) !=
      NOERROR) {
    AddInLogMessageText("XRQ: Unable to open view collection!", 0);
    return 1;
  }
  logabove(4, 0, "XRQ Init: Looking for our server in the view");
  COLLECTIONPOSITION position = {};
  DWORD matches = 0;
  STATUS status = NIFFindByName(collection, serverName, FIND_CASE_INSENSITIVE, &position, &matches);
  if (status != NOERROR) {
    if (ERR(status) == ERR_NOT_FOUND) {
      AddInLogMessageText("XRQ: Unable to locate server document in XRQCFG.NSF for this server ('%s')", 0,
                          serverName);
    } else {
      AddInLogMessageText("XRQ: Error scanning ($Servers) view for server document!", 0);
    }
    NIFCloseCollection(collection);
    return 1;
  }
  // The collection has to stay open while the entry at position is read. It is closed straight
  // after, whatever the result.
  long id = firstnoteid(collection, &position, noBufferMessage);
  logabove(4, 0, "XRQ Init: Closing the Collection");
  NIFCloseCollection(collection);
  // Catches both results of firstnoteid that are not an id: -1 for a failed read and 0 for no
  // entry buffer. Either one means no document was found.
  if (id <= 0) return 1;

  logabove(4, 0, "XRQ Init: Reading the data note");
  if (NSFNoteOpen(db, (NOTEID)id, 0, note) != NOERROR) {
    AddInLogMessageText("XRQ: Server Document not readable!", 0);
    *note = NULLHANDLE;
    return 1;
  }
  return 0;
}
