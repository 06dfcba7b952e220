// xrq-admin mail list: the memos deposited in mail.box (there is no router,
// so every memo ever sent waits there).
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "tools/admin.h"
#include "tools/note_view.h"
#include "tools/output.h"

namespace admin {

// Lists every document note of mail.box, as a table or as JSON; only the JSON form also carries
// Form, Recipients and Body.
int CmdMailList(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  ctx.args.Positionals(0, 0);
  OpenDb box("mail.box");
  Json list = Json::array();
  TextTable table({"NOTEID", "DATE", "FROM", "SENDTO", "SUBJECT"});
  for (NOTEID id : NoteIds(box, NOTE_CLASS_DOCUMENT)) {
    OpenNote memo(box, id);
    TIMEDATE when = {};
    // When NSFItemGetTime does not yield a ComposedDate, the note's creation time is shown
    // instead.
    if (!NSFItemGetTime(memo.get(), "ComposedDate", &when)) NSFNoteGetInfo(memo.get(), _NOTE_CREATED, &when);
    std::string from = ItemText(memo.get(), "From");
    std::string sendTo = ItemText(memo.get(), "SendTo");
    std::string subject = ItemText(memo.get(), "Subject");
    // The table has no body column, so the text form skips reading Body altogether.
    if (!json) {
      table.Row({std::to_string(id), TimeText(when), from, sendTo, subject});
      continue;
    }
    std::string body;
    const void* value = nullptr;
    DWORD length = 0;
    WORD type = 0;
    // The 4 is the length of "Body". Composite rich text is turned into text by CompositeText, any
    // other type is taken byte for byte, and a memo without Body gives an empty string.
    if (NSFItemInfo(memo.get(), "Body", 4, &type, nullptr, &value, &length) == NOERROR) {
      body = type == TYPE_COMPOSITE ? CompositeText(value, length)
                                    : std::string(static_cast<const char*>(value), length);
    }
    list.push_back(Json{{"id", id},
                        {"date", TimeText(when)},
                        {"form", ItemText(memo.get(), "Form")},
                        {"from", from},
                        {"sendTo", sendTo},
                        {"recipients", ItemText(memo.get(), "Recipients")},
                        {"subject", subject},
                        {"body", body}});
  }
  if (json) {
    PrintJson(list);
  } else {
    table.Print();
  }
  return 0;
}

}  // namespace admin
