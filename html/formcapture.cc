/*
 * Captures a page's HTML form during pass 1. addformref turns the page's first form that posts to
 * no action into a FormData with its own view, which selects documents by the form's name.
 * addinput, addselect and addtextarea then add fields to that form, and they all require that
 * page->form has been set. Repeated INPUTs with one name, such as the boxes of a check-box or
 * radio group, merge into one field whose value arguments become keywords. Each captured INPUT or
 * SELECT field gets one column in the form's view. formtag records the success and failure targets
 * given by a dominoform tag.
 */
#include "html/formcapture.h"

#include <string.h>

#include "host/loglevel.h"
#include "html/tagargs.h"
#include "notesapi/addin.h"
#include "sessionlog/userlog.h"
#include "util/fwtext.h"

// Capacity of argument values read here; each buffer holds one more byte for the terminator.
#define ARGLEN 255
// Field names are read to this many characters; the field keeps one less.
#define NAMELEN 32

// FIELDNODE.type while an INPUT is classified; neither is ever kept.
#define FIELD_NONE 0
#define FIELD_INVALID -1

// Problems the uploader should see go both to the server log and to the session log.
static void reportform(Site* site, const char* text) {
  AddInLogMessageText("XRQIMP: %s", 0, text);
  addsessionlog(site, text);
}

// The page's file name up to its last '.', for a form that names none.
static void formnamefrompage(const PageNode* page, char* name, size_t size) {
  AddInLogMessageText("XRQIMP: Using name of page as form name", 0);
  const char* dot = strrchr(page->name, '.');
  // The name runs up to the last '.' of the page name, so "contact.html" gives "contact" and
  // "a.b.htm" gives "a.b"; a name without a dot is used whole.
  fw_copyn(name, size, page->name, dot != NULL ? (size_t)(dot - page->name) : strlen(page->name));
}

void addformref(Site* site, PageNode* page, const char* tag) {
  logabove(3, 0, "XRQIMP: IN addformref()");
  char name[ARGLEN + 1];
  // A form with no name argument, or with an empty one, is named after its page.
  if (findarg("name", tag) < 0) {
    AddInLogMessageText("XRQIMP: FORM Found, but no name argument!", 0);
    formnamefrompage(page, name, sizeof name);
  } else {
    getarg("name", tag, name);
    // Backslashes become '/', so the name reads the same whichever separator the page used.
    fw_replacechar(name, '\\', '/');
    if (name[0] == '\0') {
      AddInLogMessageText("XRQIMP: FORM Found, but name argument is null!", 0);
      formnamefrompage(page, name, sizeof name);
    }
  }

  // Only a form that posts to no action of its own can become a Notes form.
  if (findarg("method", tag) >= 0) {
    char method[NAMELEN + 1];
    getarg("method", tag, method);
    // A method other than post (compared in any case), or a post to a non-empty action, leaves the
    // page without a form; a form with no method argument is always accepted.
    if (fw_casecmp(method, "post") != 0) return;
    char action[ARGLEN + 1];
    if (getarg("action", tag, action) > 0) return;
  }

  // Only the first accepted form of a page is captured; later forms are reported to the session
  // log and ignored.
  if (page->flags & PAGE_HAS_FORM) {
    char text[512];
    fw_format(text, sizeof text, " FORM Found, but there's already a form on this page (%s)!", page->name);
    reportform(site, text);
    return;
  }
  FormData* form = pageaddform(page);
  if (form == NULL) {
    AddInLogMessageText("XRQIMP: UNABLE to malloc() FormData!", 0);
    return;
  }
  // The flag is set before the view is made, so even if the view allocation fails the page still
  // counts as having its form.
  page->flags |= PAGE_HAS_FORM;
  fw_copy(form->name, name);

  VIEWDEF* view = siteaddview(site);
  if (view == NULL) {
    AddInLogMessageText("XRQIMP: unabel to malloc() for view!", 0);
    return;
  }
  form->view = view;
  fw_copy(view->name, form->name);
  view->db = form->db;
  // A form named Order, for example, gets the selection ((FORM = "Order")).
  fw_format(view->selection, sizeof view->selection, "((FORM = \"%s\"))", form->name);
  view->autocreate = 1;
}

void formtag(Site* site, PageNode* page, const char* tag) {
  (void)site;
  FormData* form = page->form;
  if (form == NULL) {
    AddInLogMessageText("XRQIMP: DOMINOFORM encountered on page with no FORM tag (%s)", 0, page->name);
    return;
  }
  char success[ARGLEN + 1];
  char failure[ARGLEN + 1];
  char create[ARGLEN + 1];
  if (getarg("success", tag, success) == 0) logabove(3, 0, "XRQIMP: DOMINOFORM encountered with no Success arg");
  if (getarg("failure", tag, failure) == 0) logabove(3, 0, "XRQIMP: DOMINOFORM encountered with no Failure arg");
  // The flag changes only when the argument is present and non-empty: "yes" in any case sets 1,
  // any other value sets 0.
  if (getarg("autocreateview", tag, create) > 0) form->autocreateview = fw_casecmp(create, "yes") == 0 ? 1 : 0;
  fw_copy(form->success, success);
  fw_copy(form->failure, failure);
  logabove(3, 0, "XRQIMP: DOMINOFORM, succes='%s' failure='%s'", form->success, form->failure);
}

// The lookup is case-insensitive and the first match wins, so "Name" and "NAME" in one form are
// one field.
static FIELDNODE* findfield(FormData* form, const char* name) {
  for (FIELDNODE* f = form->fields; f != NULL; f = f->next) {
    if (fw_casecmp(f->name, name) == 0) return f;
  }
  return NULL;
}

// The field type of an INPUT's type value.
static int inputfieldtype(const char* type) {
  static const struct {
    const char* name;
    int type;
  } types[] = {
      {"text", FIELD_TEXT},
      {"button", FIELD_NONE},
      {"checkbox", FIELD_KEYWORDS_SINGLE},
      {"hidden", FIELD_TEXT},
      {"password", FIELD_TEXT},
      {"radio", FIELD_KEYWORDS_MULTI},
      {"reset", FIELD_NONE},
      {"submit", FIELD_NONE},
      {"file", FIELD_NONE},
      {"image", FIELD_NONE},
  };
  for (const auto& row : types) {
    if (fw_casecmp(type, row.name) == 0) return row.type;
  }
  return FIELD_INVALID;
}

void addinput(Site* site, PageNode* page, const char* tag) {
  FormData* form = page->form;
  if (form == NULL) {
    AddInLogMessageText("XRQIMP: Field (INPUT) encountered without a FORM, ignored", 0);
    return;
  }
  char text[512];
  if (findarg("name", tag) < 0) {
    fw_format(text, sizeof text, "Field (INPUT) encountered without a NAME(page '%s')", page->name);
    reportform(site, text);
    return;
  }
  char read[NAMELEN + 1];
  getarg("name", tag, read);
  char type[ARGLEN + 1];
  // A nameless submit or reset button is skipped silently; any other nameless input is reported.
  if (read[0] == '\0') {
    getarg("type", tag, type);
    if (fw_casecmp(type, "submit") == 0 || fw_casecmp(type, "reset") == 0) return;
    fw_format(text, sizeof text, "FIELD (INPUT) encountered with NULL Name (page '%s')", page->name);
    reportform(site, text);
    return;
  }
  // A missing type means a text input, as HTML defines it.
  if (getarg("type", tag, type) == 0) fw_copy(type, "text");

  // Compare by the name as the field keeps it.
  char name[sizeof(((FIELDNODE*)0)->name)];
  // Copying into a buffer the size of the field's own name cuts the name the way the field stores
  // it, so the lookup compares names of equal form.
  fw_copy(name, read);
  FIELDNODE* field = findfield(form, name);
  int isnew = field == NULL;
  // Only the first INPUT of a name creates a field; later ones with the same name update it and
  // add their values as keywords.
  if (isnew) {
    field = newfield(name);
    if (field == NULL) {
      AddInLogMessageText("XRQIMP: ERROR malloc()'ing for FIELDNODE!", 0);
      return;
    }
  }

  int kind = inputfieldtype(type);
  if (kind == FIELD_INVALID) {
    AddInLogMessageText("XRQIMP: INVALID Field Type '%s' in field '%s' or form '%s'", 0, type, name, form->name);
  }
  if (kind == FIELD_INVALID || kind == FIELD_NONE) {
    // A new field of an uncaptured type never joined the form, so freeing it here leaves nothing
    // behind.
    if (isnew) freefield(field);
    return;
  }
  field->type = kind;
  if (kind == FIELD_KEYWORDS_SINGLE || kind == FIELD_KEYWORDS_MULTI) {
    if (findarg("value", tag) < 0) {
      // Without a value a new choice field is dropped; a known one keeps its type.
      if (isnew) freefield(field);
      return;
    }
    char value[ARGLEN + 1];
    // A value argument that is present but empty is logged and adds no keyword, yet the field is
    // still kept.
    if (getarg("value", tag, value) == 0) {
      AddInLogMessageText("XRQIMP: INPUT encountered (part of kw list) but no value specified!", 0);
    } else {
      addkeyword(field, value);
    }
    field->kwstyle = kind == FIELD_KEYWORDS_SINGLE ? KWSTYLE_CHECKBOX : KWSTYLE_RADIO;
  }
  // Only a new field is appended; addcolumn skips titles already present, so a repeated INPUT adds
  // no second column.
  if (isnew) formappendfield(form, field);
  addcolumn(form, field->name);
}

// The SELECT and TEXTAREA tags: a new field every time. Returns it, appended
// to the form, or NULL after the tag was refused.
static FIELDNODE* addlistfield(Site* site, PageNode* page, const char* tag, const char* what) {
  FormData* form = page->form;
  if (form == NULL) {
    AddInLogMessageText("XRQIMP: Field (%s) encountered without a FORM, ignored", 0, what);
    return NULL;
  }
  char text[512];
  if (findarg("name", tag) < 0) {
    fw_format(text, sizeof text, "Field (%s) encountered without a NAME(page '%s')", what, page->name);
    reportform(site, text);
    return NULL;
  }
  char name[NAMELEN + 1];
  // An empty name argument is refused just like a missing one.
  if (getarg("name", tag, name) == 0) {
    fw_format(text, sizeof text, "Field (%s) encountered with NULL Name(page '%s')", what, page->name);
    reportform(site, text);
    return NULL;
  }
  FIELDNODE* field = newfield(name);
  if (field == NULL) {
    AddInLogMessageText("XRQIMP: ERROR malloc()'ing for FIELDNODE!", 0);
    return NULL;
  }
  if (strcmp(what, "TEXTAREA") == 0) {
    field->type = FIELD_TEXTAREA;
  } else {
    // A bare "multiple" without '=' is no argument and gives a single choice.
    field->type = findarg("multiple", tag) >= 0 ? FIELD_KEYWORDS_MULTI : FIELD_KEYWORDS_SINGLE;
  }
  formappendfield(form, field);
  return field;
}

void addselect(Site* site, PageNode* page, const char* tag) {
  FIELDNODE* field = addlistfield(site, page, tag, "SELECT");
  if (field != NULL) addcolumn(page->form, field->name);
}

// TEXTAREA fields get no view column; only INPUT and SELECT fields do.
void addtextarea(Site* site, PageNode* page, const char* tag) {
  addlistfield(site, page, tag, "TEXTAREA");
}

void addkeyword(FIELDNODE* field, const char* value) {
  if (fieldaddkeyword(field, value) == NULL) {
    AddInLogMessageText("XRQIMP: unable to malloc() for FIELDKWNODE!", 0);
  }
}

void addcolumn(FormData* form, const char* fieldName) {
  VIEWDEF* view = form->view;
  // A form without a view gets no columns.
  if (view == NULL) return;
  for (ColumnNode* col = view->columns; col != NULL; col = col->next) {
    // The title comparison ignores case, so a column already made for "Email" also serves "EMAIL".
    if (fw_casecmp(col->title, fieldName) == 0) return;
  }
  // The field name is given for both text arguments of the new column.
  if (viewaddcolumn(view, fieldName, fieldName) == NULL) {
    AddInLogMessageText("XRQIMP: unable to malloc() for a column node", 0);
  }
}
