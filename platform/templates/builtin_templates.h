// The templates the runtime ships: their design written out as data, and
// the writer that turns a definition into a template database.
#ifndef XRQ_PLATFORM_TEMPLATES_BUILTIN_TEMPLATES_H
#define XRQ_PLATFORM_TEMPLATES_BUILTIN_TEMPLATES_H

#include <string>
#include <vector>

#include "notesapi/global.h"
#include "platform/view/view_design.h"

namespace xrq {

struct TemplateField {
  std::string name;
  WORD type;  // TYPE_TEXT, TYPE_TEXT_LIST, TYPE_NUMBER, TYPE_TIME, TYPE_COMPOSITE
};

struct TemplateForm {
  std::string title;  // '|'-separated aliases allowed
  std::vector<TemplateField> fields;
};

struct TemplateView {
  std::string title;
  std::string selection;  // formula text
  std::vector<ViewColumnDef> columns;
};

struct TemplateDef {
  std::string file;  // relative to the data directory
  std::string title;
  std::vector<TemplateForm> forms;
  std::vector<TemplateView> views;
  WORD defaultAccess;              // level of -Default-
  std::vector<std::string> roles;  // e.g. "[AllDocReaders]"
};

// xrqcfg.ntf, xrqlog.ntf and xrqdb.ntf.
const std::vector<TemplateDef>& BuiltinTemplates();

// Writes the template database unless its file exists already (an existing
// file is never touched). The database is built under a temporary name and
// renamed into place only when complete, so a failed run leaves no half
// template that a later run would keep. *created tells which happened.
STATUS WriteTemplate(const TemplateDef& def, bool* created);

// Every built-in template; the files it wrote go into *created.
STATUS WriteBuiltinTemplates(std::vector<std::string>* created);

}  // namespace xrq

#endif
