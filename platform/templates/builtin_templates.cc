// The design of the built-in templates.
#include "platform/templates/builtin_templates.h"

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"

namespace xrq {
namespace {

TemplateDef ConfigTemplate() {
  TemplateDef t;
  t.file = "xrqcfg.ntf";
  t.title = "XRQ Configuration";
  // Each form lists its fields as name and type pairs; WriteForm uses this order for $FIELDS and
  // for the lines of the form body.
  t.forms = {{"XRQServerConfiguration",
              {{"DominoServerName", TYPE_TEXT},
               {"XRQFTPListenPort", TYPE_NUMBER},
               {"XRQFTPTimeout", TYPE_NUMBER},
               {"XRQFTPDefaultDirectory", TYPE_TEXT},
               {"XRQWorkDirectory", TYPE_TEXT},
               {"XRQPurgeSandbox", TYPE_TEXT},
               {"XRQLogLevel", TYPE_TEXT},
               {"XRQEmailStatus", TYPE_TEXT},
               {"XRQFTPAccessList", TYPE_TEXT_LIST},
               {"XRQDNSName", TYPE_TEXT}}}};
  // The add-in finds its server document by the server's canonical name.
  t.views = {{"($Servers)",
              "SELECT Form = \"XRQServerConfiguration\"",
              {{"DominoServerName", "DominoServerName", true}, {"XRQFTPListenPort", "XRQFTPListenPort", false}}}};
  // No access and no roles make WriteAcl return at once, leaving the ACL as NSFDbCreate made it.
  t.defaultAccess = ACL_LEVEL_NOACCESS;
  return t;
}

TemplateDef LogTemplate() {
  TemplateDef t;
  t.file = "xrqlog.ntf";
  t.title = "XRQ User Log";
  t.forms = {{"Session",
              {{"User", TYPE_TEXT},
               {"Readers", TYPE_TEXT},
               {"AdditionalReaders", TYPE_TEXT},
               {"SessionNumber", TYPE_TEXT},
               {"SessionStatus", TYPE_TEXT},
               {"SessionDate", TYPE_TIME},
               {"SessionLog", TYPE_TEXT_LIST},
               {"HomePageURL", TYPE_TEXT}}}};
  // The log view lists each session note by date, number, user, status and home page.
  t.views = {{"Sessions|($Sessions)",
              "SELECT Form = \"Session\"",
              {{"SessionDate", "SessionDate", true},
               {"SessionNumber", "SessionNumber", false},
               {"User", "User", false},
               {"SessionStatus", "SessionStatus", false},
               {"HomePageURL", "HomePageURL", false}}}};
  // Every user may open the log; the Readers items of each session note
  // narrow that to its own user and the holders of [AllDocReaders].
  t.defaultAccess = ACL_LEVEL_READER;
  // WriteAcl adds each role to the ACL before it sets the default level.
  t.roles = {"[AllDocReaders]"};
  return t;
}

TemplateDef SiteTemplate() {
  // These definitions are copied into several forms below, so a change here affects every form
  // that uses them.
  const TemplateField original{"AssetOriginalFileName", TYPE_TEXT};
  const TemplateField name{"AssetName", TYPE_TEXT};
  const TemplateField before{"HTMLBefore", TYPE_COMPOSITE};
  const TemplateField viewBody{"$$ViewBody", TYPE_TEXT};
  const TemplateField after{"HTMLAfter", TYPE_COMPOSITE};
  TemplateDef t;
  t.file = "xrqdb.ntf";
  t.title = "XRQ Site";
  // ViewAsset and ExtendedViewAsset have the same fields; only their form names differ.
  t.forms = {
      {"HTMLAsset", {original, name, {"HTML", TYPE_COMPOSITE}}},
      {"MediaAsset", {original, name}},
      {"ViewAsset", {original, name, before, viewBody, after}},
      {"ExtendedViewAsset", {original, name, before, viewBody, after}},
      {"HTMLSearchForm", {{"View", TYPE_TEXT}, {"QUERY", TYPE_TEXT}}},
      {"$$ViewTemplate for (media)", {viewBody}},
      {"$$ViewTemplate for (jumpstart)", {viewBody}},
  };
  // Imported URLs address every asset through this view by its AssetName.
  t.views = {
      {"(media)|htmlmedia",
       "SELECT Form = \"HTMLAsset\" | Form = \"MediaAsset\" | Form = \"ViewAsset\" | Form = \"ExtendedViewAsset\"",
       {{"AssetName", "AssetName", true}, {"AssetOriginalFileName", "AssetOriginalFileName", false}}},
      {"(jumpstart)",
       "SELECT Form = \"HTMLAsset\" | Form = \"ViewAsset\" | Form = \"ExtendedViewAsset\"",
       {{"AssetName", "AssetName", true}, {"Form", "Form", false}}},
  };
  // The site template, like the configuration template, keeps the ACL of the new database
  // unchanged.
  t.defaultAccess = ACL_LEVEL_NOACCESS;
  return t;
}

}  // namespace

const std::vector<TemplateDef>& BuiltinTemplates() {
  // Built once, on the first call; C++ makes this local static's initialization thread-safe. The
  // order of this list is the order in which WriteBuiltinTemplates writes the files.
  static const std::vector<TemplateDef> all = {ConfigTemplate(), LogTemplate(), SiteTemplate()};
  return all;
}

}  // namespace xrq
