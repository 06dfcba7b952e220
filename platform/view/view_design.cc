/*
 * Builds and stores a view note from formula text. BuildFormulas compiles the selection, then
 * compiles each column under its title, adds it as a summary item and merges it into the selection
 * program. It records a ViewFormatColumn for each column, whose item name and title are both the
 * column title. WriteViewNote encodes those columns, and FillNote writes $TITLE, $Formula and
 * $ViewFormat and updates the note. No note is created until every formula compiles and the
 * encoded format fits.
 */
#include "platform/view/view_design.h"

#include <new>

#include "notesapi/nif.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/formula/compile.h"
#include "platform/view/view_format.h"

namespace xrq {
namespace {

// Compiles the selection and merges every column into it, as the add-in
// does with NSFFormulaSummaryItem and NSFFormulaMerge.
STATUS BuildFormulas(const std::string& selection, const std::vector<ViewColumnDef>& columns, std::string* merged,
                     std::vector<ViewFormatColumn>* format) {
  formula::CompileError err;
  if (!formula::CompileFormula(selection, "", merged, &err)) return ERR_FORMULA_COMPILE;
  for (const ViewColumnDef& c : columns) {
    ViewFormatColumn f;
    f.itemName = c.title;
    f.title = c.title;
    f.flags1 = c.sorted ? VIEW_COLUMN_SORT : 0;
    // An empty title is rejected with the same status as a formula that fails to compile.
    if (c.title.empty() || !formula::CompileFormula(c.formula, c.title, &f.formula, &err)) return ERR_FORMULA_COMPILE;
    // The summary item is added before the column is merged, and either failure stops the build.
    if (!formula::AddSummaryItem(merged, c.title) || !formula::MergeColumn(merged, f.formula.data(), f.formula.size()))
      return ERR_FORMULA_COMPILE;
    format->push_back(std::move(f));
  }
  return NOERROR;
}

// The first failing item returns before NSFNoteUpdate, so this function never saves a partly
// filled note.
STATUS FillNote(NOTEHANDLE note, const std::string& title, const std::string& merged, const std::string& format) {
  WORD cls = NOTE_CLASS_VIEW;
  NSFNoteSetInfo(note, _NOTE_CLASS, &cls);
  STATUS s;
  // The WORD cast holds because WriteViewNote rejects titles of MAXWORD bytes or more.
  if ((s = NSFItemSetText(note, "$TITLE", title.data(), (WORD)title.size())) != NOERROR) return s;
  // 8 and 11 are the lengths of the item names "$Formula" and "$ViewFormat".
  if ((s = NSFItemAppend(note, ITEM_SUMMARY, "$Formula", 8, TYPE_FORMULA, merged.data(), (DWORD)merged.size())) !=
      NOERROR)
    return s;
  if ((s = NSFItemAppend(note, ITEM_SUMMARY, "$ViewFormat", 11, TYPE_VIEW_FORMAT, format.data(),
                         (DWORD)format.size())) != NOERROR)
    return s;
  return NSFNoteUpdate(note, 0);
}

}  // namespace

STATUS WriteViewNote(DBHANDLE db, const std::string& title, const std::string& selection,
                     const std::vector<ViewColumnDef>& columns, NOTEID* retId) {
  if (retId) *retId = 0;
  if (title.empty() || title.size() >= MAXWORD) return ERR_INVALID_ARG;
  try {
    std::string merged;
    std::vector<ViewFormatColumn> format;
    STATUS s = BuildFormulas(selection, columns, &merged, &format);
    if (s != NOERROR) return s;
    std::string formatBytes = EncodeViewFormat(format);
    if (formatBytes.size() > 0xFF7E) return ERR_TOO_MANY;  // the add-in's own limit for the item
    NOTEHANDLE note = NULLHANDLE;
    if ((s = NSFNoteCreate(db, &note)) != NOERROR) return s;
    s = FillNote(note, title, merged, formatBytes);
    // The note id is read only after a successful update, and the note is closed in both cases.
    if (s == NOERROR && retId) NSFNoteGetInfo(note, _NOTE_ID, retId);
    NSFNoteClose(note);
    return s;
  } catch (const std::bad_alloc&) {
    // Allocation failures while compiling or encoding become ERR_MEMORY instead of escaping the
    // call.
    return ERR_MEMORY;
  }
}

}  // namespace xrq
