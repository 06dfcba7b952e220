// The items of an open note as a formula ItemSource. The items are read
// once, when the source is made: the note must stay open (and unchanged)
// only for that call.
#ifndef XRQ_PLATFORM_FORMULA_NOTE_ITEMS_H
#define XRQ_PLATFORM_FORMULA_NOTE_ITEMS_H

#include <map>
#include <string>

#include "notesapi/global.h"
#include "platform/formula/evaluate.h"

namespace xrq::formula {

class NoteItemSource : public ItemSource {
 public:
  explicit NoteItemSource(NOTEHANDLE note);
  bool ok() const { return ok_; }  // false when the note could not be read

  bool GetItem(const std::string& name, Value* out) const override;
  int64_t Created() const override { return created_; }
  int64_t Modified() const override { return modified_; }
  std::string UniversalId() const override { return unid_; }
  uint32_t NoteId() const override { return noteId_; }

  // One item's value as the language sees it: text, text list, number and
  // time items; any other type reads as "".
  static Value Decode(WORD type, const void* value, DWORD length);

 private:
  bool ok_ = false;
  std::map<std::string, Value> items_;  // lower-case name; the first item of a name
  int64_t created_ = 0, modified_ = 0;
  std::string unid_;
  uint32_t noteId_ = 0;
};

}  // namespace xrq::formula

#endif
