// The file list temp.fls in the Sandbox root: one line per stored file, the
// directory it went into, a TAB and its name. The import task reads it.
#include <limits.h>
#include <stdio.h>

#include "ftp/ftp.h"
#include "host/importqueue.h"
#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "util/fwtext.h"

int openfilelist(const char* sessionNumber) {
  char path[PATH_MAX];
  fw_format(path, sizeof(path), "%s/%s/%s", session.cfg.ftpDirectory, sessionNumber, FILE_LIST_NAME);
  logabove(3, 0, "XRQFTP: Opening filelist file '%s'", path);
  session.fileList = fopen(path, "we");
  if (session.fileList == nullptr) {
    AddInLogMessageText("XRQFTP: Cannot open filelist file!", 0);
    return 1;
  }
  logabove(3, 0, "XRQFTP: file open");
  session.fileCount = 0;
  return 0;
}

int addtofilelist(const char* text) {
  logabove(3, 0, "XRQFTP: adding filename to uploaded file list");
  // Lines end in CR LF on disk, whatever the host's text mode does; the
  // flush puts each line on disk before its 226 counts for anything.
  if (session.fileList == nullptr || fprintf(session.fileList, "%s\r\n", text) < 0 ||
      fflush(session.fileList) != 0) {
    logabove(1, 0, "XRQFTP: ERROR adding filename");
    return 1;
  }
  session.fileCount++;
  return 0;
}

int closefilelist(const char* sessionNumber) {
  logabove(3, 0, "XRQFTP: closing uploaded filelist file");
  FILE* list = session.fileList;
  session.fileList = nullptr;
  if (list == nullptr || fclose(list) != 0) {
    AddInLogMessageText("XRQFTP: Error closing filelist file!", 0);
    return 1;
  }
  logabove(1, 0, "XRQFTP: %d files uploaded...", session.fileCount);
  if (session.fileCount == 0) {
    purgesandbox(sessionNumber);
    return 0;
  }
  postimportrequest(sessionNumber, session.identity);
  return 0;
}
