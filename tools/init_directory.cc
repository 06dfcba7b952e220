// Init steps of the directory and the templates: the views and password
// salt of names.nsf, and the built-in templates. Both complete what is
// missing and never replace what exists.
#include <sys/stat.h>

#include "notesapi/nsfdb.h"
#include "platform/directory/directory_design.h"
#include "platform/templates/builtin_templates.h"
#include "tools/admin.h"
#include "tools/init_steps.h"

namespace admin {

void InitDirectoryDesign(InitContext& ctx) {
  std::vector<std::string> done;
  Check(xrq::InitDirectory("names.nsf", &done), "cannot set up the views and password salt of names.nsf");
  if (done.empty()) ctx.Did("names.nsf: views and password salt present, left alone");
  for (const std::string& d : done) ctx.Did(d);
}

void InitTemplates(InitContext& ctx) {
  std::vector<std::string> unusable;
  for (const xrq::TemplateDef& def : xrq::BuiltinTemplates()) {
    bool created = false;
    Check(xrq::WriteTemplate(def, &created), "cannot write the template " + def.file);
    if (created) {
      ctx.Did(def.file + ": created (\"" + def.title + "\")");
      continue;
    }
    DBHANDLE db = NULLHANDLE;
    STATUS s = NSFDbOpen(def.file.c_str(), &db);
    if (s != NOERROR) {
      unusable.push_back(def.file + " (" + StatusText(s) + ")");
      continue;
    }
    NSFDbClose(db);
    ctx.Did(def.file + ": exists, left alone");
  }
  if (unusable.empty()) return;
  // Such a file is never overwritten: the administrator decides what
  // happens to it.
  std::string list;
  for (const std::string& u : unusable) list += (list.empty() ? "" : ", ") + u;
  throw Failure("not usable as templates, left alone: " + list);
}

}  // namespace admin
