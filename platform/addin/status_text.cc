// OSLoadString: the English text of every status code the runtime returns.
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "util/fwtext.h"

namespace {

// Pairs a status code with its English text.
struct StatusText {
  STATUS code;
  const char* text;
};

// The lookup is linear and the first match wins, so the order of entries does not matter. Each
// code defined in status.h has one entry.
const StatusText kTexts[] = {
    {ERR_NOEXIST, "File does not exist"},
    {ERR_NOT_NSF, "File is not a database"},
    {ERR_DB_VERSION, "Database is damaged or of an unsupported version"},
    {ERR_NOT_FOUND, "Entry not found in index"},
    {ERR_MQ_TIMEOUT, "Timed out waiting for a message queue entry"},
    {ERR_INVALID_HANDLE, "Invalid or stale handle"},
    {ERR_MEMORY, "Insufficient memory"},
    {ERR_ITEM_NOT_FOUND, "Item not found"},
    {ERR_ACCESS_DENIED, "You are not authorized to perform that operation"},
    {ERR_FORMULA_COMPILE, "Formula syntax error"},
    {ERR_EXISTS, "Already exists"},
    {ERR_PATH_REFUSED, "Path refused: it leads outside the data directory"},
    {ERR_MQ_NOT_FOUND, "Message queue does not exist"},
    {ERR_IO, "File read or write error"},
    {ERR_INVALID_ARG, "Invalid argument"},
    {ERR_MQ_EXISTS, "Message queue already exists"},
    {ERR_MQ_BFR_TOO_SMALL, "Message is longer than the buffer"},
    {ERR_MQ_EMPTY, "No message in the queue"},
    {ERR_MQ_QUOTA, "Message queue is full"},
    {ERR_NOTE_NOT_FOUND, "Note not found"},
    {ERR_NOTE_DELETED, "Note has been deleted"},
    {ERR_BUFFER_TOO_SMALL, "Buffer too small"},
    {ERR_DB_BUSY, "Database is busy"},
    {ERR_FORMULA_EVAL, "Formula evaluation error"},
    {ERR_CHARSET_UNKNOWN, "Unknown character set table"},
    {ERR_ODS_TYPE, "Unknown record type"},
    {ERR_BAD_RECORD, "Malformed record"},
    {ERR_NOT_INITIALIZED, "Runtime not initialized"},
    {ERR_INTERNAL, "Internal error"},
    {ERR_NOT_A_DIRECTORY, "Data directory does not exist or is not a directory"},
    {ERR_NO_ENTRY, "No such entry"},
    {ERR_TOO_MANY, "Too many entries"},
    {ERR_TRANSLATE, "Character translation failed"},
    {ERR_NOT_IMPLEMENTED, "Not implemented"},
};

}  // namespace

WORD OSLoadString(HMODULE /*hModule*/, STATUS status, char* buf, WORD bufSize) {
  // A null or zero-size buffer gets nothing written and returns 0.
  if (buf == nullptr || bufSize == 0) return 0;
  // Both the lookup and the fallback text use ERR(status), not the raw value passed in.
  STATUS code = ERR(status);
  for (const StatusText& t : kTexts) {
    // The text is copied with fw_copy, bounded by bufSize.
    if (t.code == code) return (WORD)fw_copy(buf, bufSize, t.text);
  }
  // Codes not in the table get a hex form padded to four digits. For example, 0x12 gives "Unknown
  // error 0x0012".
  return (WORD)fw_format(buf, bufSize, "Unknown error 0x%04X", (unsigned)code);
}
