// xrq-admin config show [--json] | config set ITEM VALUE [VALUE...] |
// config unset ITEM: this server's document in xrqcfg.nsf. A missing
// xrqcfg.nsf is created first, with the add-in's own defaults.
#include <math.h>
#include <strings.h>
#include <stdlib.h>

#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "config/config.h"
#include "notesapi/names.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "tools/admin.h"
#include "tools/output.h"
#include "util/fwtext.h"

namespace admin {
namespace {

// Items the add-in reads as numbers: written as number items when created
// here, so that "config set" never turns one into text.
const char* const kNumberItems[] = {"XRQFTPListenPort", "XRQFTPTimeout"};
// Items the add-in reads as text lists.
const char* const kListItems[] = {"XRQFTPAccessList"};

// Compares without regard to case, so "xrqftplistenport" matches the number item list.
bool Among(const std::string& name, const char* const* names, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (strcasecmp(name.c_str(), names[i]) == 0) return true;
  }
  return false;
}

// The name the process runs under is what this tool uses as the server's name; any error from the
// lookup throws Failure.
std::string ServerName() {
  char name[MAXUSERNAME + 1] = "";
  Check(SECKFMGetUserName(name), "cannot read the server's name");
  return name;
}

// xrqcfg.nsf opened, created first when it does not exist.
class ConfigDb {
 public:
  // Only ERR_NOEXIST leads to creation; any other open error goes straight to Check. If
  // canonicalizing fails, the name as read is passed to createconfigdb. After creating the
  // database, the open is retried once and that status is checked.
  ConfigDb() {
    STATUS status = NSFDbOpen(CONFIG_DB_NAME, &db_);
    if (ERR(status) == ERR_NOEXIST) {
      std::string server = ServerName();
      char canonical[MAXUSERNAME + 1];
      WORD length = 0;
      if (DNCanonicalize(0, nullptr, server.c_str(), canonical, sizeof canonical, &length) != NOERROR) {
        fw_copy(canonical, server.c_str());
      }
      if (createconfigdb(canonical) != 0) throw Failure("cannot create " CONFIG_DB_NAME " (see xrq.log)");
      status = NSFDbOpen(CONFIG_DB_NAME, &db_);
    }
    Check(status, "cannot open " CONFIG_DB_NAME);
  }
  // The destructor closes the handle; copying is deleted so two objects never close the same
  // handle.
  ~ConfigDb() { NSFDbClose(db_); }
  ConfigDb(const ConfigDb&) = delete;
  ConfigDb& operator=(const ConfigDb&) = delete;
  DBHANDLE get() const { return db_; }

 private:
  DBHANDLE db_ = NULLHANDLE;
};

class ServerDoc {
 public:
  // A nonzero result from openserverdoc throws, so a constructed ServerDoc always holds an open
  // note.
  explicit ServerDoc(const ConfigDb& db) : server_(ServerName()) {
    if (openserverdoc(db.get(), server_.c_str(), &note_, true) != 0) {
      throw Failure("no readable server document for " + server_ + " in " CONFIG_DB_NAME " (see xrq.log)");
    }
  }
  ~ServerDoc() { NSFNoteClose(note_); }
  ServerDoc(const ServerDoc&) = delete;
  ServerDoc& operator=(const ServerDoc&) = delete;
  NOTEHANDLE get() const { return note_; }
  const std::string& server() const { return server_; }
  // Changes made through get() reach the database only here; the destructor closes the note
  // without storing it.
  void Save() { Check(NSFNoteUpdate(note_, 0), "cannot store the server document"); }

 private:
  std::string server_;
  NOTEHANDLE note_ = NULLHANDLE;
};

struct ItemRef {
  std::string name;
  WORD type;
};

// NSFItemScan callback: records each item's name and type in the vector passed as ctx, ignoring
// the other arguments, so values are read later by name.
STATUS CollectItem(void* ctx, const char* name, WORD type, WORD, const void*, DWORD) {
  static_cast<std::vector<ItemRef>*>(ctx)->push_back({name, type});
  return NOERROR;
}

// Each entry is read into a 1024-byte buffer, and the returned length n sets the string's size.
std::vector<std::string> TextValues(NOTEHANDLE note, const std::string& name) {
  std::vector<std::string> values;
  WORD count = NSFItemGetTextListEntries(note, name.c_str());
  for (WORD i = 0; i < count; i++) {
    char buf[1024];
    WORD n = NSFItemGetTextListEntry(note, name.c_str(), i, buf, sizeof buf);
    values.emplace_back(buf, n);
  }
  return values;
}

std::string NumberText(NUMBER value) {
  char buf[64];
  // Whole values below 1e15 print without a decimal point, e.g. 21 as "21"; fractions and larger
  // values use %g, e.g. 2.5 as "2.5".
  if (value == floor(value) && fabs(value) < 1e15) {
    fw_format(buf, sizeof buf, "%.0f", value);
  } else {
    fw_format(buf, sizeof buf, "%g", value);
  }
  return buf;
}

double ParseNumber(const std::string& item, const std::string& text) {
  char* end = nullptr;
  double value = strtod(text.c_str(), &end);
  // Rejects empty text, trailing characters such as "21x", and the infinities and NaN that strtod
  // accepts from "inf" and "nan".
  if (text.empty() || *end != '\0' || !std::isfinite(value)) {
    throw UsageError(item + " is a number item; not a number: " + text);
  }
  return value;
}

}  // namespace

int CmdConfigShow(Context& ctx) {
  bool json = ctx.args.Flag("--json");
  // Called only to reject extra words or leftover options such as a misspelled flag.
  ctx.args.Positionals(0, 0);
  ConfigDb db;
  ServerDoc doc(db);
  std::vector<ItemRef> items;
  // Names and types are collected first and values read afterwards, one item at a time.
  Check(NSFItemScan(doc.get(), CollectItem, &items), "cannot read the server document");

  Json out = Json::object();
  TextTable table({"ITEM", "TYPE", "VALUE"});
  for (const ItemRef& item : items) {
    if (item.type == TYPE_NUMBER) {
      NUMBER value = 0;
      NSFItemGetNumber(doc.get(), item.name.c_str(), &value);
      // Whole numbers go into JSON as integers, e.g. 21 rather than 21.0. Items of types other
      // than number, text list and text are left out of both outputs.
      out[item.name] = value == floor(value) && fabs(value) < 1e15 ? Json((long long)value) : Json(value);
      table.Row({item.name, "number", NumberText(value)});
    } else if (item.type == TYPE_TEXT_LIST) {
      std::vector<std::string> values = TextValues(doc.get(), item.name);
      out[item.name] = values;
      table.Row({item.name, "text list", Join(values, "; ")});
    } else if (item.type == TYPE_TEXT) {
      std::vector<std::string> values = TextValues(doc.get(), item.name);
      std::string value = values.empty() ? "" : values[0];
      out[item.name] = value;
      table.Row({item.name, "text", value});
    }
  }
  if (json) {
    PrintJson(Json{{"server", doc.server()}, {"items", out}});
  } else {
    printf("server document of %s in %s\n", doc.server().c_str(), CONFIG_DB_NAME);
    table.Print();
  }
  return 0;
}

int CmdConfigSet(Context& ctx) {
  // Needs the item name and at least one value; 1000 is only an upper bound on the word count.
  std::vector<std::string> words = ctx.args.Positionals(2, 1000);
  std::string item = words[0];
  std::vector<std::string> values(words.begin() + 1, words.end());
  ConfigDb db;
  ServerDoc doc(db);
  WORD type = TYPE_INVALID_OR_UNKNOWN;
  // An existing item keeps its stored type. Only a new item takes its type from kNumberItems or
  // kListItems, so "config set" never turns a number into text.
  bool exists = NSFItemInfo(doc.get(), item.c_str(), (WORD)item.size(), &type, nullptr, nullptr, nullptr) == NOERROR;
  bool number = exists ? type == TYPE_NUMBER : Among(item, kNumberItems, std::size(kNumberItems));
  // More than one value makes a list unless the item is a number item, which the number branch
  // then rejects. For example, "XRQFTPAccessList a b" writes a two-entry list.
  bool list = values.size() > 1 || (exists ? type == TYPE_TEXT_LIST : Among(item, kListItems, std::size(kListItems)));
  if (number) {
    if (values.size() != 1) throw UsageError(item + " is a number item: give one value");
    NUMBER value = ParseNumber(item, values[0]);
    Check(NSFItemSetNumber(doc.get(), item.c_str(), &value), "cannot set " + item);
  } else if (list) {
    // The list is created from the first value and the rest are appended in order; values[0]
    // exists because Positionals required two words.
    Check(NSFItemCreateTextList(doc.get(), item.c_str(), values[0].c_str(), (WORD)values[0].size()),
          "cannot set " + item);
    for (size_t i = 1; i < values.size(); i++) {
      Check(NSFItemAppendTextList(doc.get(), item.c_str(), values[i].c_str(), (WORD)values[i].size(), TRUE),
            "cannot set " + item);
    }
  } else {
    // A single value for an item that is neither a number nor a list is stored as plain text.
    Check(NSFItemSetText(doc.get(), item.c_str(), values[0].c_str(), (WORD)values[0].size()), "cannot set " + item);
  }
  doc.Save();
  return 0;
}

int CmdConfigUnset(Context& ctx) {
  std::vector<std::string> words = ctx.args.Positionals(1, 1);
  ConfigDb db;
  ServerDoc doc(db);
  // Any error from NSFItemDelete throws before Save, so the document is stored only after a
  // successful removal.
  Check(NSFItemDelete(doc.get(), words[0].c_str(), (WORD)words[0].size()), "cannot remove " + words[0]);
  doc.Save();
  return 0;
}

}  // namespace admin
