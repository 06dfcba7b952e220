// The user log database xrqlog.nsf and the session note of one import.
//
// The database handle is process-wide and belongs to the import task; every
// operation here does nothing while it is 0, and every note operation does
// nothing while the note handle is 0, so an import runs the same with or
// without a user log.
#ifndef XRQ_SESSIONLOG_USERLOG_H
#define XRQ_SESSIONLOG_USERLOG_H

#include "notesapi/global.h"

struct Site;

// The open user log, 0 while it is not open.
extern DBHANDLE userLogDb;

// Opens (or creates from xrqlog.ntf) the user log; returns the handle or 0.
// The handle is also kept in userLogDb.
DBHANDLE openuserlog(void);
// Closes the user log (the driver, at the end of each import).
void closeuserlog(void);
// Creates the session note of the site and keeps its handle in logNote.
void opensessionnote(Site* site);
// Stores the note so that the entries so far are visible.
void savesessionnote(Site* site);
// Appends one entry to SessionLog (stored at the next save or close).
void addsessionlog(Site* site, const char* text);
void addsessionlognote(NOTEHANDLE note, const char* text);
// Appends "HTML Processing error encountered, refer to Notes Log for Details".
void htmlerror(Site* site);
// Final update (status "Closed", the home page URL) and close.
void closesessionnote(NOTEHANDLE note, const char* url);

#endif
