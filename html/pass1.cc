#include "html/pass1.h"

#include <string.h>
#include <sys/stat.h>

#include "host/loglevel.h"
#include "html/formcapture.h"
#include "html/refkey.h"
#include "html/sitetags.h"
#include "html/tagargs.h"
#include "html/tokenizer.h"
#include "notesapi/addin.h"
#include "sessionlog/userlog.h"
#include "util/fwtext.h"

// Argument values (and JavaScript values) are read to this many characters.
#define ARGLEN 255

// Opens path for reading as a file; a directory does not open, as it does
// not elsewhere.
static FILE* openfile(const char* path, const char* mode) {
  FILE* f = fopen(path, mode);
  if (f == NULL) return NULL;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    fclose(f);
    return NULL;
  }
  return f;
}

// The extension: from the last '.' of the name to its end, "" without one.
static const char* extension(const char* name) {
  const char* dot = strrchr(name, '.');
  return dot != NULL ? dot : "";
}

void preprocessfile(Site* site, const char* directory, const char* fileName) {
  logabove(2, 0, "XRQIMP: PRE-Processing '%s' in '%s'", fileName, directory);
  logabove(4, 0, "XRQIMP: Attempting to open asset file...");
  char path[1024];
  fw_format(path, sizeof path, "%s/%s", directory, fileName);
  FILE* f = openfile(path, "rb");
  if (f == NULL) {
    logabove(1, 0, "XRQIMP: Unable to open asset '%s' in '%s' for import!", fileName, directory);
    htmlerror(site);
    return;
  }
  logabove(4, 0, "XRQIMP: Closing asset file");
  fclose(f);

  const char* ext = extension(fileName);
  if (fw_casecmp(ext, ".htm") != 0 && fw_casecmp(ext, ".html") != 0 && fw_casecmp(ext, ".shtml") != 0) {
    if (fw_casecmp(ext, ".mcf") == 0) fw_copy(site->mcfPath, path);
    return;
  }
  logabove(4, 0, "XRQIMP: HTML File, processing...");
  FILE* stream = openfile(path, "r");
  if (stream == NULL) {
    AddInLogMessageText("XRQIMP: ERROR Opening HTML Asset for Processing", 0);
    htmlerror(site);
    return;
  }
  if (fw_casecmp(fileName, "XRQSite.html") == 0) {
    logabove(4, 0, "XRQIMP: XRQSite.html creating...");
    fw_copy(site->sitemapPath, path);
  }
  PageNode* page = addpage(site, directory, fileName);
  if (page != NULL) scanhtmlforURLs(site, page, stream);
  fclose(stream);
}

// Enters key into the AssetLink list unless it is there already.
static void recordkey(Site* site, const char* key) {
  logabove(4, 0, "XRQIMP: Looking in LinkAssets list for '%s'", key);
  if (sitefindasset(site, key) != NULL) {
    logabove(4, 0, "XRQIMP: Found in the list");
    return;
  }
  logabove(4, 0, "XRQIMP: Not found-Adding asset to the list");
  if (siteaddasset(site, key) == NULL) {
    AddInLogMessageText("XRQIMP: Unable to malloc() for AssetLink!", 0);
    htmlerror(site);
  }
}

// Records the reference of value as read from the page: separators become
// '!', the key is built from the page's directory, and a special "xrq:"
// link marks the page for the extended pass.
static void prepvalue(Site* site, PageNode* page, char* value) {
  logabove(3, 0, "XRQIMP: OLD argument value='%s'", value);
  fw_replacechar(value, '\\', '!');
  fw_replacechar(value, '/', '!');
  logabove(3, 0, "XRQIMP: NEW argument value='%s'", value);
  logabove(4, 0, "XRQIMP: Combining '%s' with '%s'", page->dir, value);
  char key[sizeof(((AssetLink*)0)->ourl)];
  if (buildrefkey(page->dir, value, key, sizeof key) != 0) {
    AddInLogMessageText("XRQIMP: Error processing relative path in preptag, : %s", 0, value);
    return;
  }
  if (value[0] != '.' && value[0] != '!' && fw_ncasecmp(key, "xrq:", 4) == 0) page->flags |= PAGE_EXTENDED;
  recordkey(site, key);
}

// preptag with the value reading of the given rule: attribute values keep
// their backslashes (as separators), script sources drop them (the form a
// script tag takes inside a JavaScript string).
static void prepargument(Site* site, PageNode* page, const char* name, const char* tag, int dropbackslash) {
  int pos = findarg(name, tag);
  if (pos < 0) return;
  char value[ARGLEN + 1];
  readargvalue(tag, pos, value, ARGLEN, dropbackslash, NULL);
  prepvalue(site, page, value);
}

void preptag(Site* site, PageNode* page, const char* name, const char* tag) {
  prepargument(site, page, name, tag, 0);
}

void prepparam(Site* site, PageNode* page, const char* tag) {
  char value[ARGLEN + 1];
  if (getarg("value", tag, value) > 0 && value[0] == '.') preptag(site, page, "value", tag);
}

static int isjavascript(const char* language) {
  return fw_casecmp(language, "JavaScript") == 0 || fw_casecmp(language, "JavaScript1.1") == 0 ||
         fw_casecmp(language, "JavaScript1.2") == 0;
}

void prepscript(Site* site, PageNode* page, const char* tag) {
  if (findarg("language", tag) < 0) {
    prepargument(site, page, "src", tag, 1);
    logabove(3, 0, "XRQIMP: OLD argument value='%s'", "");
    return;
  }
  char language[ARGLEN + 1];
  getarg("language", tag, language);
  if (!isjavascript(language)) return;
  javascriptPending = 1;
  logabove(3, 0, "XRQIMP: OLD argument value='%s'", language);
}

void prepapplet(Site* site, PageNode* page, const char* tag) {
  (void)site;
  (void)page;
  findarg("code", tag);
}

void scanjavascript(Site* site, PageNode* page) {
  int n = (int)strlen(token);
  int position = 0;
  do {
    position = findintoken("./", position);
    if (position < 0) break;
    prepjsurl(site, page, position >= 5 ? position - 5 : 0);
    position += 2;
  } while (position < n);
  javascriptUrls = 0;
}

void prepjsurl(Site* site, PageNode* page, int start) {
  const char* open = strchr(token + start, '\'');
  const char* close = open != NULL ? strchr(open + 1, '\'') : NULL;
  if (close == NULL) {
    AddInLogMessageText("XRQIMP: Unable to locate URLS in Javascript!", 0);
    htmlerror(site);
    return;
  }
  char value[ARGLEN + 1];
  fw_copyn(value, sizeof value, open + 1, (size_t)(close - open - 1));
  prepvalue(site, page, value);
}

void scanhtmlforURLs(Site* site, PageNode* page, FILE* stream) {
  logabove(4, 0, "XRQIMP: scanhtmlforURLs Loop");
  // The page itself is a reference target under dir!name. The key is made
  // directly: the directory is absolute, and read back as a value it would
  // be taken for a path from the root.
  char key[PAGE_KEY_SIZE];
  pagekey(page, key, sizeof key);
  recordkey(site, key);
  for (int kind; (kind = gettoken(stream, page->charset)) != 0;) {
    if (kind == TOK_TAG) scantag(site, page);
  }
}

void scantag(Site* site, PageNode* page) {
  static char tag[TOKEN_SIZE];
  normalizetag(token, tag, sizeof tag);
  gettagname(token);
  if (javascriptUrls) scanjavascript(site, page);
  int kind = tagkind(tagname);
  if (kind == 0) return;
  logabove(3, 0, "XRQIMP: INTERESTING HTML Token: '%s'  Tag: '%s'", tag, tagname);
  switch (kind) {
    case TAG_BASE:
    case TAG_LINK:
    case TAG_AREA:
    case TAG_A:
      preptag(site, page, "href", tag);
      break;
    case TAG_IMG:
      preptag(site, page, "src", tag);
      preptag(site, page, "lowsrc", tag);
      preptag(site, page, "dynsrc", tag);
      break;
    case TAG_BGSOUND:
    case TAG_EMBED:
    case TAG_FRAME:
    case TAG_IFRAME:
      preptag(site, page, "src", tag);
      break;
    case TAG_APPLET:
      prepapplet(site, page, tag);
      break;
    case TAG_SCRIPT:
      prepscript(site, page, tag);
      break;
    case TAG_FORM:
      addformref(site, page, tag);
      break;
    case TAG_INPUT:
      addinput(site, page, tag);
      break;
    case TAG_BODY:
    case TAG_TABLE:
    case TAG_TH:
    case TAG_TD:
      preptag(site, page, "background", tag);
      break;
    case TAG_SELECT:
      addselect(site, page, tag);
      break;
    case TAG_TEXTAREA:
      addtextarea(site, page, tag);
      break;
    case TAG_PARAM:
      prepparam(site, page, tag);
      break;
    case TAG_DOMINOSITE:
      sitetag(site, page, tag);
      break;
    case TAG_DOMINOLINK:
      linktag(site, page, tag);
      break;
    case TAG_DOMINOVIEW:
      viewtag(site, page, tag);
      break;
    case TAG_DOMINOFORM:
      formtag(site, page, tag);
      preptag(site, page, "success", tag);
      preptag(site, page, "failure", tag);
      break;
    case TAG_DOMINOVIEWLIST:
      page->flags |= PAGE_EXTENDED;
      break;
    default:  // meta and dominosearch have no pass-1 work
      break;
  }
}
