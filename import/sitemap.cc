#include "import/sitemap.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "host/loglevel.h"
#include "import/site.h"
#include "import/uploadlist.h"
#include "notesapi/addin.h"
#include "sessionlog/userlog.h"
#include "util/fwtext.h"

namespace {

const size_t kMapLineSize = 1024;
const size_t kCommandPositions = 32;
const char kUniqueMarker[] = "UNIQUE PAGE ERROR";

// The sitemapper's level stack lives for the whole process: a map whose
// first entry is deeper than 1 starts from what the previous import left.
char levelStack[LEVEL_STACK_DEPTH][LEVEL_NAME_SIZE];
int levelDepth = 0;

// Reads a map line: up to a line feed, the end of the file or a byte 0xFF,
// cut to the buffer (the rest of a longer line is skipped). Returns 0 at
// the end of the file when nothing was read.
int readmapline(FILE* f, char* line, size_t size) {
  size_t n = 0;
  int c = EOF;
  int any = 0;
  while ((c = textgetc(f)) != EOF) {
    any = 1;
    if (c == '\n' || c == 0xFF) break;
    if (n + 1 < size) line[n++] = (char)c;
  }
  line[n] = '\0';
  return any;
}

// The last path component: the text after the last '/' or '\', or NULL
// when there is no separator.
const char* lastcomponent(const char* path) {
  const char* slash = strrchr(path, '/');
  const char* back = strrchr(path, '\\');
  const char* sep = slash > back ? slash : back;
  return sep != NULL ? sep + 1 : NULL;
}

// --- HotSauce map ---------------------------------------------------------------

// Splits a map line into its command (letters and digits before a ':' within
// the first 32 positions) and its quoted argument. 0 when the line has no
// such ':'.
int parsemcfline(const char* line, char* cmd, size_t cmdSize, char* arg, size_t argSize) {
  size_t n = 0;
  size_t i = 0;
  cmd[0] = '\0';
  arg[0] = '\0';
  for (; i < kCommandPositions && line[i] != '\0' && line[i] != ':'; i++) {
    char c = line[i];
    int alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum && n + 1 < cmdSize) cmd[n++] = c;
  }
  cmd[n] = '\0';
  if (i >= kCommandPositions || line[i] != ':') return 0;
  const char* open = strchr(line + i + 1, '"');
  if (open == NULL) return 1;
  const char* close = strchr(open + 1, '"');
  size_t len = close != NULL ? (size_t)(close - open - 1) : strlen(open + 1);
  fw_copyn(arg, argSize, open + 1, len);
  return 1;
}

void cuttocomponent(char* arg) {
  const char* last = lastcomponent(arg);
  if (last != NULL) fw_dropfront(arg, (size_t)(last - arg));
}

// --- Sitemapper page ----------------------------------------------------------------

int entrydepth(const char* entry) {
  int depth = 1;
  for (size_t i = 1; entry[0] != '\0' && entry[i] == '#'; i++) depth++;
  return depth;
}

void clearlevels(int from) {
  for (int i = from; i < LEVEL_STACK_DEPTH && levelStack[i][0] != '\0'; i++) levelStack[i][0] = '\0';
}

int onlevelstack(const char* name) {
  for (int i = 1; i < LEVEL_STACK_DEPTH && levelStack[i][0] != '\0'; i++)
    if (fw_casecmp(levelStack[i], name) == 0) return 1;
  return 0;
}

// The parent name of an entry at depth with unit name, from the level
// stack; kUniqueMarker when a Site Section map repeats a name on one branch.
void resolveparent(int depth, const char* unit, const char* home, char* parent, size_t size) {
  if (depth == 1) {
    fw_copy(parent, size, home);
    levelDepth = 1;
    clearlevels(1);
  } else if (depth > levelDepth) {
    if (publishType == PUBLISH_SITE_SECTION && onlevelstack(unit)) {
      fw_copy(parent, size, kUniqueMarker);
      return;
    }
    fw_copy(parent, size, levelStack[levelDepth]);
    levelDepth++;
  } else if (depth == levelDepth) {
    fw_copy(parent, size, levelStack[levelDepth - 1]);
  } else {
    fw_copy(parent, size, levelStack[depth - 1]);
    levelDepth = depth;
    clearlevels(levelDepth + 1);
  }
  fw_copy(levelStack[levelDepth], unit);
}

// The page of name for the entry: in a Site Section upload, the first such
// page whose directory is the entry's (or its parent's).
PageNode* findmappage(Site* site, const char* name, const char* entry, int parent) {
  PageNode* page = sitefindpage(site, name);
  if (publishType != PUBLISH_SITE_SECTION) return page;
  while (page != NULL && pathcmp(entry, page->dir, parent, site->session) != 0)
    page = sitenextpagenamed(site, page);
  return page;
}

void smentry(Site* site, const char* entry, const char* home, int* stop) {
  int depth = entrydepth(entry);
  if (depth >= LEVEL_STACK_DEPTH) {
    AddInLogMessageText("XRQIMP: the HTMLpage tree is too high", 0);
    return;
  }
  // An entry without a directory part names no page; the tool never writes one.
  const char* last = lastcomponent(entry);
  if (last == NULL) return;
  char unit[LEVEL_NAME_SIZE];
  fw_copy(unit, last);
  char parentName[LEVEL_NAME_SIZE];
  resolveparent(depth, unit, home, parentName, sizeof parentName);
  if (strcmp(parentName, kUniqueMarker) == 0) {
    fputs("\nWarning: PUBLISHED BY SITE WITH UNIQUE PAGENAMES!\n", stdout);
    fflush(stdout);
    logabove(3, 0, "XRQIMP: hierarchical unique pagenames error");
    *stop = 1;
    return;
  }
  logabove(4, 0, "XRQIMP:   searching for page '%s'", unit);
  PageNode* page = findmappage(site, unit, entry, 0);
  if (page == NULL) return;
  logabove(4, 0, "XRQIMP:  unit found!");
  logabove(4, 0, "XRQIMP:  searching for page '%s'", parentName);
  PageNode* parent = findmappage(site, parentName, entry, 1);
  if (parent != NULL)
    logabove(4, 0, publishType == PUBLISH_SITE_SECTION ? "XRQIMP:  unit found!" : "XRQIMP:  parent found!");
  linkchild(page, parent);
}

// Walks the '*'-ended entries of the parameter value.
void smentries(Site* site, char* value) {
  char* star = strchr(value, '*');
  if (star == NULL) return;
  *star = '\0';
  char home[LEVEL_NAME_SIZE] = "";
  const char* last = lastcomponent(value);
  if (last != NULL) fw_copy(home, last);
  logabove(4, 0, "XRQIMP:  searching for homepage '%s'", home);
  if (sitefindpage(site, home) != NULL) logabove(4, 0, "XRQIMP:  homepage found!");
  int stop = 0;
  char* entry = star + 1;
  while (!stop && (star = strchr(entry, '*')) != NULL) {
    *star = '\0';
    smentry(site, entry, home, &stop);
    entry = star + 1;
  }
}

void refreshpublishtype(Site* site) {
  char path[MAXPATH];
  filelistpath(site, path, sizeof path);
  logabove(3, 0, "XRQIMP: Opening File List File '%s' ", path);
  FILE* list = fopen(path, "r");
  if (list == NULL) {
    AddInLogMessageText("XRQIMP: UNABLE to open File list file!", 0);
    htmlerror(site);
    return;
  }
  publishType = publishtype(list, site);
  fclose(list);
}

}  // namespace

void linkchild(PageNode* child, PageNode* parent) {
  child->parent = parent;
  if (parent == NULL) return;
  if (parent->descend == NULL) {
    parent->descend = child;
  } else {
    PageNode* last = parent->descend;
    while (last->sibling != NULL) last = last->sibling;
    last->sibling = child;
  }
  child->sibling = NULL;
}

void resetlevelstack(void) {
  memset(levelStack, 0, sizeof levelStack);
  levelDepth = 0;
}

void readMCF(Site* site) {
  logabove(3, 0, "XRQIMP: in readMCF()");
  logabove(3, 0, "XRQIMP: attempting to open file (%s)", site->mcfPath);
  FILE* f = fopen(site->mcfPath, "r");
  if (f == NULL) return;
  logabove(3, 0, "XRQIMP: file (%s) is open...", site->mcfPath);
  PageNode* unit = NULL;
  char line[kMapLineSize];
  char cmd[kCommandPositions + 1];
  char arg[kMapLineSize];
  while (readmapline(f, line, sizeof line)) {
    logabove(4, 0, "XRQIMP:  line read...'%s'", line);
    if (!parsemcfline(line, cmd, sizeof cmd, arg, sizeof arg)) continue;
    logabove(4, 0, "XRQIMP:  readMCF:  cmd='%s' arg='%s'", cmd, arg);
    if (fw_casecmp(cmd, "unit") == 0) {
      cuttocomponent(arg);
      logabove(4, 0, "XRQIMP:   searching for page '%s'", arg);
      unit = sitefindpage(site, arg);
      if (unit != NULL) logabove(4, 0, "XRQIMP:  unit found!");
    } else if (fw_casecmp(cmd, "genls") == 0 && unit != NULL) {
      cuttocomponent(arg);
      logabove(4, 0, "XRQIMP:   searching for page '%s'", arg);
      PageNode* parent = sitefindpage(site, arg);
      if (parent != NULL) logabove(4, 0, "XRQIMP:  genls (parent) found!");
      linkchild(unit, parent);
    }
  }
  fclose(f);
  logabove(4, 0, "XRQIMP: done reading the MCF");
}

void readSM(Site* site) {
  refreshpublishtype(site);
  logabove(3, 0, "XRQIMP: in readSM()");
  logabove(3, 0, "XRQIMP: attempting to open file (%s)", site->sitemapPath);
  FILE* f = fopen(site->sitemapPath, "r");
  if (f == NULL) {
    AddInLogMessageText("XRQIMP: file (%s) is empty", 0, site->sitemapPath);
    return;
  }
  printf("%s\n", site->sitemapPath);
  fflush(stdout);
  struct stat st;
  size_t size = fstat(fileno(f), &st) == 0 ? (size_t)st.st_size + 1 : 1;
  char* buffer = (char*)malloc(size);
  if (buffer == NULL) {
    AddInLogMessageText("XRQIMP: bad malloc in readsm()", 0);
  } else {
    if (findparamline(f, buffer, size)) smentries(site, buffer);
    free(buffer);
  }
  logabove(3, 0, "XRQIMP: Closing XRQSite.html file '%s'", site->sitemapPath);
  fclose(f);
}

int findparamline(FILE* file, char* buffer, size_t size) {
  logabove(3, 0, "XRQIMP: in fineparamline()");
  char* line = (char*)malloc(size);
  if (line == NULL) {
    AddInLogMessageText("XRQIMP: bad malloc in findparamline().", 0);
    return 0;
  }
  while (readmapline(file, line, size)) {
    const char* source = strstr(line, "source_file");
    if (source == NULL || strstr(line, "param name=") == NULL) continue;
    size_t s = (size_t)(source - line);
    size_t e = (size_t)(strchr(line, '=') - line);
    size_t start = (s + 1) + (e + 2);
    fw_dropfront(line, start);
    fw_copy(buffer, size, line);
    free(line);
    logabove(4, 0, "XRQIMP: got param line ");
    return 1;
  }
  free(line);
  logabove(4, 0, "XRQIMP: Failed to find  param line ");
  return 0;
}

// The page side is the text after the Sandbox's own directory (the session
// name as a whole path component), not after the first run of digits: a
// data directory whose path holds digits would otherwise be cut too early.
int pathcmp(const char* entry, const char* dir, int parent, const char* session) {
  const char* dot = strchr(entry, '.');
  size_t start = dot != NULL ? (size_t)(dot - entry) + 1 : 0;
  long end = -1;
  long before = -1;
  for (size_t i = 0; entry[i] != '\0'; i++) {
    if (entry[i] == '/' || entry[i] == '\\') {
      before = end;
      end = (long)i;
    }
  }
  if (parent) end = before;
  char entrydir[kMapLineSize] = "";
  if (end > (long)start) fw_copyn(entrydir, entry + start, (size_t)end - start);
  fw_replacechar(entrydir, '/', '!');
  fw_replacechar(entrydir, '\\', '!');

  // A page outside the Sandbox matches no entry.
  const char* pagedir = NULL;
  size_t slen = strlen(session);
  for (const char* p = strchr(dir, '!'); p != NULL && slen > 0; p = strchr(p + 1, '!')) {
    if (strncmp(p + 1, session, slen) == 0 && (p[slen + 1] == '!' || p[slen + 1] == '\0')) {
      pagedir = p + slen + 1;
      break;
    }
  }
  return pagedir != NULL && fw_casecmp(entrydir, pagedir) == 0 ? 0 : -1;
}
