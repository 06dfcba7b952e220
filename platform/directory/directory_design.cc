/*
 * Gives a directory database the design that name lookups and password hashing rely on.
 * InitDirectory opens the database, creating and titling it when it is missing. It then writes
 * each view in the static Views() table, but only when no view of that title exists. Last, it has
 * directory_settings add the password salt if there is none. Each step taken is appended to the
 * optional done list through Note, and an error stops the sequence at that step, keeping what was
 * already written.
 */
#include "platform/directory/directory_design.h"

#include "notesapi/nsfdb.h"
#include "notesapi/status.h"
#include "platform/directory/directory_settings.h"
#include "platform/directory/scoped_handles.h"
#include "platform/view/view_design.h"

namespace xrq {

const char kUsersView[] = "($Users)";
const char kGroupsView[] = "($VIMGroups)";
const char kPersonForm[] = "Person";
const char kGroupForm[] = "Group";

namespace {

// One view of the design: its title, its selection formula and the column definitions that are
// passed unchanged to WriteViewNote.
struct DirectoryView {
  const char* title;
  const char* selection;
  std::vector<ViewColumnDef> columns;
};

// A person is found under every full-name variant, short name and internet
// address, and under the common name alone ("Jane Doe" of
// "CN=Jane Doe/OU=Sales/O=Acme"). Items a person lacks give no empty key.
const std::vector<DirectoryView>& Views() {
  // Built once on first call; the titles come from the exported constants, so lookups by
  // kUsersView and kGroupsView find exactly these views.
  static const std::vector<DirectoryView> views = {
      {kUsersView,
       "SELECT Form = \"Person\"",
       {{"Names", "@Trim(FullName : ShortName : InternetAddress : @Name([CN]; FullName))", true},
        {"FullName", "FullName", false}}},
      {kGroupsView, "SELECT Form = \"Group\"", {{"ListName", "ListName", true}, {"Members", "Members", false}}},
  };
  return views;
}

void Note(std::vector<std::string>* done, const std::string& line) {
  if (done != nullptr) done->push_back(line);
}

STATUS OpenOrCreate(const std::string& path, ScopedDb* db, std::vector<std::string>* done) {
  STATUS s = NSFDbOpen(path.c_str(), db->out());
  // Only a missing database falls through to creation; success or any other error is returned as
  // is, so an existing directory is never recreated.
  if (ERR(s) != ERR_NOEXIST) return s;
  if ((s = NSFDbCreate(path.c_str())) != NOERROR) return s;
  if ((s = NSFDbOpen(path.c_str(), db->out())) != NOERROR) return s;
  char info[NSF_INFO_SIZE];
  // Setting the title is best effort: if the info cannot be read or written, the database stays
  // untitled but open, and it is still reported as created.
  if (NSFDbInfoGet(db->get(), info) == NOERROR) {
    NSFDbInfoModify(info, INFOPARSE_TITLE, "Directory");
    NSFDbInfoSet(db->get(), info);
  }
  Note(done, path + ": created (\"Directory\")");
  return NOERROR;
}

}  // namespace

STATUS InitDirectory(const std::string& path, std::vector<std::string>* done) {
  ScopedDb db;
  STATUS s = OpenOrCreate(path, &db, done);
  if (s != NOERROR) return s;
  for (const DirectoryView& v : Views()) {
    NOTEID id;
    s = NIFFindDesignNote(db.get(), v.title, NOTE_CLASS_VIEW, &id);
    // A view already present is kept as it is, even if its design differs from the table.
    if (s == NOERROR) continue;
    if (ERR(s) != ERR_NOT_FOUND) return s;
    if ((s = WriteViewNote(db.get(), v.title, v.selection, v.columns, nullptr)) != NOERROR) return s;
    Note(done, path + ": view " + v.title + " created");
  }
  bool created = false;
  // The salt comes last, so a run that fails on a view leaves the salt unwritten until the next
  // run.
  if ((s = EnsurePasswordSalt(db.get(), &created)) != NOERROR) return s;
  if (created) Note(done, path + ": password salt created");
  return NOERROR;
}

}  // namespace xrq
