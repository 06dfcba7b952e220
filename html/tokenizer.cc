#include "html/tokenizer.h"

#include <assert.h>
#include <string.h>

#include "config/config.h"
#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "util/fwtext.h"

char token[TOKEN_SIZE];
int javascriptPending = 0;
int javascriptUrls = 0;

// Bytes of `token` that may be non-zero: clearing only those keeps every
// byte after the terminator zero without wiping the whole buffer per token.
static size_t tokendirty = 0;

const char* tokenkindname(int kind) {
  switch (kind) {
    case TOK_TEXT:
      return "TOK_TEXT";
    case TOK_TAG:
      return "TOK_TAG";
    case TOK_COMMENT:
      return "TOK_COMMENT";
  }
  return "";
}

static void cleartoken(void) {
  // A caller may have rewritten the token in place, longer than we left it.
  size_t used = strnlen(token, TOKEN_SIZE - 1) + 1;
  if (used < tokendirty) used = tokendirty;
  memset(token, 0, used);
  tokendirty = 0;
}

// What a code page 1252 byte becomes; NULL when it stays.
static const char* replacement(unsigned char c, int mode) {
  switch (c) {
    case 0x91:
      return mode == 0 ? "`" : "&#8216;";
    case 0x92:
      return mode == 0 ? "'" : "&#8217;";
    case 0x93:
      return mode == 0 ? "\"" : "&#8220;";
    case 0x94:
      return mode == 0 ? "\"" : "&#8221;";
    case 0x96:
      return "&#8211;";
    case 0x97:
      return "&#8212;";
    case 0x99:
      return "&#8482;";
  }
  return NULL;
}

// Replaces the typographic bytes of the token in place; returns its length.
static size_t translatetoken(size_t len, int mode) {
  for (size_t i = 0; token[i] != '\0'; i++) {
    unsigned char c = (unsigned char)token[i];
    if (c <= 127) continue;
    logabove(4, 0, "XRQIMP: gettoken(), i=%d, token[i]=%c (%u)", (int)i, (char)c, (unsigned)c);
    const char* with = replacement(c, mode);
    if (with == NULL) continue;
    size_t n = strlen(with);
    // Each byte grows by at most TOKEN_GROWTH - 1 and the token held at most
    // TOKEN_MAX bytes, so the buffer always has room.
    assert(len + n - 1 < TOKEN_SIZE);
    memmove(token + i + n, token + i + 1, len - i);  // terminator included
    memcpy(token + i, with, n);
    len += n - 1;
    i += n - 1;
  }
  if (len + 1 > tokendirty) tokendirty = len + 1;
  return len;
}

int gettoken(FILE* stream, int charset) {
  cleartoken();
  int c = getc(stream);
  if (c == EOF) {
    logabove(4, 0, "XRQIMP: EOF Reached");
    return 0;
  }
  int endch = c == '<' ? '>' : '<';
  size_t n = 0;
  token[n++] = (char)c;
  int comment = 0;
  int onend = 0;  // ended on its end character
  int ateof = 0;
  while (n < TOKEN_MAX) {
    c = getc(stream);
    if (c == EOF) {
      ateof = 1;
      break;
    }
    token[n++] = (char)c;
    if (n == 4 && memcmp(token, "<!--", 4) == 0) comment = 1;
    if (c == endch && (!comment || (token[n - 2] == '-' && token[n - 3] == '-'))) {
      onend = 1;
      break;
    }
  }
  if (onend && endch == '<') {
    ungetc('<', stream);
    token[--n] = '\0';
  }
  token[n] = '\0';
  tokendirty = n + 1;

  int kind;
  if (ateof) {
    // An unfinished tag or comment at the end of the page is a tag.
    kind = endch == '>' ? TOK_TAG : TOK_TEXT;
  } else if (comment) {
    kind = TOK_COMMENT;
  } else {
    kind = endch == '>' ? TOK_TAG : TOK_TEXT;
  }

  ServerConfig config;
  configget(&config);
  int mode = config.charTranslateMode;
  if (mode != 2 && charset == 1) n = translatetoken(n, mode);

  if (!ateof && kind == TOK_COMMENT) {
    // Callers look only at tags: special site tags written as comments and
    // the comment that carries a JavaScript's relative URLs must reach them.
    if (fw_ncasecmp(token, "<!--domino", 10) == 0) kind = TOK_TAG;
    if (javascriptPending) {
      if (strstr(token, "./") != NULL) {
        javascriptUrls = 1;
        kind = TOK_TAG;
      } else {
        javascriptUrls = 0;
      }
      javascriptPending = 0;
    }
  }

  if (strlen(token) <= 200) {
    logabove(4, 0, "XRQIMP: %s '%s'", tokenkindname(kind), token);
  } else {
    logabove(4, 0, "XRQIMP: %s <VALUE TOO LONG TO DISPLAY>", tokenkindname(kind));
  }
  return kind;
}
