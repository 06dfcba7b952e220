// docommand recognises the one command, IMPORT; doimport runs the steps of
// one import in their fixed order.
#include "import/driver.h"

#include <ctype.h>
#include <string.h>

#include "config/config.h"
#include "ftp/ftp.h"
#include "host/loglevel.h"
#include "host/tasks.h"
#include "import/importsteps.h"
#include "import/mapassets.h"
#include "import/site.h"
#include "notesapi/addin.h"
#include "sessionlog/userlog.h"
#include "util/fwtext.h"

#define SESSION_NAME_SIZE 17  // 16 characters and the terminator
#define USER_NAME_SIZE 128    // 127 characters and the terminator

namespace {

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isblankchar(char c) { return c != '\0' && isspace((unsigned char)c); }

// The session name and the user name of the arguments. Without a blank the
// whole text is the session name and the user is empty.
void splitarguments(char* arguments, char* sessionName, char* userName) {
  char* blank = strchr(arguments, ' ');
  const char* user = "";
  if (blank != nullptr) {
    *blank = '\0';
    user = blank + 1;
  }
  fw_copy(sessionName, SESSION_NAME_SIZE, arguments);
  fw_copy(userName, USER_NAME_SIZE, user);
}

void setstatus(const char* text) { AddInSetStatusLine(importStatusLine, text); }

}  // namespace

void docommand(char* text) {
  if (!isletter(text[0])) return;
  size_t i = 0;
  for (; i < 255 && isletter(text[i]); i++) text[i] = (char)tolower((unsigned char)text[i]);
  char* command = text;
  while (i < 255 && isblankchar(text[i])) text[i++] = '\0';
  char* arguments = text + i;
  while (isblankchar(*arguments)) arguments++;
  size_t n = strlen(arguments);
  while (n > 0 && isblankchar(arguments[n - 1])) arguments[--n] = '\0';

  if (fw_casecmp(command, "import") != 0) {
    AddInLogMessageText("XRQIMP: Unrecognized command: '%s'", 0, command);
    return;
  }
  doimport(arguments);
}

void doimport(char* arguments) {
  resetimportstate();
  char sessionName[SESSION_NAME_SIZE];
  char userName[USER_NAME_SIZE];
  splitarguments(arguments, sessionName, userName);
  if (sessionName[0] == '\0') {
    // Without a session there is no Sandbox to read, and none to purge.
    AddInLogMessageText("XRQIMP: Import request without a session, ignored", 0);
    return;
  }
  ServerConfig cfg;
  configget(&cfg);

  openuserlog();
  Site* site = createsite(sessionName);
  if (site == nullptr) {
    // Nothing can be imported without the model; leave the task as it was.
    closeuserlog();
    setstatus("Ready");
    return;
  }
  fw_copy(site->user, userName);
  opensessionnote(site);

  logabove(4, 0, "Setting Status Line for Import");
  char status[64];
  fw_format(status, sizeof(status), "Importing from '%s' - pass 1", sessionName);
  setstatus(status);

  if (buildsitemodel(site) == 0) {
    logabove(4, 0, "Setting Status Line for Second Pass");
    fw_format(status, sizeof(status), "Importing from '%s' - pass 2", sessionName);
    setstatus(status);
    if (loggingabove(4)) dumpassets(site);
  }

  if (cfg.purgeSandbox != 0) purgesandbox(sessionName);

  NOTEHANDLE logNote = site->logNote;
  site->logNote = NULLHANDLE;
  char homeUrl[256];
  homepageurl(site, cfg.hostName, homeUrl, sizeof homeUrl);
  destroysite(site);

  AddInLogMessageText("XRQIMP: SITE IMPORT DONE", 0);
  addsessionlognote(logNote, "SITE IMPORT DONE");
  closesessionnote(logNote, homeUrl);
  closeuserlog();
  logabove(4, 0, "Setting Status Line to 'Ready'");
  setstatus("Ready");
}
