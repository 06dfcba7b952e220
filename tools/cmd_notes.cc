// xrq-admin notes DB | note DB NOTEID | attachment DB NOTEID NAME --out FILE
#include <strings.h>

#include <filesystem>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "tools/admin.h"
#include "tools/note_view.h"
#include "tools/output.h"

namespace admin {
namespace {

// The header values shared by the notes and note commands.
struct NoteHeader {
  NOTEID id = 0;
  WORD noteClass = 0;
  UNID unid = {};
  TIMEDATE created = {};
  TIMEDATE modified = {};
};

// Each field is filled by its own NSFNoteGetInfo call on the open note.
NoteHeader ReadHeader(NOTEHANDLE note) {
  NoteHeader h;
  NSFNoteGetInfo(note, _NOTE_ID, &h.id);
  NSFNoteGetInfo(note, _NOTE_CLASS, &h.noteClass);
  NSFNoteGetInfo(note, _NOTE_UNID, &h.unid);
  NSFNoteGetInfo(note, _NOTE_CREATED, &h.created);
  NSFNoteGetInfo(note, _NOTE_MODIFIED, &h.modified);
  return h;
}

// Both the notes list and the single note in JSON start from this object, so they share the same
// header keys.
Json HeaderJson(const NoteHeader& h) {
  return Json{{"id", h.id},
              {"class", h.noteClass},
              {"className", NoteClassName(h.noteClass)},
              {"unid", UnidText(h.unid)},
              {"created", TimeText(h.created)},
              {"modified", TimeText(h.modified)}};
}

}  // namespace

// Walks notes of every class and, with --form, keeps only those whose Form item matches.
int CmdNotes(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  std::optional<std::string> form = ctx.args.Option("--form");
  std::string path = ctx.args.Positionals(1, 1)[0];
  OpenDb db(path);
  Json list = Json::array();
  TextTable table({"NOTEID", "CLASS", "FORM", "TITLE"});
  for (NOTEID id : NoteIds(db, NOTE_CLASS_ALL)) {
    OpenNote note(db, id);
    std::string noteForm = ItemText(note.get(), "Form");
    // The comparison ignores case, so --form memo also keeps notes whose Form is "Memo".
    if (form && strcasecmp(form->c_str(), noteForm.c_str()) != 0) continue;
    NoteHeader h = ReadHeader(note.get());
    std::string title = NoteTitle(note.get());
    if (json) {
      Json j = HeaderJson(h);
      j["form"] = noteForm;
      j["title"] = title;
      list.push_back(j);
    } else {
      // Titles are cut to 60 characters in the table only; the JSON form keeps them whole.
      table.Row({std::to_string(id), NoteClassName(h.noteClass), noteForm, Shorten(title, 60)});
    }
  }
  if (json) {
    PrintJson(list);
  } else {
    table.Print();
  }
  return 0;
}

int CmdNote(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  std::vector<std::string> pos = ctx.args.Positionals(2, 2);
  // The note id is parsed before the database is opened, so a malformed id is reported without
  // touching the database.
  NOTEID id = ParseNoteId(pos[1]);
  OpenDb db(pos[0]);
  OpenNote note(db, id);
  NoteHeader h = ReadHeader(note.get());
  std::vector<ItemRecord> items = ReadItems(note.get());
  if (json) {
    Json out = HeaderJson(h);
    Json list = Json::array();
    for (const ItemRecord& item : items) {
      // The JSON form calls DescribeValue with false and uses v.json, while the text form below
      // passes true and uses v.text.
      ItemValue v = DescribeValue(item.type, item.value.data(), (DWORD)item.value.size(), false);
      list.push_back(Json{{"name", item.name},
                          {"type", item.type},
                          {"typeName", ItemTypeName(item.type)},
                          {"flags", item.flags},
                          {"flagNames", ItemFlagNames(item.flags)},
                          {"value", v.json}});
    }
    out["items"] = list;
    PrintJson(out);
    return 0;
  }
  // The created and modified times are labelled UTC in this output.
  PrintFields({{"note", std::to_string(h.id)},
               {"class", NoteClassName(h.noteClass)},
               {"unid", UnidText(h.unid)},
               {"created", TimeText(h.created) + " UTC"},
               {"modified", TimeText(h.modified) + " UTC"}});
  printf("\n");
  TextTable table({"ITEM", "TYPE", "FLAGS", "VALUE"});
  for (const ItemRecord& item : items) {
    ItemValue v = DescribeValue(item.type, item.value.data(), (DWORD)item.value.size(), true);
    table.Row({item.name, ItemTypeName(item.type), Join(ItemFlagNames(item.flags), ","), v.text});
  }
  table.Print();
  // After the item table, each composite item's records are printed in item order.
  for (const ItemRecord& item : items) {
    if (item.type == TYPE_COMPOSITE) PrintCompositeRecords(item.name, item.value.data(), (DWORD)item.value.size());
  }
  return 0;
}

int CmdAttachment(Context& ctx) {
  std::optional<std::string> out = ctx.args.Option("--out");
  std::vector<std::string> pos = ctx.args.Positionals(3, 3);
  if (!out || out->empty()) throw UsageError("--out FILE is needed");
  NOTEID id = ParseNoteId(pos[1]);
  OpenDb db(pos[0]);
  OpenNote note(db, id);
  DWORD size = 0;
  // Asking for the size first gives the "no attachment" message when the name does not exist on
  // the note, and supplies the byte count printed at the end.
  Check(NSFNoteAttachmentSize(note.get(), pos[2].c_str(), &size), "no attachment " + pos[2] + " on note " + pos[1]);
  // The target is made absolute, so both the error message and the "wrote" line show the full
  // path.
  std::string target = std::filesystem::absolute(*out).string();
  Check(NSFNoteExtractFile(note.get(), pos[2].c_str(), target.c_str()), "cannot write " + target);
  printf("wrote %s (%lu bytes)\n", target.c_str(), (unsigned long)size);
  return 0;
}

}  // namespace admin
