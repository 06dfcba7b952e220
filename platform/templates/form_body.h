// The rich-text items of a template form: $Info (the form's attributes)
// and $Body (one labelled field per line), in the same records the add-in
// writes for the forms it generates, so one reader serves both.
#ifndef XRQ_PLATFORM_TEMPLATES_FORM_BODY_H
#define XRQ_PLATFORM_TEMPLATES_FORM_BODY_H

#include <string>

#include "notesapi/global.h"
#include "platform/templates/builtin_templates.h"

namespace xrq {

// Values without a leading type word, as NSFItemAppend takes them.
STATUS FormInfoValue(std::string* out);
STATUS FormBodyValue(const TemplateForm& form, std::string* out);

}  // namespace xrq

#endif
