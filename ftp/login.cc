// USER and PASS: a person of the directory, the digest of the typed
// password against the stored one, then the FTP access list.
#include <string.h>

#include "config/config.h"
#include "ftp/ftp.h"
#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "notesapi/names.h"
#include "notesapi/osmisc.h"
#include "util/fwtext.h"

namespace {

// FullName and HTTPPassword of the one person the name finds; false (with
// the cause logged) otherwise.
bool lookupperson(const char* name, char* fullName, size_t fullNameSize, char* stored, size_t storedSize) {
  logabove(4, 0, "FTP Control Task: Looking for User Document in NAB(s)");
  // One namespace, one name and two items go to NAMELookup; the items' order fixes the indexes
  // read below, 0 for FullName and 1 for HTTPPassword.
  const char* nameSpaces[] = {"$Users"};
  const char* names[] = {name};
  const char* items[] = {"FullName", "HTTPPassword"};
  HANDLE result = NULLHANDLE;
  if (NAMELookup(nullptr, 0, 1, nameSpaces, 1, names, 2, items, &result) != NOERROR) {
    logabove(2, 0, "FTP Control Task: Error Performing NAME Lookup");
    return false;
  }
  logabove(4, 0, "FTP Control Task: About to lock down the buffer");
  void* lookup = OSLockObject(result);
  logabove(4, 0, "FTP Control Task: Retrieving User Document(s)");
  WORD matches = 0;
  void* entry = lookup != nullptr ? NAMELocateNextName(lookup, nullptr, &matches) : nullptr;
  bool found = false;
  // A name matching more than one person is refused as ambiguous rather than resolved to either,
  // so only a single match can log in.
  if (entry == nullptr || matches == 0) {
    logabove(4, 0, "FTP Control Task: No user \"%s\" located in NAB(s)", name);
  } else if (matches > 1) {
    logabove(4, 0, "FTP Control Task: Multiple Users (%d) called \"%s\" located in NAB(s)", matches, name);
  } else {
    logabove(4, 0, "FTP Control Task: Getting User Summary Buffer Handle");
    void* match = NAMELocateNextMatch(lookup, entry, nullptr);
    logabove(4, 0, "FTP Control Task: Retrieving 1st UserName Item");
    if (match == nullptr || NAMEGetTextItem(match, 0, 0, fullName, (WORD)fullNameSize) != NOERROR) {
      logabove(2, 0, "FTP Control Task: Error reading User Data Note FullName Item \"%s\"", name);
    } else {
      logabove(4, 0, "FTP Control Task: Retrieving HTTPPassword Item");
      if (NAMEGetTextItem(match, 1, 0, stored, (WORD)storedSize) != NOERROR) {
        logabove(2, 0, "FTP Control Task: Error reading User Data Note HTTPPassword Item \"%s\"", name);
      } else {
        found = true;
      }
    }
  }
  logabove(4, 0, "FTP Control Task: Unlocking and Freeing Buffer Memory");
  // Reached on every path once NAMELookup succeeded, so the lookup buffer is unlocked and freed
  // whether or not the person was found.
  OSUnlockObject(result);
  OSMemFree(result);
  if (found) logabove(4, 0, "FTP Control Task: Found the User and Password in the NAB(s)");
  return found;
}

}  // namespace

// Formats digest bytes 1 through 16 as two uppercase hex digits each inside parentheses, 34
// characters in all, the text form compared with the stored HTTPPassword.
void digesttext(const BYTE* digest, char* out, size_t size) {
  char text[40] = "(";
  for (int i = 1; i <= 16; i++) {
    char hex[3];
    fw_format(hex, sizeof(hex), "%02X", digest[i]);
    fw_append(text, hex);
  }
  fw_append(text, ")");
  fw_copy(out, size, text);
}

bool checkpassword(const char* name, const char* password) {
  char fullName[255] = "";
  char stored[64] = "";
  if (!lookupperson(name, fullName, sizeof(fullName), stored, sizeof(stored))) return false;
  // A person with an empty stored password cannot log in, whatever is typed.
  if (stored[0] == '\0') {
    logabove(3, 0, "FTP Control Task: Attempt to log in on account with blank password \"%s\"", name);
    return false;
  }
  BYTE digest[PASSWORD_DIGEST_SIZE];
  if (SECHashPassword(password, (WORD)strlen(password), digest) != NOERROR) return false;
  char typed[40];
  digesttext(digest, typed, sizeof(typed));
  // The raw digest is wiped once its text form exists; only the text is compared.
  explicit_bzero(digest, sizeof(digest));
  if (strcmp(typed, stored) != 0) return false;
  // userName becomes the directory's FullName only after the digest matched; the access list then
  // decides on that full name, and a refusal there still leaves it replaced.
  fw_copy(session.userName, fullName);
  return checkaccess(session.userName) != 0;
}

void douser(const char* argument) {
  fw_copy(session.userName, argument);
  reply(331, "Password required for user '%s'", argument);
  // USER alone always logs the session out, so a new name needs a fresh PASS.
  session.loggedIn = false;
}

void dopass(const char* argument) {
  char password[FTP_TEXT_SIZE];
  fw_copy(password, argument);
  // The password is checked against whatever name the last USER stored; the local copy is wiped
  // right after, whether or not it matched.
  bool good = checkpassword(session.userName, password);
  explicit_bzero(password, sizeof(password));
  if (good) {
    reply(230, "User %s logged in", session.userName);
    logabove(1, 0, "XRQ: FTP Control Task: User %s logged in...", session.userName);
    session.loggedIn = true;
    fw_copy(session.identity, session.userName);
  } else {
    reply(530, "User %s access denied", session.userName);
    AddInLogMessageText("XRQ: FTP Control Task: User %s NOT LOGGED IN--Bad Password", 0, session.userName);
  }
}
