// NIF*: collections over the handle table. Every call finds the collection
// by handle and reads it; nothing changes a collection after it is built.
#include <algorithm>
#include <cstring>
#include <new>

#include "notesapi/nif.h"
#include "notesapi/status.h"
#include "platform/guard.h"
#include "platform/view/collection.h"
#include "util/fwtext.h"

using xrq::Collection;
using xrq::Guarded;

namespace {

// An error value never matches. Each text of the value is compared whole: the length test makes a
// match exact rather than a prefix, and case is ignored only when asked.
bool KeyMatches(const xrq::formula::Value& v, const char* key, bool ignoreCase) {
  if (v.is_error()) return false;
  for (const std::string& s : v.AsTexts())
    if (s.size() == std::strlen(key) && (ignoreCase ? fw_casecmp(s.c_str(), key) == 0 : s == key)) return true;
  return false;
}

}  // namespace

// All handle outputs are cleared first, so a caller sees NULLHANDLE on any failure. retViewNote,
// retCollapsedList and retSelectedList are never filled otherwise, and openFlags and hUnreadList
// are not used.
STATUS NIFOpenCollection(DBHANDLE viewDb, DBHANDLE dataDb, NOTEID viewNoteId, WORD /*openFlags*/,
                         HANDLE /*hUnreadList*/, HCOLLECTION* retCollection, NOTEHANDLE* retViewNote, void* retViewUnid,
                         HANDLE* retCollapsedList, HANDLE* retSelectedList) {
  for (HANDLE* h : {retCollection, retViewNote, retCollapsedList, retSelectedList})
    if (h) *h = NULLHANDLE;
  if (!retCollection) return ERR_INVALID_ARG;
  // The collection enters the handle table only after it is fully built, so no handle ever refers
  // to a partial one.
  return Guarded([&]() -> STATUS {
    auto c = std::make_shared<Collection>();
    STATUS s = xrq::BuildCollection(viewDb, dataDb, viewNoteId, c.get());
    if (s != NOERROR) return s;
    // The view UNID is copied out only on success, and only when asked for.
    if (retViewUnid) std::memcpy(retViewUnid, &c->viewUnid, sizeof(UNID));
    *retCollection = xrq::HandleAdd(c);
    return NOERROR;
  });
}

STATUS NIFCloseCollection(HCOLLECTION collection) {
  // A handle HandleTake does not yield gives ERR_INVALID_HANDLE.
  return xrq::HandleTake<Collection>(collection) ? NOERROR : ERR_INVALID_HANDLE;
}

// Scans every entry's search column and reports the 1-based index of the first match in Tumbler[0]
// and the number of matches; the rest of the position is zeroed. With a key column, entries of one
// key sit together after the sort, so the count is a run starting at first.
STATUS NIFFindByName(HCOLLECTION collection, const char* key, WORD findFlags, COLLECTIONPOSITION* retPosition,
                     DWORD* retNumMatches) {
  if (retNumMatches) *retNumMatches = 0;
  if (!key || !retPosition) return ERR_INVALID_ARG;
  auto c = xrq::HandleFind<Collection>(collection);
  if (!c) return ERR_INVALID_HANDLE;
  int column = c->SearchColumn();
  // A collection with no columns has nothing to search.
  if (column < 0) return ERR_NOT_FOUND;
  bool ignoreCase = (findFlags & FIND_CASE_INSENSITIVE) != 0;
  DWORD first = 0, matches = 0;
  for (size_t i = 0; i < c->entries.size(); i++) {
    if (!KeyMatches(c->entries[i].columns[(size_t)column], key, ignoreCase)) continue;
    // first is set only on the first match: matches at indexes 3 and 4 give first 4 and a count of
    // 2.
    if (matches++ == 0) first = (DWORD)(i + 1);
  }
  if (matches == 0) return ERR_NOT_FOUND;
  std::memset(retPosition, 0, sizeof *retPosition);
  retPosition->Tumbler[0] = first;
  if (retNumMatches) *retNumMatches = matches;
  return NOERROR;
}

// Positions are 1-based entry indexes in Tumbler[0]; 0 stands before the first entry and total+1
// past the last. Only NAVIGATE_NEXT skips move the position, and the buffer holds note ids alone.
STATUS NIFReadEntries(HCOLLECTION collection, COLLECTIONPOSITION* position, WORD skipNavigator, DWORD skipCount,
                      WORD returnNavigator, DWORD returnCount, DWORD returnMask, HANDLE* retBuffer,
                      WORD* retBufferLength, DWORD* retNumEntriesSkipped, DWORD* retNumEntriesReturned,
                      WORD* retSignalFlags) {
  if (retBuffer) *retBuffer = NULLHANDLE;
  if (retBufferLength) *retBufferLength = 0;
  if (retNumEntriesSkipped) *retNumEntriesSkipped = 0;
  if (retNumEntriesReturned) *retNumEntriesReturned = 0;
  if (retSignalFlags) *retSignalFlags = 0;
  if (!position) return ERR_INVALID_ARG;
  auto c = xrq::HandleFind<Collection>(collection);
  if (!c) return ERR_INVALID_HANDLE;
  return Guarded([&]() -> STATUS {
    const DWORD total = (DWORD)c->entries.size();
    // A position beyond the end is clamped to total+1.
    DWORD at = std::min(position->Tumbler[0], total + 1);
    DWORD skipped = 0;
    if (skipNavigator == NAVIGATE_NEXT) {
      // Skips stop at total+1: with total 5, at 4 and skipCount 10, skipped is 2 and at becomes 6.
      skipped = std::min(skipCount, total + 1 - at);
      at += skipped;
    }
    if (at == 0 && total > 0) at = 1;  // returning from before the first entry starts at the first
    // NAVIGATE_CURRENT returns at most the one entry at the position.
    DWORD want = returnNavigator == NAVIGATE_CURRENT ? std::min<DWORD>(returnCount, 1) : returnCount;
    // Counts entries from at to the end; it is 0 when at is past the end or the collection is
    // empty.
    DWORD available = at >= 1 && at <= total ? total - at + 1 : 0;
    DWORD n = std::min({want, available, (DWORD)NIF_MAX_ENTRIES_PER_READ});
    if (retNumEntriesSkipped) *retNumEntriesSkipped = skipped;
    if (retNumEntriesReturned) *retNumEntriesReturned = n;
    // SIGNAL_MORE_TO_DO is set only when the per-read cap cut the result short.
    if (retSignalFlags && n < std::min(want, available)) *retSignalFlags = SIGNAL_MORE_TO_DO;
    // The position moves to the last entry returned, so a next call that skips 1 continues after
    // it. When nothing is returned it stays at at, clamped to total.
    position->Tumbler[0] = n ? at + n - 1 : std::min(at, total);
    // Counts and the new position are reported even when no buffer is built.
    if (n == 0 || !(returnMask & READ_MASK_NOTEID) || !retBuffer) return NOERROR;
    std::vector<NOTEID> ids(n);
    for (DWORD i = 0; i < n; i++) ids[i] = c->entries[at - 1 + i].id;
    *retBuffer = xrq::HandleNewMemory(ids.data(), n * sizeof(NOTEID));
    if (retBufferLength) *retBufferLength = (WORD)(n * sizeof(NOTEID));
    return NOERROR;
  });
}

// index is 1-based, as in positions. The text joins a column's values with ";" and separates
// columns with a newline, so columns "a" : "b" and "c" give "a;b\nc".
STATUS NIFGetEntryText(HCOLLECTION collection, DWORD index, char* buf, DWORD bufSize) {
  if (!buf || bufSize == 0) return ERR_INVALID_ARG;
  buf[0] = '\0';
  auto c = xrq::HandleFind<Collection>(collection);
  if (!c) return ERR_INVALID_HANDLE;
  if (index < 1 || index > c->entries.size()) return ERR_NOT_FOUND;
  return Guarded([&]() -> STATUS {
    std::string text;
    const xrq::ViewEntry& e = c->entries[index - 1];
    for (size_t i = 0; i < e.columns.size(); i++) text += (i ? "\n" : "") + e.columns[i].Join(";");
    fw_copyn(buf, bufSize, text.data(), text.size());
    return NOERROR;
  });
}

STATUS NIFGetCollectionInfo(HCOLLECTION collection, DWORD* retEntries, WORD* retColumns) {
  auto c = xrq::HandleFind<Collection>(collection);
  if (!c) return ERR_INVALID_HANDLE;
  // Each null output pointer is skipped.
  if (retEntries) *retEntries = (DWORD)c->entries.size();
  if (retColumns) *retColumns = (WORD)c->titles.size();
  return NOERROR;
}

STATUS NIFGetColumnTitle(HCOLLECTION collection, WORD column, char* buf, WORD bufSize) {
  if (!buf || bufSize == 0) return ERR_INVALID_ARG;
  buf[0] = '\0';
  auto c = xrq::HandleFind<Collection>(collection);
  if (!c) return ERR_INVALID_HANDLE;
  // Column numbers are 0-based, unlike entry indexes.
  if (column >= c->titles.size()) return ERR_NOT_FOUND;
  fw_copyn(buf, bufSize, c->titles[column].data(), c->titles[column].size());
  return NOERROR;
}
