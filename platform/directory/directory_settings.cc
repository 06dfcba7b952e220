/*
 * Keeps the password salt as hex text in one design-class note titled $DirectorySettings inside a
 * directory database. ReadPasswordSalt finds that note by title, reads the salt item and decodes
 * it, reporting ERR_NOT_FOUND when the value is missing or malformed. EnsurePasswordSalt calls it
 * first and writes a new note only on that result. ReadServerPasswordSalt applies the same read to
 * the database named by kSaltDirectory.
 */
#include "platform/directory/directory_settings.h"

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/directory/password_digest.h"
#include "platform/directory/scoped_handles.h"

namespace xrq {

const char kSaltDirectory[] = "names.nsf";

namespace {

const char kSettingsTitle[] = "$DirectorySettings";
const char kSaltItem[] = "$PasswordSalt";
const WORD kSettingsClass = NOTE_CLASS_DESIGN;

// Two upper-case hex digits per byte, high nibble first: the byte 0x3C gives "3C", so a 16-byte
// salt becomes 32 characters.
std::string ToHex(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Accepts digits of either case; an odd length or any non-hex digit fails, and out may then hold a
// partial result.
bool FromHex(const std::string& hex, std::string* out) {
  if (hex.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    *out += (char)(hi << 4 | lo);
  }
  return true;
}

}  // namespace

STATUS ReadPasswordSalt(DBHANDLE db, std::string* salt) {
  NOTEID id = 0;
  STATUS s = NIFFindDesignNote(db, kSettingsTitle, kSettingsClass, &id);
  if (s != NOERROR) return s;
  ScopedNote note;
  s = NSFNoteOpen(db, id, 0, note.out());
  if (s != NOERROR) return s;
  char hex[2 * kPasswordSaltSize + 2];
  WORD len = NSFItemGetText(note.get(), kSaltItem, hex, sizeof hex);
  std::string bytes;
  // A stored value of any length other than exactly 2 * kPasswordSaltSize digits, or one with a
  // non-hex digit, counts as no salt at all.
  if (len != 2 * kPasswordSaltSize || !FromHex(std::string(hex, len), &bytes)) return ERR_NOT_FOUND;
  *salt = bytes;
  return NOERROR;
}

STATUS ReadServerPasswordSalt(std::string* salt) {
  ScopedDb db;
  STATUS s = NSFDbOpen(kSaltDirectory, db.out());
  if (s != NOERROR) return s;
  return ReadPasswordSalt(db.get(), salt);
}

STATUS EnsurePasswordSalt(DBHANDLE db, bool* created) {
  if (created != nullptr) *created = false;
  std::string existing;
  STATUS s = ReadPasswordSalt(db, &existing);
  // An existing salt, whatever its value, is kept.
  if (s == NOERROR) return NOERROR;
  if (ERR(s) != ERR_NOT_FOUND) return s;

  std::string salt = NewPasswordSalt();
  // An empty string from NewPasswordSalt means the random generator failed, and then nothing is
  // written.
  if (salt.empty()) return ERR_INTERNAL;
  std::string hex = ToHex(salt);
  ScopedNote note;
  s = NSFNoteCreate(db, note.out());
  if (s != NOERROR) return s;
  WORD noteClass = kSettingsClass;
  // The class is set before saving so the note lands among design notes, where NIFFindDesignNote
  // in ReadPasswordSalt looks for it.
  NSFNoteSetInfo(note.get(), _NOTE_CLASS, &noteClass);
  if ((s = NSFItemSetText(note.get(), "$TITLE", kSettingsTitle, MAXWORD)) != NOERROR) return s;
  if ((s = NSFItemSetText(note.get(), kSaltItem, hex.c_str(), (WORD)hex.size())) != NOERROR) return s;
  if ((s = NSFNoteUpdate(note.get(), 0)) != NOERROR) return s;
  // *created turns true only after the note is saved; a failure at any earlier step leaves it
  // false.
  if (created != nullptr) *created = true;
  return NOERROR;
}

}  // namespace xrq
