/*
 * Builds an immutable Collection from a view note and the documents of a data database. ReadDesign
 * loads the compiled $Formula (the selection with merged columns) and decodes $ViewFormat into one
 * ColumnPlan per column, noting the first sorted column as the key. BuildCollection then reads
 * every document note id and sorts them. For each id, AddDocument opens the note, tests the
 * selection and computes each column through ColumnValue. With a key column, entries whose key is
 * a list are split by ExpandKeys and then stably sorted by CompareKeys, so equal keys keep note-id
 * order; all documents share one EvalOptions and so one @Now.
 */
#include "platform/view/collection.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "notesapi/nif.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "platform/formula/evaluate.h"
#include "platform/formula/note_items.h"
#include "platform/view/view_format.h"
#include "util/fwtext.h"

namespace xrq {
namespace {

using formula::Value;

// How one column's value is computed.
struct ColumnPlan {
  std::string title;
  std::unique_ptr<formula::Program> own;  // the formula held in $ViewFormat
  int merged = -1;                        // else a column merged into $Formula
  std::string item;                       // else this item
};

// The parsed view: columns follow $ViewFormat order, and keyColumn is the index of the first
// column flagged VIEW_COLUMN_SORT, or -1 when none is.
struct ViewDesign {
  formula::Program selection;
  std::vector<ColumnPlan> columns;
  int keyColumn = -1;
};

// A missing item is not an error: it returns NOERROR with present false and out untouched. Any
// other failure returns its status with present false; only a found item fills out with its raw
// bytes.
STATUS CopyItem(NOTEHANDLE note, const char* name, std::string* out, bool* present) {
  WORD type;
  const void* value;
  DWORD length;
  STATUS s = NSFItemInfo(note, name, MAXWORD, &type, nullptr, &value, &length);
  *present = s == NOERROR;
  if (s == ERR_ITEM_NOT_FOUND) return NOERROR;
  if (s != NOERROR) return s;
  out->assign((const char*)value, length);
  return NOERROR;
}

// The note is closed before either item is parsed, so all parsing works on the copied bytes.
// $Formula is required and $ViewFormat is optional.
STATUS ReadDesign(DBHANDLE viewDb, NOTEID viewNoteId, ViewDesign* design, UNID* unid) {
  NOTEHANDLE note;
  STATUS s = NSFNoteOpen(viewDb, viewNoteId, 0, &note);
  if (s != NOERROR) return s;
  std::string formulaBytes, formatBytes;
  bool hasFormula = false, hasFormat = false;
  s = CopyItem(note, "$Formula", &formulaBytes, &hasFormula);
  if (s == NOERROR) s = CopyItem(note, "$ViewFormat", &formatBytes, &hasFormat);
  // The UNID is read before the close, even when a CopyItem step failed.
  NSFNoteGetInfo(note, _NOTE_UNID, unid);
  NSFNoteClose(note);
  if (s != NOERROR) return s;
  if (!hasFormula) return ERR_ITEM_NOT_FOUND;
  if (!design->selection.Load(formulaBytes.data(), formulaBytes.size())) return ERR_BAD_RECORD;

  std::vector<ViewFormatColumn> format;
  if (hasFormat && !DecodeViewFormat(formatBytes.data(), formatBytes.size(), &format)) return ERR_BAD_RECORD;
  if (!hasFormat) {  // no format: the merged columns, unsorted
    // Each merged column becomes a format column with its name as both title and item name, no
    // formula and no flags, so it resolves by name below and no key column is chosen.
    for (size_t i = 0; i < design->selection.column_count(); i++)
      format.push_back({design->selection.column_name(i), design->selection.column_name(i), "", 0});
  }
  for (const ViewFormatColumn& f : format) {
    ColumnPlan plan;
    plan.title = f.title;
    if (!f.formula.empty()) {
      plan.own = std::make_unique<formula::Program>();
      if (!plan.own->Load(f.formula.data(), f.formula.size())) return ERR_BAD_RECORD;
    } else {
      // Item names match merged column names ignoring case; with duplicate names the last match
      // wins, and no match leaves merged at -1 so the note item is read instead.
      for (size_t i = 0; i < design->selection.column_count(); i++)
        if (fw_casecmp(design->selection.column_name(i).c_str(), f.itemName.c_str()) == 0) plan.merged = (int)i;
      plan.item = f.itemName;
    }
    // Only the first sorted column becomes the key; later sorted columns do not affect the order.
    if (design->keyColumn < 0 && (f.flags1 & VIEW_COLUMN_SORT)) design->keyColumn = (int)design->columns.size();
    design->columns.push_back(std::move(plan));
  }
  return NOERROR;
}

// The value source is chosen in this order: the column's own formula, then the selection's merged
// column, then the note item. A missing item gives a default Value.
Value ColumnValue(const ViewDesign& d, const ColumnPlan& c, const formula::ItemSource& items,
                  const formula::EvalOptions& options) {
  if (c.own) return c.own->Evaluate(items, options);
  if (c.merged >= 0) return d.selection.EvaluateColumn((size_t)c.merged, items, options);
  Value v;
  return items.GetItem(c.item, &v) ? v : Value();
}

// Collation of sort keys: by the first element, numbers before times before
// texts, texts ignoring case.
int CompareKeys(const Value& a, const Value& b) {
  // Values of different types order by the numeric order of type().
  if (a.type() != b.type()) return a.type() < b.type() ? -1 : 1;
  switch (a.type()) {
    case Value::kNumber:
      // Yields -1, 0 or 1, because the second comparison converts to 1 only when b is less.
      return a.numbers()[0] < b.numbers()[0] ? -1 : b.numbers()[0] < a.numbers()[0];
    case Value::kTime:
      return a.times()[0] < b.times()[0] ? -1 : b.times()[0] < a.times()[0];
    default: {
      int c = fw_casecmp(a.texts()[0].c_str(), b.texts()[0].c_str());
      // Texts that differ only in case fall back to a case-sensitive compare, so two distinct
      // texts never compare equal.
      return c != 0 ? c : a.texts()[0].compare(b.texts()[0]);
    }
  }
}

// The note is closed right after the item source is built, before items is checked or used.
STATUS AddDocument(DBHANDLE dataDb, NOTEID id, const ViewDesign& design, const formula::EvalOptions& options,
                   Collection* out) {
  NOTEHANDLE note;
  STATUS s = NSFNoteOpen(dataDb, id, 0, &note);
  if (s == ERR_NOTE_NOT_FOUND || s == ERR_NOTE_DELETED) return NOERROR;  // deleted since the id list was read
  if (s != NOERROR) return s;
  formula::NoteItemSource items(note);
  NSFNoteClose(note);
  // An item source that could not read the note fails the whole build.
  if (!items.ok()) return ERR_BAD_RECORD;
  // A document the selection rejects is skipped without error.
  if (!design.selection.Selects(items, options)) return NOERROR;
  ViewEntry e{id, {}};
  // Values are pushed in design.columns order, so index keyColumn in an entry is the key.
  for (const ColumnPlan& c : design.columns) e.columns.push_back(ColumnValue(design, c, items, options));
  out->entries.push_back(std::move(e));
  return NOERROR;
}

// A document whose key is a list is listed once under each distinct value,
// so that every entry has one key and the entries of a key sit together.
void ExpandKeys(size_t k, std::vector<ViewEntry>* entries) {
  std::vector<ViewEntry> out;
  for (ViewEntry& e : *entries) {
    const Value key = e.columns[k];
    // Scalars and empty lists keep their entry as it is.
    if (key.size() <= 1) {
      out.push_back(std::move(e));
      continue;
    }
    std::vector<Value> seen;
    for (size_t i = 0; i < key.size(); i++) {
      Value one = key.At(i);
      // Duplicates are found by linear search over the values seen, so a key of "a" : "b" : "a"
      // gives two entries, "a" then "b".
      if (std::find(seen.begin(), seen.end(), one) != seen.end()) continue;
      seen.push_back(one);
      // Each copy keeps every column of the document; only column k is narrowed to one value.
      out.push_back(e);
      out.back().columns[k] = std::move(one);
    }
  }
  *entries = std::move(out);
}

}  // namespace

STATUS BuildCollection(DBHANDLE viewDb, DBHANDLE dataDb, NOTEID viewNoteId, Collection* out) {
  ViewDesign design;
  // Titles and keyColumn are stored as soon as the design loads, so a later failure leaves them in
  // out along with any entries already added.
  STATUS s = ReadDesign(viewDb, viewNoteId, &design, &out->viewUnid);
  if (s != NOERROR) return s;
  for (const ColumnPlan& c : design.columns) out->titles.push_back(c.title);
  out->keyColumn = design.keyColumn;

  HANDLE idsHandle = NULLHANDLE;
  DWORD count = 0;
  if ((s = NSFDbGetNoteIDs(dataDb, NOTE_CLASS_DOCUMENT, &idsHandle, &count)) != NOERROR) return s;
  std::vector<NOTEID> ids(count);
  // The ids are copied out before the memory handle is freed.
  if (count) std::copy_n((const NOTEID*)OSLockObject(idsHandle), count, ids.begin());
  if (idsHandle) OSMemFree(idsHandle);
  // Sorting the ids fixes the evaluation order, and therefore the order of equal-key entries after
  // the stable sort below.
  std::sort(ids.begin(), ids.end());

  formula::EvalOptions options;  // one @Now for the whole collection
  options.now =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  for (NOTEID id : ids)
    if ((s = AddDocument(dataDb, id, design, options, out)) != NOERROR) return s;

  // Without a key column, entries stay in note-id order.
  if (out->keyColumn >= 0) {
    size_t k = (size_t)out->keyColumn;
    // Expansion must come before the sort, so that every key CompareKeys sees is a single value.
    ExpandKeys(k, &out->entries);
    std::stable_sort(out->entries.begin(), out->entries.end(), [k](const ViewEntry& a, const ViewEntry& b) {
      return CompareKeys(a.columns[k], b.columns[k]) < 0;
    });
  }
  return NOERROR;
}

}  // namespace xrq
