// xrq-admin db list | db show DB
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "notesapi/nsfdb.h"
#include "tools/acl_view.h"
#include "tools/admin.h"
#include "tools/note_view.h"
#include "tools/output.h"

namespace admin {
namespace {

// The extension is lowercased first, so "Mail.NSF" counts; only .nsf, .ntf and .box files are
// listed.
bool IsDatabaseFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return (char)tolower(c); });
  return ext == ".nsf" || ext == ".ntf" || ext == ".box";
}

// Every database file below the data directory, relative, sorted. Links
// are not followed: whatever they point at is not the server's.
std::vector<std::string> DatabaseFiles(const std::string& dataDir) {
  std::vector<std::string> out;
  std::error_code ec;
  // Directories that deny permission are skipped rather than ending the walk; only a failure to
  // open dataDir itself throws.
  auto it = std::filesystem::recursive_directory_iterator(
      dataDir, std::filesystem::directory_options::skip_permission_denied, ec);
  if (ec) throw Failure("cannot read " + dataDir + ": " + ec.message());
  for (; it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // An error while advancing ends the walk early; the files found so far are still returned,
    // sorted.
    if (ec) break;
    // is_regular_file follows a link, so the separate is_symlink test is what leaves out links to
    // files. Paths are stored relative to dataDir, e.g. "mail/a.nsf".
    if (!it->is_regular_file(ec) || it->is_symlink(ec) || !IsDatabaseFile(it->path())) continue;
    out.push_back(std::filesystem::relative(it->path(), dataDir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Extracts one field, such as the title, from an info buffer filled by NSFDbInfoGet.
std::string InfoField(const char* info, WORD what) {
  char buf[NSF_INFO_SIZE];
  NSFDbInfoParse(info, what, buf, sizeof buf);
  return buf;
}

}  // namespace

int CmdDbList(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  ctx.args.Positionals(0, 0);
  Json list = Json::array();
  TextTable table({"DATABASE", "TITLE"});
  for (const std::string& path : DatabaseFiles(ctx.dataDir)) {
    DBHANDLE db;
    STATUS err = NSFDbOpen(path.c_str(), &db);
    std::string title;
    if (err == NOERROR) {
      char info[NSF_INFO_SIZE];
      // The handle is closed whether or not the info read succeeded, and err keeps that read's
      // status for the output below.
      err = NSFDbInfoGet(db, info);
      if (err == NOERROR) title = InfoField(info, INFOPARSE_TITLE);
      NSFDbClose(db);
    }
    // One unreadable file does not hide the others.
    if (err != NOERROR) {
      list.push_back(Json{{"path", path}, {"error", StatusText(err)}});
      table.Row({path, "(" + StatusText(err) + ")"});
    } else {
      list.push_back(Json{{"path", path}, {"title", title}});
      table.Row({path, title});
    }
  }
  // Both the JSON list and the table are built for every file; only the chosen one is printed.
  if (json) {
    PrintJson(list);
  } else {
    table.Print();
  }
  return 0;
}

int CmdDbShow(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  std::string path = ctx.args.Positionals(1, 1)[0];
  OpenDb db(path);
  char info[NSF_INFO_SIZE];
  Check(NSFDbInfoGet(db.get(), info), "cannot read the information of " + path);
  WORD build = 0;
  Check(NSFDbGetBuildVersion(db.get(), &build), "cannot read the build of " + path);
  char fullPath[MAXPATH];
  Check(NSFDbPathGet(db.get(), fullPath, sizeof fullPath), "cannot read the path of " + path);
  struct stat st = {};
  // The stat result is not checked; st starts zeroed, so a failed stat reports a size of 0.
  stat((ctx.dataDir + "/" + fullPath).c_str(), &st);

  size_t documents = NoteIds(db, NOTE_CLASS_DOCUMENT).size();
  size_t forms = NoteIds(db, NOTE_CLASS_FORM).size();
  size_t views = NoteIds(db, NOTE_CLASS_VIEW).size();
  size_t all = NoteIds(db, NOTE_CLASS_ALL).size();
  // Other notes are those counted under NOTE_CLASS_ALL beyond documents, forms and views. std::min
  // stops the unsigned subtraction from wrapping: with all 10 and the three adding to 12, other is
  // 0.
  size_t other = all - std::min(all, documents + forms + views);
  AclView acl = ReadAcl(db);
  const AclEntryView* def = nullptr;
  for (const AclEntryView& e : acl.entries) {
    // There is no break, so if the default name appeared more than once the last match would be
    // used.
    if (e.name == ACL_DEFAULT_NAME) def = &e;
  }
  std::string defaultLevel = def != nullptr ? AclLevelName(def->level) : "(none)";

  if (json) {
    Json entries = Json::array();
    for (const AclEntryView& e : acl.entries) entries.push_back(AclEntryJson(e));
    PrintJson(Json{{"path", fullPath},
                   {"title", InfoField(info, INFOPARSE_TITLE)},
                   {"categories", InfoField(info, INFOPARSE_CATEGORIES)},
                   {"class", InfoField(info, INFOPARSE_CLASS)},
                   {"designClass", InfoField(info, INFOPARSE_DESIGN_CLASS)},
                   {"build", build},
                   {"size", (long long)st.st_size},
                   {"notes", Json{{"documents", documents}, {"forms", forms}, {"views", views}, {"other", other}}},
                   {"acl", Json{{"default", defaultLevel}, {"entries", entries}, {"roles", acl.roles}}}});
    return 0;
  }
  std::vector<std::string> managers;
  for (const AclEntryView& e : acl.entries) {
    // Only entries at exactly manager level are listed as managers; the JSON output gives every
    // entry instead.
    if (e.level == ACL_LEVEL_MANAGER) managers.push_back(e.name);
  }
  PrintFields({
      {"path", fullPath},
      {"title", InfoField(info, INFOPARSE_TITLE)},
      {"categories", InfoField(info, INFOPARSE_CATEGORIES)},
      {"class", InfoField(info, INFOPARSE_CLASS)},
      {"design class", InfoField(info, INFOPARSE_DESIGN_CLASS)},
      {"build", std::to_string(build)},
      {"size", std::to_string((long long)st.st_size) + " bytes"},
      {"documents", std::to_string(documents)},
      {"forms", std::to_string(forms)},
      {"views", std::to_string(views)},
      {"other notes", std::to_string(other)},
      {"acl default", defaultLevel},
      {"acl entries", std::to_string(acl.entries.size())},
      {"acl managers", Join(managers, ", ")},
      {"acl roles", Join(acl.roles, " ")},
  });
  return 0;
}

}  // namespace admin
