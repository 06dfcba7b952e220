// readconfig: this server's document into ServerConfig. Runs at start-up and
// again for every accepted FTP connection.
#include <netdb.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config.h"
#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "notesapi/names.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "util/fwtext.h"

namespace {

// Compared with the build number read from log.nsf.
#define MINIMUM_BUILD 147

// What one read found, kept apart until the read ends.
struct ConfigRead {
  // Starts as a copy of the current configuration, so a field whose item is missing keeps its
  // earlier value.
  ServerConfig cfg;
  char dataDir[MAXPATH];
  char serverName[MAXUSERNAME + 1];
  // The log level is held here and stored only at the end, and only when the server document was
  // read.
  bool haveLogLevel;
  WORD newLogLevel;
  // Set to 1 by any missing item, overlong directory or absent folder; every item is still read,
  // so each problem is logged.
  int failed;
};

void readhostname(ConfigRead* r) {
  char local[256] = "";
  // The buffer starts zeroed and one byte is held back, so local stays terminated even if the name
  // is cut off.
  gethostname(local, sizeof(local) - 1);
  fw_copy(r->cfg.hostName, local);
  struct addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_flags = AI_CANONNAME;
  struct addrinfo* found = nullptr;
  // The canonical name replaces the plain host name when resolution gives one; XRQDNSName, read
  // later, overrides both.
  if (getaddrinfo(local, nullptr, &hints, &found) == 0 && found != nullptr && found->ai_canonname != nullptr) {
    fw_copy(r->cfg.hostName, found->ai_canonname);
    logabove(2, 0, "XRQ Init: host addr: %s", r->cfg.hostName);
  } else {
    logabove(4, 0, "XRQ Init: gethostbyname() returned NULL pointer");
  }
  if (found != nullptr) freeaddrinfo(found);
}

int checkserverbuild(void) {
  logabove(4, 0, "XRQ: Checking log file...");
  DBHANDLE log = NULLHANDLE;
  STATUS status = NSFDbOpen("log.nsf", &log);
  if (status != NOERROR) {
    AddInLogMessageText("XRQ: Unable to open log.nsf: ", status);
    return 1;
  }
  WORD build = 0;
  int result = 0;
  if (NSFDbGetBuildVersion(log, &build) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to obtain server build number!", 0);
    result = 1;
  } else if (build < MINIMUM_BUILD) {
    AddInLogMessageText("XRQ: Server must be Domino Build %d or Later!  (currently %d)", 0, MINIMUM_BUILD, build);
    result = 1;
  }
  NSFDbClose(log);
  return result;
}

// Open xrqcfg.nsf, creating it once when it does not exist.
int openconfigdb(const char* serverName, DBHANDLE* db) {
  logabove(4, 0, "XRQ Init: Opening the XRQ Configuration DB");
  STATUS status = NSFDbOpen(CONFIG_DB_NAME, db);
  if (status == NOERROR) return 0;
  AddInLogMessageText("XRQ: Unable to Open the XRQ Configuration DB: ", status);
  // Only a missing database is created. After any other error the second open below fails again
  // and is logged. If the name cannot be canonicalized, the raw name is stored in the new
  // document.
  if (ERR(status) == ERR_NOEXIST) {
    char canonical[MAXUSERNAME + 1];
    WORD length = 0;
    if (DNCanonicalize(0, nullptr, serverName, canonical, sizeof(canonical), &length) != NOERROR) {
      fw_copy(canonical, serverName);
    }
    if (createconfigdb(canonical) != 0) return 1;
  }
  status = NSFDbOpen(CONFIG_DB_NAME, db);
  if (status != NOERROR) {
    AddInLogMessageText("XRQ: Unable to Open the XRQ Configuration DB: ", status);
    return 1;
  }
  return 0;
}

// A number item as text: number items through the default number format,
// anything else as the item's text.
void itemtext(NOTEHANDLE note, const char* name, char* buf, WORD size) {
  NUMBER value = 0;
  WORD length = 0;
  // A number item is turned into text so that it passes through configtoword exactly like a text
  // item; for example, the default port 21.0 becomes "21" and then 21.
  if (NSFItemGetNumber(note, name, &value) && ConvertFLOATToText(&value, buf, size, &length) == NOERROR) return;
  NSFItemGetText(note, name, buf, size);
}

bool present(NOTEHANDLE note, const char* name, const char* trace) {
  logabove(4, 0, "%s", trace);
  return NSFItemInfo(note, name, (WORD)strlen(name), nullptr, nullptr, nullptr, nullptr) == NOERROR;
}

void missing(ConfigRead* r, const char* name) {
  AddInLogMessageText("XRQ: \"%s\" not found on server document", 0, name);
  r->failed = 1;
}

void readdirectory(ConfigRead* r, NOTEHANDLE note, const char* name, const char* trace, char* field,
                   size_t size) {
  if (!present(note, name, trace)) {
    missing(r, name);
    return;
  }
  char value[256] = "";
  NSFItemGetText(note, name, value, sizeof(value));
  // directoryrule joins a relative value to the data directory and turns '\' into '/', so the
  // default "domino\xrq" ends up inside the data directory. A result too long for the field is
  // logged and marks the read as failed.
  if (directoryrule(value, r->dataDir, field, size) != 0) {
    AddInLogMessageText("XRQ: \"%s\" names a directory too long for this server ('%s')", 0, name, value);
    r->failed = 1;
  }
}

// Reads a number kept as a number item ("number") or as a text holding a
// decimal number; both convert the same way.
bool readword(ConfigRead* r, NOTEHANDLE note, const char* name, const char* trace, WORD* field) {
  if (!present(note, name, trace)) {
    missing(r, name);
    return false;
  }
  char value[256] = "";
  itemtext(note, name, value, sizeof(value));
  *field = configtoword(value);
  return true;
}

void readitems(ConfigRead* r, NOTEHANDLE note) {
  // XRQDNSName is optional. An empty value keeps the host name that was resolved earlier.
  if (present(note, "XRQDNSName", "XRQ Init: Getting the DNS name of this server")) {
    char dns[256] = "";
    NSFItemGetText(note, "XRQDNSName", dns, sizeof(dns));
    if (dns[0] != '\0') fw_copy(r->cfg.hostName, dns);
  }
  readdirectory(r, note, "XRQFTPDefaultDirectory", "XRQ Init: Getting the FTPDefaultDirectory", r->cfg.ftpDirectory,
                sizeof(r->cfg.ftpDirectory));
  readdirectory(r, note, "XRQWorkDirectory", "XRQ Init: Getting the WorkDirectory", r->cfg.workDirectory,
                sizeof(r->cfg.workDirectory));
  readword(r, note, "XRQFTPListenPort", "XRQ Init: Getting the FTPListenPort", &r->cfg.listenPort);
  readword(r, note, "XRQFTPTimeout", "XRQ Init: Getting the FTPTimeout", &r->cfg.idleTimeout);
  // The new level is only recorded here, so that a failed read leaves LogLevel unchanged.
  if (readword(r, note, "XRQLogLevel", "XRQ Init: Getting the LogLevel", &r->newLogLevel)) {
    r->haveLogLevel = true;
    AddInLogMessageText("XRQ: LogLevel set to %d", 0, r->newLogLevel);
  }
  if (readword(r, note, "XRQPurgeSandbox", "XRQ Init: Getting the PurgeSandbox option", &r->cfg.purgeSandbox)) {
    logabove(4, 0, "XRQ: PurgeSandbox set to %d", r->cfg.purgeSandbox);
  }
  if (readword(r, note, "XRQEmailStatus", "XRQ Init: Getting the EMail option", &r->cfg.emailStatus)) {
    logabove(4, 0, "XRQ: EmailStatus set to %d", r->cfg.emailStatus);
  }
}

bool isdirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Checks only that both folders exist; each missing one is logged and marks the read as failed.
void checkdirectories(ConfigRead* r) {
  if (!isdirectory(r->cfg.workDirectory)) {
    AddInLogMessageText("XRQ Init: UNABLE TO FIND WORK DIRECTORY (%s)", 0, r->cfg.workDirectory);
    r->failed = 1;
  }
  if (!isdirectory(r->cfg.ftpDirectory)) {
    AddInLogMessageText("XRQ Init: UNABLE TO FIND DEFAULT DIRECTORY (%s)", 0, r->cfg.ftpDirectory);
    r->failed = 1;
  }
}

// Steps up to the server document; 0 when its items were read.
int readserverdocument(ConfigRead* r) {
  logabove(4, 0, "XRQ Init: Locating the name of this server");
  if (SECKFMGetUserName(r->serverName) != NOERROR) {
    AddInLogMessageText("XRQ: Unable to get current server name.", 0);
    return 1;
  }
  logabove(4, 0, "XRQ Init: Server Name is '%s'", r->serverName);
  if (checkserverbuild() != 0) return 1;

  DBHANDLE db = NULLHANDLE;
  if (openconfigdb(r->serverName, &db) != 0) return 1;
  NOTEHANDLE note = NULLHANDLE;
  // true: readconfig wants a log entry when the view gives no entry buffer.
  int result = openserverdoc(db, r->serverName, &note, true);
  if (result == 0) {
    readitems(r, note);
    logabove(4, 0, "XRQ Init: Closing the Data Note");
    NSFNoteClose(note);
  }
  logabove(4, 0, "XRQ Init: Closing the NAB");
  NSFDbClose(db);
  return result;
}

}  // namespace

// Environment, data directory and host name are gathered before the document is read. Even after
// an early failure they are published by configput, with the other fields unchanged, and 1 is
// returned.
int readconfig(void) {
  ConfigRead r = {};
  configget(&r.cfg);
  r.cfg.charTranslateMode = (int32_t)OSGetEnvironmentInt("XRQCharTranslateMode");
  OSGetDataDirectory(r.dataDir, sizeof(r.dataDir));
  readhostname(&r);

  if (readserverdocument(&r) != 0) {
    configput(&r.cfg);
    return 1;
  }
  checkdirectories(&r);
  configput(&r.cfg);
  // Stored after configput and only when the log-level item was read, so a missing item keeps the
  // previous level.
  if (r.haveLogLevel) LogLevel.store(r.newLogLevel);
  return r.failed;
}
