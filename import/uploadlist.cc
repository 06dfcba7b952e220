#include "import/uploadlist.h"

#include <string.h>

#include "config/config.h"
#include "import/site.h"
#include "notesapi/addin.h"
#include "sessionlog/userlog.h"
#include "util/fwtext.h"

int publishType = -1;

namespace {

const size_t kLineSize = 1024;
const size_t kFieldSize = 256;
// publishtype tests the list in pieces of at most this many characters.
const int kPieceSize = 254;

// Reads one line without its line end, cut to the buffer; the rest of a
// longer line is skipped. The list is written in text mode, so its lines
// end in CR LF; a CR LF pair reads as one line end, as a text-mode read on
// Windows gives it. Returns 0 when the file ended before the line had a
// character.
int readline(FILE* f, char* line, size_t size) {
  size_t n = 0;
  int c = EOF;
  int any = 0;
  line[0] = '\0';
  while ((c = textgetc(f)) != EOF) {
    any = 1;
    if (c == '\n') break;
    if (n + 1 < size) line[n++] = (char)c;
  }
  line[n] = '\0';
  return any;
}

}  // namespace

int textgetc(FILE* f) {
  int c = fgetc(f);
  if (c != '\r') return c;
  int next = fgetc(f);
  if (next == '\n') return '\n';
  if (next != EOF) ungetc(next, f);
  return c;
}

void eachlistline(Site* site, FILE* list, FileStep step) {
  char line[kLineSize];
  char directory[kFieldSize];
  char fileName[kFieldSize];
  while (readline(list, line, sizeof line)) {
    char* tab = strchr(line, '\t');
    if (tab != NULL) {
      fw_copyn(directory, line, (size_t)(tab - line));
      fw_copy(fileName, tab + 1);
    } else {
      fw_copy(directory, line);
      fileName[0] = '\0';
    }
    step(site, directory, fileName);
  }
}

FILE* openuploadlist(Site* site, const char* path) {
  FILE* list = fopen(path, "r");
  if (list == NULL) {
    AddInLogMessageText("XRQIMP: UNABLE to open File list file!", 0);
    htmlerror(site);
  }
  return list;
}

void filelistpath(const Site* site, char* buf, size_t size) {
  ServerConfig config;
  configget(&config);
  fw_format(buf, size, "%s/%s/%s", config.ftpDirectory, site->session, "temp.fls");
}

// The directory field is an absolute path that ends in the Sandbox or one of
// its subdirectories, so "/<session>\t" matches exactly the files of the
// Sandbox root; with '\' for '/' the same patterns classify a Windows list.
int publishtype(FILE* list, const Site* site) {
  char piece[kPieceSize];
  char marker[kFieldSize];
  fw_format(marker, sizeof marker, "/%s/assets/images%cBuiltByVYT.gif", site->session, '\t');
  rewind(list);
  while (fgets(piece, sizeof piece, list) != NULL) {
    if (strstr(piece, marker) != NULL) {
      rewind(list);
      return PUBLISH_ASSET;
    }
  }
  rewind(list);
  char root[kFieldSize];
  fw_format(root, sizeof root, "/%s%c", site->session, '\t');
  int flat = 1;
  while (fgets(piece, sizeof piece, list) != NULL) {
    if (strstr(piece, root) == NULL) {
      flat = 0;
      break;
    }
  }
  rewind(list);
  return flat ? PUBLISH_FLAT_FILES : PUBLISH_SITE_SECTION;
}
