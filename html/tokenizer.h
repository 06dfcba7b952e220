// The HTML tokenizer: cuts a page into text runs, tags and comments, one
// token per call, into the process-wide buffer `token`.
//
// Only the import task's thread calls it; `token` and the two JavaScript
// flags are unguarded and live for the whole process.
#ifndef XRQ_HTML_TOKENIZER_H
#define XRQ_HTML_TOKENIZER_H

#include <stdio.h>

// Token kinds returned by gettoken; 0 is the end of the page.
#define TOK_TEXT 1
#define TOK_TAG 2
#define TOK_COMMENT 3

// A token holds at most TOKEN_MAX bytes as read from the page. Replacing a
// code page 1252 typographic byte by a seven-character reference can make
// every byte seven, so the buffer holds that worst case and a terminator:
// no replacement can ever run past it.
#define TOKEN_MAX 5000
#define TOKEN_GROWTH 7
#define TOKEN_SIZE (TOKEN_MAX * TOKEN_GROWTH + 1)

// The current token, NUL-terminated (a NUL byte of the page ends its text
// early); every byte after the bytes read is 0.
extern char token[TOKEN_SIZE];

// A JavaScript script tag was seen and its comment has not come yet.
extern int javascriptPending;
// The comment just returned as a tag holds "./" (a JavaScript URL to take).
extern int javascriptUrls;

// Reads the next token of stream into `token` and returns its kind, or 0
// at the end of the page. charset is the page's character-set index: the
// typographic bytes are replaced only in pages of the default set (1).
int gettoken(FILE* stream, int charset);

// The name the log uses for a token kind.
const char* tokenkindname(int kind);

#endif
