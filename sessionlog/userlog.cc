/*
 * Keeps one user log database open in the global userLogDb and records each client session as a
 * note in it. openuserlog opens xrqlog.nsf or creates it from its template, copying the template's
 * ACL, and closeuserlog closes it. For a session, opensessionnote creates the Site's note,
 * addsessionlog appends lines to its SessionLog list and savesessionnote updates it.
 * closesessionnote marks the note closed, saves it and closes it. Every note function returns at
 * once when the database or the note handle is null, so callers need no checks when the log could
 * not be opened.
 */
#include "sessionlog/userlog.h"

#include <string.h>

#include "host/loglevel.h"
#include "import/site.h"
#include "notesapi/addin.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "util/fwtext.h"

DBHANDLE userLogDb = NULLHANDLE;

namespace {

const char kLogDb[] = "xrqlog.nsf";
const char kLogTemplate[] = "xrqlog.ntf";
const char kErrorEntry[] = "HTML Processing error encountered, refer to Notes Log for Details";
const WORD kReaderFlags = ITEM_SUMMARY | ITEM_READERS | ITEM_NAMES;  // 0x0444

// Clamps the length to MAXWORD-1 so that it fits the WORD argument; longer text is cut to that
// length.
WORD textlength(const char* text) {
  size_t n = strlen(text);
  return n < MAXWORD ? (WORD)n : (WORD)(MAXWORD - 1);
}

STATUS settext(NOTEHANDLE note, const char* name, const char* value) {
  return NSFItemSetText(note, name, value, textlength(value));
}

STATUS appendreaders(NOTEHANDLE note, const char* name, const char* value) {
  // Unlike settext, this appends a new item with the reader flags rather than setting a text item.
  return NSFItemAppend(note, kReaderFlags, name, (WORD)strlen(name), TYPE_TEXT, value, strlen(value));
}

STATUS setdate(NOTEHANDLE note) {
  TIMEDATE now;
  OSCurrentTIMEDATE(&now);
  return NSFItemSetTime(note, "SessionDate", &now);
}

// The items of a new note, in the order they are set; the first failure
// ends the list (the items before it stay).
STATUS filllognote(NOTEHANDLE note, const Site* site) {
  STATUS s;
  if ((s = settext(note, "Form", "Session")) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to set 'Form' item on Log Note: ", s);
  } else if ((s = settext(note, "User", site->user)) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to set 'User' item on Log Note: ", s);
  } else if ((s = appendreaders(note, "Readers", site->user)) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to set 'Readers' item on Log Note: ", s);
  } else if ((s = appendreaders(note, "AdditionalReaders", "[AllDocReaders]")) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to set 'AdditionalReaders' item on Log Note: ", s);
  } else if ((s = settext(note, "SessionNumber", site->session)) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to set 'SessionNumber' item on Log Note: ", s);
  } else if ((s = settext(note, "SessionStatus", "Open")) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to set 'SessionStatus' item on Log Note: ", s);
  } else if ((s = setdate(note)) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to set 'SessionDate' item on Log Note: ", s);
  } else if ((s = NSFNoteUpdate(note, 0)) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to update Log Note: ", s);
  }
  // Returns the status of the first failing step, or that of the update.
  return s;
}

DBHANDLE createuserlog(void) {
  logabove(2, 0, "XRQ: User Log Database not found...creating...");
  DBHANDLE db = NULLHANDLE;
  // Only the template's design notes (NOTE_CLASS_ALLNONDATA) are copied.
  STATUS s = NSFDbCreateAndCopy(kLogTemplate, kLogDb, NOTE_CLASS_ALLNONDATA, &db);
  if (s != NOERROR) {
    AddInLogMessageText("XRQ: Unable to create User Log database '%s': ", s, kLogDb);
    return NULLHANDLE;
  }
  AddInLogMessageText("XRQ: Created...", 0);
  DBHANDLE templ = NULLHANDLE;
  // Copying the ACL is a separate step; its failure is logged, but the new database is still
  // returned.
  s = NSFDbOpen(kLogTemplate, &templ);
  if (s == NOERROR) {
    s = NSFDbCopyACL(templ, db);
    NSFDbClose(templ);
  }
  if (s != NOERROR) AddInLogMessageText("XRQ: Error setting default ACL on User Log: ", s);
  return db;
}

}  // namespace

DBHANDLE openuserlog(void) {
  DBHANDLE db = NULLHANDLE;
  STATUS s = NSFDbOpen(kLogDb, &db);
  if (s == NOERROR) {
    logabove(3, 0, "XRQ: User Log file opened");
  } else if (ERR(s) == ERR_NOT_NSF || ERR(s) == ERR_DB_VERSION) {
    AddInLogMessageText("XRQ: Error Opening Log Database '%s':", s, kLogDb);
    db = NULLHANDLE;
  } else {
    db = createuserlog();
  }
  // The global is set even to NULLHANDLE, and that turns all note functions into no-ops.
  userLogDb = db;
  return db;
}

void closeuserlog(void) {
  // A second call does nothing, because the handle is cleared after the close.
  if (userLogDb == NULLHANDLE) return;
  STATUS s = NSFDbClose(userLogDb);
  if (s != NOERROR) AddInLogMessageText("XRQ: Error CLOSING Log Database '%s':", s, kLogDb);
  userLogDb = NULLHANDLE;
}

void opensessionnote(Site* site) {
  if (userLogDb == NULLHANDLE || site == NULL) return;
  NOTEHANDLE note = NULLHANDLE;
  STATUS s = NSFNoteCreate(userLogDb, &note);
  if (s != NOERROR) {
    AddInLogMessageText("XRQ: Unable to create user log note: ", s);
    site->logNote = NULLHANDLE;
    return;
  }
  // Kept even when an item fails, so that later entries still reach the note.
  site->logNote = note;
  filllognote(note, site);
}

void savesessionnote(Site* site) {
  if (userLogDb == NULLHANDLE || site == NULL || site->logNote == NULLHANDLE) return;
  STATUS s = NSFNoteUpdate(site->logNote, 0);
  if (s != NOERROR) AddInLogMessageText("XRQ: Unable to update Log Note: ", s);
}

void addsessionlognote(NOTEHANDLE note, const char* text) {
  if (userLogDb == NULLHANDLE || note == NULLHANDLE) return;
  logabove(3, 0, "XRQ: adding log event '%s' to user log note", text);
  // Appends to the SessionLog text list with duplicates allowed, so repeated events are each kept.
  STATUS s = NSFItemAppendTextList(note, "SessionLog", text, textlength(text), TRUE);
  if (s != NOERROR) AddInLogMessageText("XRQ: unable to add entry to User log: ", s);
}

void addsessionlog(Site* site, const char* text) {
  if (site != NULL) addsessionlognote(site->logNote, text);
}

void htmlerror(Site* site) { addsessionlog(site, kErrorEntry); }

void closesessionnote(NOTEHANDLE note, const char* url) {
  if (userLogDb == NULLHANDLE || note == NULLHANDLE) return;
  char home[256];
  fw_copy(home, url != NULL ? url : "");
  // Spaces in the URL become '+' before it is stored.
  fw_replacechar(home, ' ', '+');
  logabove(3, 0, "XRQ Updating and closing USER log note");
  // Each item failure is logged and the remaining steps still run, so the note is always updated
  // and closed.
  STATUS s = settext(note, "SessionStatus", "Closed");
  if (s != NOERROR) AddInLogMessageText("XRQ: Unable to set 'SessionStatus' item on Log Note: ", s);
  s = settext(note, "HomePageURL", home);
  if (s != NOERROR) AddInLogMessageText("XRQ: Unable to set 'HomePageURL' item on Log Note: ", s);
  s = NSFNoteUpdate(note, 0);
  if (s != NOERROR) AddInLogMessageText("XRQ: Unable to update Log Note: ", s);
  NSFNoteClose(note);
  logabove(3, 0, "XRQ ...closed");
}
