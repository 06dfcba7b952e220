// Notes, items and their values as the admin tool shows them.
#ifndef XRQ_TOOLS_NOTE_VIEW_H
#define XRQ_TOOLS_NOTE_VIEW_H

#include <string>
#include <vector>

#include "notesapi/global.h"
#include "tools/output.h"
#include "tools/scoped.h"

namespace admin {

std::string NoteClassName(WORD noteClass);
std::string ItemTypeName(WORD type);
std::vector<std::string> ItemFlagNames(WORD flags);
std::string TimeText(const TIMEDATE& td);
std::string NumberText(double value);
std::string UnidText(const UNID& unid);

// Every note id of the classes in mask, in id order.
std::vector<NOTEID> NoteIds(const OpenDb& db, WORD classMask);

// One item's value decoded by its type: text for people (cut to a line
// when brief) and a JSON value for programs.
struct ItemValue {
  std::string text;
  Json json;
};
ItemValue DescribeValue(WORD type, const void* value, DWORD length, bool brief);

// The plain text inside a rich-text value (paragraphs become line breaks).
std::string CompositeText(const void* value, DWORD length);
// Prints the records of a rich-text item (name, signature, length, text)
// and the text they hold.
void PrintCompositeRecords(const std::string& itemName, const void* value, DWORD length);

// The first item that names the note for a listing: its title for design
// notes, a subject, an asset or person name, and so on.
std::string NoteTitle(NOTEHANDLE note);

struct ItemRecord {
  std::string name;
  WORD type;
  WORD flags;
  std::string value;  // raw bytes
};
std::vector<ItemRecord> ReadItems(NOTEHANDLE note);

// The first text value of an item, "" when absent.
std::string ItemText(NOTEHANDLE note, const char* name);

}  // namespace admin

#endif
