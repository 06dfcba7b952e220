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

// Flags1 of a column in $ViewFormat: the column orders the collection (the
// first column with it set is the sort key). The add-in writes 0: its
// views list documents in note-id order.
#define VIEW_COLUMN_SORT 0x0001

// Most note ids one NIFReadEntries call returns; past it the call sets
// SIGNAL_MORE_TO_DO and the caller reads on from the position.
#define NIF_MAX_ENTRIES_PER_READ 2000

// Builds the entries now: every document whose selection formula is true,
// with its column values, ordered by the first sorted column (note-id order
// when none is; equal keys keep note-id order; texts compare ignoring
// case). A document whose sort key is a list has one entry per distinct
// value of it, so all entries of one key are adjacent (and reading the
// whole view may give such a document more than once). viewDb holds the view note,
// dataDb the documents. The collection is a snapshot: later changes to the
// documents do not show in it. retViewNote, retCollapsedList and
// retSelectedList are set to NULLHANDLE; retViewUnid, when given, receives
// the view note's UNID. Every output may be NULL but retCollection.
STATUS NIFOpenCollection(DBHANDLE viewDb, DBHANDLE dataDb, NOTEID viewNoteId, WORD openFlags, HANDLE hUnreadList,
                         HCOLLECTION* retCollection, NOTEHANDLE* retViewNote, void* retViewUnid,
                         HANDLE* retCollapsedList, HANDLE* retSelectedList);
STATUS NIFCloseCollection(HCOLLECTION collection);
// First entry whose first sorted column (the first column when none is
// sorted) holds key, the whole value compared (any value of a list counts;
// numbers and times as their text); retNumMatches: how many entries match.
// In a sorted view the matches follow each other from the position found.
// ERR_NOT_FOUND when none does.
STATUS NIFFindByName(HCOLLECTION collection, const char* key, WORD findFlags, COLLECTIONPOSITION* retPosition,
                     DWORD* retNumMatches);
// From position: skip skipCount entries with skipNavigator (NAVIGATE_NEXT
// moves forward; NAVIGATE_CURRENT stays), then return up to returnCount
// entries (MAXDWORD: all) starting at the entry reached (the first entry
// when the position is before it) and moving with returnNavigator
// (NAVIGATE_CURRENT returns that one entry only). The buffer holds NOTEIDs
// (free with OSMemFree; NULLHANDLE when none). The position is left at the
// last entry returned, so the next call skips 1 to go on. SIGNAL_MORE_TO_DO
// is set when more entries were asked for than one buffer holds
// (NIF_MAX_ENTRIES_PER_READ) and more remain.
STATUS NIFReadEntries(HCOLLECTION collection, COLLECTIONPOSITION* position, WORD skipNavigator, DWORD skipCount,
                      WORD returnNavigator, DWORD returnCount, DWORD returnMask, HANDLE* retBuffer,
                      WORD* retBufferLength, DWORD* retNumEntriesSkipped, DWORD* retNumEntriesReturned,
                      WORD* retSignalFlags);
// The column values of the entry at a 1-based index, as text ('\n' between
// columns, ';' between list values), for the admin tool.
STATUS NIFGetEntryText(HCOLLECTION collection, DWORD index, char* buf, DWORD bufSize);
// Number of entries and columns.
STATUS NIFGetCollectionInfo(HCOLLECTION collection, DWORD* retEntries, WORD* retColumns);
// Title of a column (from 0), cut to bufSize.
STATUS NIFGetColumnTitle(HCOLLECTION collection, WORD column, char* buf, WORD bufSize);

#endif
