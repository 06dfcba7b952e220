// Notes and their items; attachments.
#ifndef XRQ_NOTESAPI_NSFNOTE_H
#define XRQ_NOTESAPI_NSFNOTE_H

#include "notesapi/global.h"

// Item types.
#define TYPE_INVALID_OR_UNKNOWN 0x0000
#define TYPE_COMPOSITE 0x0001
#define TYPE_VIEW_FORMAT 0x0005
#define TYPE_NUMBER 0x0300
#define TYPE_TIME 0x0400
#define TYPE_TEXT 0x0500
#define TYPE_TEXT_LIST 0x0501
#define TYPE_FORMULA 0x0600
#define TYPE_OBJECT 0x0F00

// Item flags.
#define ITEM_SIGN 0x0001
#define ITEM_SEAL 0x0002
#define ITEM_SUMMARY 0x0004
#define ITEM_AUTHORS 0x0020
#define ITEM_NAMES 0x0040
#define ITEM_PLACEHOLDER 0x0100
#define ITEM_PROTECTED 0x0200
#define ITEM_READERS 0x0400

// NSFNoteGetInfo / NSFNoteSetInfo selectors.
#define _NOTE_DB 0        // DBHANDLE (get only)
#define _NOTE_ID 1        // NOTEID (get only; 0 until the first update)
#define _NOTE_UNID 2      // UNID (get only)
#define _NOTE_CREATED 3   // TIMEDATE (get only)
#define _NOTE_MODIFIED 4  // TIMEDATE (get only; time of the last update)
#define _NOTE_CLASS 5     // WORD

#define UPDATE_FORCE 0x0001

// A new note has no id until its first NSFNoteUpdate.
STATUS NSFNoteCreate(DBHANDLE db, NOTEHANDLE* retNote);
STATUS NSFNoteOpen(DBHANDLE db, NOTEID noteId, WORD flags, NOTEHANDLE* retNote);
// Writes the whole note in one transaction: after a crash the note is
// either wholly old or wholly new.
STATUS NSFNoteUpdate(NOTEHANDLE note, WORD flags);
STATUS NSFNoteClose(NOTEHANDLE note);
STATUS NSFNoteDelete(DBHANDLE db, NOTEID noteId, WORD flags);
void NSFNoteSetInfo(NOTEHANDLE note, WORD what, const void* value);
void NSFNoteGetInfo(NOTEHANDLE note, WORD what, void* value);

// Copy a file into the database as an object and add an item (normally
// "$FILE", type TYPE_OBJECT) naming it. The file is streamed, never read
// whole into memory. A second attachment of the same fileName replaces the
// first. The object is written at the next NSFNoteUpdate.
STATUS NSFNoteAttachFile(NOTEHANDLE note, const char* itemName, WORD itemNameLength, const char* path,
                         const char* fileName, WORD encoding);
// Stream an attachment named fileName out into a file (absolute path).
STATUS NSFNoteExtractFile(NOTEHANDLE note, const char* fileName, const char* outPath);
// Size in bytes of an attachment (ERR_ITEM_NOT_FOUND when absent).
STATUS NSFNoteAttachmentSize(NOTEHANDLE note, const char* fileName, DWORD* retSize);

// Items. Several items may share a name (rich-text segments); the setters
// replace every item of the name with one. Text is as given, no terminator.
// A length of MAXWORD means "up to the terminating NUL".
STATUS NSFItemSetText(NOTEHANDLE note, const char* name, const char* text, WORD length);
STATUS NSFItemSetTextSummary(NOTEHANDLE note, const char* name, const char* text, WORD length, BOOL summary);
STATUS NSFItemSetNumber(NOTEHANDLE note, const char* name, const NUMBER* value);
STATUS NSFItemSetTime(NOTEHANDLE note, const char* name, const TIMEDATE* value);
// Add an item after the existing ones, whatever its name. value is the raw
// value in this runtime's encoding for the type (see below).
STATUS NSFItemAppend(NOTEHANDLE note, WORD flags, const char* name, WORD nameLength, WORD type, const void* value,
                     DWORD valueLength);
// First value of a text or text-list item (a number is converted), cut to
// bufSize. Returns its length; 0 when absent.
WORD NSFItemGetText(NOTEHANDLE note, const char* name, char* buf, WORD bufSize);
BOOL NSFItemGetNumber(NOTEHANDLE note, const char* name, NUMBER* retValue);
BOOL NSFItemGetTime(NOTEHANDLE note, const char* name, TIMEDATE* retValue);
// Number of values of a text or text-list item; 0 when absent.
WORD NSFItemGetTextListEntries(NOTEHANDLE note, const char* name);
// Value at index (from 0), cut to bufSize. Returns its length.
WORD NSFItemGetTextListEntry(NOTEHANDLE note, const char* name, WORD index, char* buf, WORD bufSize);
// Replace the item by a text list holding one value.
STATUS NSFItemCreateTextList(NOTEHANDLE note, const char* name, const char* text, WORD length);
// Add a value to a text list (a text item becomes a list); unless
// allowDuplicates, a value already present (same case) is not added again.
STATUS NSFItemAppendTextList(NOTEHANDLE note, const char* name, const char* text, WORD length,
                             BOOL allowDuplicates);
// The first item of the name: ERR_ITEM_NOT_FOUND when there is none. Any
// output may be NULL. *retValue stays valid until the note changes.
STATUS NSFItemInfo(NOTEHANDLE note, const char* name, WORD nameLength, WORD* retType, WORD* retFlags,
                   const void** retValue, DWORD* retValueLength);
BOOL NSFItemIsPresent(NOTEHANDLE note, const char* name, WORD nameLength);
// Delete every item of the name.
STATUS NSFItemDelete(NOTEHANDLE note, const char* name, WORD nameLength);
// Visit every item in order; a non-zero return stops the walk and is returned.
typedef STATUS (*ITEMSCANPROC)(void* ctx, const char* name, WORD type, WORD flags, const void* value,
                               DWORD valueLength);
STATUS NSFItemScan(NOTEHANDLE note, ITEMSCANPROC proc, void* ctx);

// Value encodings (all little-endian):
//   TYPE_TEXT       the bytes of the text, no terminator
//   TYPE_TEXT_LIST  WORD count, count WORD lengths, then the texts
//   TYPE_NUMBER     8-byte IEEE double
//   TYPE_TIME       8-byte signed microseconds since 1970 UTC
//   TYPE_OBJECT     WORD name length, the attachment's file name,
//                   then an 8-byte size
//   TYPE_COMPOSITE  rich-text records (see ods.h), no leading type word
//   TYPE_FORMULA    a compiled formula (see formula.h)

#endif
