// Views and their collections.
#ifndef XRQ_NOTESAPI_NIF_H
#define XRQ_NOTESAPI_NIF_H

#include "notesapi/global.h"

// A position in a collection: Tumbler[0] is the 1-based index of an entry
// in the sorted collection (0 = before the first).
typedef struct {
  WORD Level;
  DWORD Tumbler[32];
} COLLECTIONPOSITION;

#define NAVIGATE_CURRENT 0
#define NAVIGATE_NEXT 1

#define READ_MASK_NOTEID 0x00000001

#define FIND_CASE_INSENSITIVE 0x0002
#define FIND_FIRST_EQUAL 0x0000

#define SIGNAL_MORE_TO_DO 0x0020

// Builds the entries now: every document whose selection formula is true,
// with its column values, ordered by the first sorted column (note-id order
// when none is). viewDb holds the view note, dataDb the documents.
STATUS NIFOpenCollection(DBHANDLE viewDb, DBHANDLE dataDb, NOTEID viewNoteId, WORD openFlags, HANDLE hUnreadList,
                         HCOLLECTION* retCollection, NOTEHANDLE* retViewNote, void* retViewUnid,
                         HANDLE* retCollapsedList, HANDLE* retSelectedList);
STATUS NIFCloseCollection(HCOLLECTION collection);
// First entry whose first sorted column holds key (any value of a list
// counts); retNumMatches: how many entries match. ERR_NOT_FOUND when none.
STATUS NIFFindByName(HCOLLECTION collection, const char* key, WORD findFlags, COLLECTIONPOSITION* retPosition,
                     DWORD* retNumMatches);
// From position: skip skipCount entries with skipNavigator, then return up
// to returnCount entries (MAXDWORD: all) moving with returnNavigator. The
// buffer holds NOTEIDs (free with OSMemFree; NULLHANDLE when none); the
// position moves past the last entry returned. SIGNAL_MORE_TO_DO is set when
// the buffer could not hold them all.
STATUS NIFReadEntries(HCOLLECTION collection, COLLECTIONPOSITION* position, WORD skipNavigator, DWORD skipCount,
                      WORD returnNavigator, DWORD returnCount, DWORD returnMask, HANDLE* retBuffer,
                      WORD* retBufferLength, DWORD* retNumEntriesSkipped, DWORD* retNumEntriesReturned,
                      WORD* retSignalFlags);
// The column values of the entry at a 1-based index, as text ('\n' between
// columns, ';' between list values), for the admin tool.
STATUS NIFGetEntryText(HCOLLECTION collection, DWORD index, char* buf, DWORD bufSize);
// Number of entries and columns.
STATUS NIFGetCollectionInfo(HCOLLECTION collection, DWORD* retEntries, WORD* retColumns);

#endif
