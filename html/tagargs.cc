/*
 * Finds arguments in the raw tag text by scanning for " name=", reads values with one quote-aware
 * rule, and names and classifies tags. gettagname leaves the name in the shared tagname, which
 * tagkind maps to a kind; findintoken searches the tokenizer's token rather than a given tag.
 */
#include "html/tagargs.h"

#include <stdlib.h>
#include <string.h>

#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "util/fwtext.h"

// Overwritten by each gettagname call; the name keeps the tag's own case.
char tagname[TOKEN_SIZE];

// Lower-case copy for the diagnostic log lines; NULL when out of memory.
static char* lowercopy(const char* text) {
  char* copy = strdup(text);
  if (copy != NULL) fw_lower(copy);
  return copy;
}

int findarg(const char* name, const char* tag) {
  logabove(4, 0, "XRQIMP: Checking for '%s' in '%s'", name, tag);
  size_t namelen = strlen(name);
  if (loggingabove(3)) {
    char* lowtag = lowercopy(tag);
    char* lowname = lowercopy(name);
    if (lowtag != NULL && lowname != NULL) {
      AddInLogMessageText("XRQIMP: Checking for ' %s=' in '%s'", 0, lowname, lowtag);
    }
    free(lowtag);
    free(lowname);
  }
  // The pattern is " name=": one blank, the name, '=' directly after it.
  for (const char* p = tag; *p != '\0'; p++) {
    // For tag "<a href=x>" and name "href" the blank is at 2, so the value starts at 2 + 4 + 2 =
    // 8, the 'x'; "hreflang=" fails the '=' test.
    if (p[0] == ' ' && fw_ncasecmp(p + 1, name, namelen) == 0 && p[1 + namelen] == '=') {
      int at = (int)(p - tag);
      logabove(3, 0, "XRQIMP: Found the argument at %d", at);
      return at + (int)namelen + 2;
    }
  }
  return -1;
}

int readargvalue(const char* text, int pos, char* buffer, int size, int dropbackslash, ArgSpan* span) {
  ArgSpan s = {0, 0, 0};
  int len = 0;
  int quoted = 0;
  buffer[0] = '\0';
  // Stopping at len == size leaves buffer[size] for the terminator, so a longer value is cut. A
  // quoted a b followed by '>' gives "a b", taken 3, quotes 2.
  for (const char* p = text + pos; *p != '\0' && len < size; p++) {
    if (!quoted && (*p == ' ' || *p == '>')) break;
    if (*p == '"') {
      quoted = !quoted;
      s.quotes++;
      continue;
    }
    if (*p == '\\' && dropbackslash) {
      s.dropped++;
      continue;
    }
    buffer[len++] = *p;
  }
  buffer[len] = '\0';
  s.taken = len;
  if (span != NULL) *span = s;
  return len;
}

int getarg(const char* name, const char* tag, char* buffer, int size) {
  // Cleared first so a missing argument leaves an empty value; backslashes are kept.
  buffer[0] = '\0';
  int pos = findarg(name, tag);
  if (pos < 0) return 0;
  return readargvalue(tag, pos, buffer, size, 0, NULL);
}

int findintoken(const char* text, int start) {
  if (start < 0) start = 0;
  // A start past the token's end finds nothing; the log shows the offset from start, the return
  // value the offset from the token's beginning.
  if ((size_t)start > strlen(token)) return -1;
  const char* hit = strstr(token + start, text);
  if (hit == NULL) return -1;
  int at = (int)(hit - token);
  logabove(3, 0, "XRQIMP: Found the argument at %d", at - start);
  return at;
}

void normalizetag(const char* tag, char* out, size_t size) {
  if (size == 0) return;
  size_t n = 0;
  int quoted = 0;
  for (size_t i = 0; tag[i] != '\0' && n + 1 < size; i++) {
    char c = tag[i];
    // Copying the first character unconditionally makes tag[i - 1] valid below.
    if (i == 0) {
      out[n++] = c;
      continue;
    }
    if (c == '"' && tag[i - 1] != '\\') quoted = !quoted;
    if (c == ' ' && !quoted) {
      char after = tag[i + 1];
      // For <a  href = "x" > this gives <a href="x">: the doubled blank, the blanks around '=' and
      // the blank before '>' are dropped.
      if (tag[i - 1] == '=' || after == '=' || after == '>' || after == ' ') continue;
    }
    out[n++] = c;
  }
  out[n] = '\0';
}

void gettagname(const char* tag) {
  static char normal[TOKEN_SIZE];
  normalizetag(tag, normal, sizeof normal);
  // Both indexes start at 1 to skip the '<'; for <A HREF=x> tagname becomes "A", and an empty tag
  // gives an empty name.
  size_t end = normal[0] == '\0' ? 0 : 1;
  while (normal[end] != '\0' && normal[end] != ' ' && normal[end] != '>') end++;
  size_t start = normal[0] == '\0' ? 0 : 1;
  fw_copyn(tagname, sizeof tagname, normal + start, end - start);
}

struct TagKindRow {
  const char* name;
  int kind;
};

// The comment forms map to the same kinds, so a special tag written inside a "<!--domino" comment
// is dispatched like the plain one.
static const TagKindRow tagkinds[] = {
    {"base", TAG_BASE},
    {"link", TAG_LINK},
    {"img", TAG_IMG},
    {"area", TAG_AREA},
    {"bgsound", TAG_BGSOUND},
    {"applet", TAG_APPLET},
    {"embed", TAG_EMBED},
    {"script", TAG_SCRIPT},
    {"a", TAG_A},
    {"frame", TAG_FRAME},
    {"iframe", TAG_IFRAME},
    {"form", TAG_FORM},
    {"input", TAG_INPUT},
    {"body", TAG_BODY},
    {"table", TAG_TABLE},
    {"th", TAG_TH},
    {"td", TAG_TD},
    {"select", TAG_SELECT},
    {"textarea", TAG_TEXTAREA},
    {"param", TAG_PARAM},
    {"meta", TAG_META},
    {"dominosite", TAG_DOMINOSITE},
    {"!--dominosite", TAG_DOMINOSITE},
    {"dominolink", TAG_DOMINOLINK},
    {"!--dominolink", TAG_DOMINOLINK},
    {"dominoview", TAG_DOMINOVIEW},
    {"!--dominoview", TAG_DOMINOVIEW},
    {"dominoform", TAG_DOMINOFORM},
    {"!--dominoform", TAG_DOMINOFORM},
    {"dominoviewlist", TAG_DOMINOVIEWLIST},
    {"!--dominoviewlist", TAG_DOMINOVIEWLIST},
    {"dominosearch", TAG_DOMINOSEARCH},
    {"!--dominosearch", TAG_DOMINOSEARCH},
};

int tagkind(const char* name) {
  for (const TagKindRow& row : tagkinds) {
    if (fw_casecmp(name, row.name) == 0) return row.kind;
  }
  return 0;
}
