// createconfigdb: a new xrqcfg.nsf from its template, holding one server
// document with the default settings.
#include "config/config.h"
#include "notesapi/addin.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"

namespace {

// One default item: isNumber selects whether number or text is written, and a null text stands for
// the server name.
struct DefaultItem {
  const char* name;
  bool isNumber;
  const char* text;
  NUMBER number;
  const char* failMessage;
};

// In the order they are written; "DominoServerName" takes the server name.
const DefaultItem defaultItems[] = {
    {"FORM", false, CONFIG_FORM_NAME, 0, "XRQ: Unable to create 'Form' item on note: "},
    {"DominoServerName", false, nullptr, 0, "XRQ: Unable to create 'DominoServerName' item on note: "},
    {"XRQFTPListenPort", true, nullptr, 21.0, "XRQ: Unable to create 'XRQFTPListenPort' item on note: "},
    {"XRQFTPTimeout", true, nullptr, 30.0, "XRQ: Unable to create 'XRQFTPTimeout' item on note: "},
    {"XRQFTPDefaultDirectory", false, "domino\\xrq", 0,
     "XRQ: Unable to create 'XRQFTPDefaultDirectory' item on note: "},
    {"XRQWorkDirectory", false, "domino\\xrq", 0, "XRQ: Unable to create 'XRQWorkDirectory' item on note: "},
    {"XRQPurgeSandbox", false, "1", 0, "XRQ: Unable to create 'XRQPurgeSandbox' item on note: "},
    {"XRQLogLevel", false, "2", 0, "XRQ: Unable to create 'XRQLogLevel' item on note: "},
    {"XRQEmailStatus", false, "1", 0, "XRQ: Unable to create 'XRQEmailStatus' item on note: "},
    {"XRQFTPAccessList", false, "", 0, "XRQ: Unable to create 'XRQFTPAccessList' item on note: "},
};

// Writes the items in table order and stops at the first failure, logging that item's message with
// the status. The note stays open for the caller to close.
int writedefaults(NOTEHANDLE note, const char* serverName) {
  for (const DefaultItem& item : defaultItems) {
    STATUS status;
    if (item.isNumber) {
      status = NSFItemSetNumber(note, item.name, &item.number);
    } else {
      // Only "DominoServerName" has a null text in the table.
      const char* text = item.text != nullptr ? item.text : serverName;
      status = NSFItemSetText(note, item.name, text, MAXWORD);
    }
    if (status != NOERROR) {
      AddInLogMessageText("%s", status, item.failMessage);
      return 1;
    }
  }
  return 0;
}

// Changes the design class in a copy of the database info and writes the whole info back; a
// failure in either step is logged and gives 1.
int setdesignclass(DBHANDLE db) {
  char info[NSF_INFO_SIZE];
  STATUS status = NSFDbInfoGet(db, info);
  if (status != NOERROR) {
    AddInLogMessageText("XRQ: Unable to NSFDbInfoGet() database '%s': ", status, CONFIG_DB_NAME);
    return 1;
  }
  // This changes only the local buffer; NSFDbInfoSet below stores it.
  NSFDbInfoModify(info, INFOPARSE_DESIGN_CLASS, "XRQ Configuration DB");
  status = NSFDbInfoSet(db, info);
  if (status != NOERROR) {
    AddInLogMessageText("XRQ: Unable to NSFDbInfoSet() database '%s': ", status, CONFIG_DB_NAME);
    return 1;
  }
  return 0;
}

// The note is closed on every failure path after it was created. A failing close is reported as a
// failure even though the update already succeeded.
int writeserverdocument(DBHANDLE db, const char* serverName) {
  NOTEHANDLE note = NULLHANDLE;
  STATUS status = NSFNoteCreate(db, &note);
  if (status != NOERROR) {
    AddInLogMessageText("XRQ: Unable to create configuration document in '%s': ", status, CONFIG_DB_NAME);
    return 1;
  }
  if (writedefaults(note, serverName) != 0) {
    NSFNoteClose(note);
    return 1;
  }
  status = NSFNoteUpdate(note, 0);
  if (status != NOERROR) {
    AddInLogMessageText("XRQ: Unable to update note: ", status);
    NSFNoteClose(note);
    return 1;
  }
  status = NSFNoteClose(note);
  if (status != NOERROR) {
    AddInLogMessageText("XRQ: Unable to close note: ", status);
    return 1;
  }
  return 0;
}

}  // namespace

int createconfigdb(const char* serverName) {
  DBHANDLE db = NULLHANDLE;
  // NOTE_CLASS_ALLNONDATA copies only the design from the template, so the new database holds no
  // documents until the server document below is written.
  STATUS status = NSFDbCreateAndCopy(CONFIG_TEMPLATE_NAME, CONFIG_DB_NAME, NOTE_CLASS_ALLNONDATA, &db);
  if (status != NOERROR) {
    AddInLogMessageText("XRQ: Unable to create database '%s': ", status, CONFIG_DB_NAME);
    return 1;
  }
  AddInLogMessageText("XRQ: '%s' Created...", 0, CONFIG_DB_NAME);
  int result = setdesignclass(db);
  // The server document is written only if the design class was set. The database is closed in
  // either case, and any 1 has already been logged.
  if (result == 0) result = writeserverdocument(db, serverName);
  NSFDbClose(db);
  return result;
}
