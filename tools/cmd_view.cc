// view DB VIEW: the entries of a view's collection as the runtime builds it.
#include <cstdio>
#include <cstring>

#include "notesapi/nif.h"
#include "notesapi/nsfdb.h"
#include "notesapi/status.h"
#include "tools/admin.h"
#include "tools/output.h"
#include "tools/scoped.h"
#include "util/fwtext.h"

namespace admin {
namespace {

// Opens the collection of one view note and closes it in the destructor; copying is deleted so the
// handle is closed only once.
class OpenCollection {
 public:
  // The same database handle is passed as both the view's and the data's database.
  OpenCollection(const OpenDb& db, NOTEID view) {
    Check(NIFOpenCollection(db.get(), db.get(), view, 0, NULLHANDLE, &h_, nullptr, nullptr, nullptr, nullptr),
          "cannot open the view's collection");
  }
  ~OpenCollection() { NIFCloseCollection(h_); }
  OpenCollection(const OpenCollection&) = delete;
  OpenCollection& operator=(const OpenCollection&) = delete;
  HCOLLECTION get() const { return h_; }

 private:
  HCOLLECTION h_ = NULLHANDLE;
};

// Every note id in collection order, reading in as many buffers as the
// collection hands out.
std::vector<NOTEID> EntryIds(HCOLLECTION coll) {
  // Reads the collection in pieces until the signal no longer asks for more; pos carries where
  // each read ends into the next one.
  std::vector<NOTEID> ids;
  COLLECTIONPOSITION pos{};
  WORD signal = SIGNAL_MORE_TO_DO;
  while (signal & SIGNAL_MORE_TO_DO) {
    OwnedMemory buf;
    DWORD got = 0;
    // The signal is cleared before each call, so a call that does not set SIGNAL_MORE_TO_DO ends
    // the loop.
    signal = 0;
    Check(NIFReadEntries(coll, &pos, NAVIGATE_NEXT, 1, NAVIGATE_NEXT, MAXDWORD, READ_MASK_NOTEID, buf.out(), nullptr,
                         nullptr, &got, &signal),
          "cannot read the view's entries");
    // A read that returns no buffer ends the loop even if more was signalled.
    if (buf.get() == NULLHANDLE) break;
    // The buffer holds got note ids in collection order; it is locked only for the copy.
    const NOTEID* p = (const NOTEID*)OSLockObject(buf.get());
    ids.insert(ids.end(), p, p + got);
    OSUnlockObject(buf.get());
  }
  return ids;
}

// "a\nb" gives {"a", "b"}; an empty text gives {""}, and a trailing newline adds an empty last
// column, as "a\n" gives {"a", ""}.
std::vector<std::string> SplitColumns(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) return out;
    start = nl + 1;
  }
}

// Column titles of the collection; numbered when a column has none.
std::vector<std::string> ColumnTitles(HCOLLECTION coll, WORD columns) {
  std::vector<std::string> titles;
  for (WORD c = 0; c < columns; c++) {
    char buf[256] = "";
    // A failed read or an empty title becomes a 1-based name, so column 0 is shown as "COLUMN 1".
    if (NIFGetColumnTitle(coll, c, buf, sizeof buf) != NOERROR || buf[0] == '\0') {
      fw_copy(buf, ("COLUMN " + std::to_string(c + 1)).c_str());
    }
    titles.push_back(buf);
  }
  return titles;
}

}  // namespace

int CmdView(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  std::vector<std::string> words = ctx.args.Positionals(2, 2);
  OpenDb db(words[0]);
  NOTEID viewId = 0;
  // ERR_NOT_FOUND gets a message naming both the view and the database; other failures go to
  // Check.
  STATUS s = NIFFindDesignNote(db.get(), words[1].c_str(), NOTE_CLASS_VIEW, &viewId);
  if (ERR(s) == ERR_NOT_FOUND) throw Failure("no view \"" + words[1] + "\" in " + words[0]);
  Check(s, "cannot look for the view \"" + words[1] + "\"");
  OpenCollection coll(db, viewId);
  DWORD entries = 0;
  WORD columns = 0;
  Check(NIFGetCollectionInfo(coll.get(), &entries, &columns), "cannot read the view's collection");
  std::vector<NOTEID> ids = EntryIds(coll.get());

  Json out = Json::array();
  std::vector<std::string> titles = ColumnTitles(coll.get(), columns);
  std::vector<std::string> head{"NOTEID"};
  head.insert(head.end(), titles.begin(), titles.end());
  TextTable table(head);
  // Entries are addressed by their 1-based position; each one's text is read into a 64 KiB buffer
  // and cut at its first zero byte.
  for (DWORD i = 1; i <= entries; i++) {
    std::string text(65536, '\0');
    Check(NIFGetEntryText(coll.get(), i, text.data(), (DWORD)text.size()), "cannot read entry " + std::to_string(i));
    text.resize(strlen(text.c_str()));
    std::vector<std::string> cols = SplitColumns(text);
    // The id comes from the same position in EntryIds' list, and 0 is used when that list is
    // shorter than the entry count.
    NOTEID id = i <= ids.size() ? ids[i - 1] : 0;
    if (json) {
      Json values = Json::object();
      // JSON keys are the column titles; any column beyond the titles gets its 1-based number as
      // its key.
      for (size_t c = 0; c < cols.size(); c++) values[c < titles.size() ? titles[c] : std::to_string(c + 1)] = cols[c];
      out.push_back({{"noteid", id}, {"columns", values}});
    } else {
      cols.insert(cols.begin(), std::to_string(id));
      table.Row(cols);
    }
  }
  if (json) {
    PrintJson(out);
  } else {
    table.Print();
  }
  return 0;
}

}  // namespace admin
