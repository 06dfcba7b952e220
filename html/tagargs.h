// Looking into a tag: its arguments, its name and its kind. A tag is the
// text the tokenizer returned; there is no parse tree. An argument is found
// only when one blank stands before its name and '=' follows the name
// directly; its value ends at a blank or '>' outside double quotes, and the
// double quotes themselves are not part of it. Names compare without regard
// to case. None of these functions changes the tag.
#ifndef XRQ_HTML_TAGARGS_H
#define XRQ_HTML_TAGARGS_H

#include <stddef.h>

#include "html/tokenizer.h"

// Tag kinds (tagkind); 0 for every other tag.
#define TAG_BASE 1
#define TAG_LINK 2
#define TAG_IMG 3
#define TAG_AREA 4
#define TAG_BGSOUND 5
#define TAG_APPLET 6
#define TAG_EMBED 7
#define TAG_SCRIPT 8
#define TAG_A 9
#define TAG_FRAME 10
#define TAG_IFRAME 11
#define TAG_FORM 12
#define TAG_INPUT 13
#define TAG_BODY 14
#define TAG_TABLE 15
#define TAG_TH 16
#define TAG_TD 17
#define TAG_SELECT 21
#define TAG_TEXTAREA 22
#define TAG_PARAM 23
#define TAG_META 24
#define TAG_DOMINOSITE 101
#define TAG_DOMINOLINK 102
#define TAG_DOMINOVIEW 103
#define TAG_DOMINOFORM 104
#define TAG_DOMINOVIEWLIST 105
#define TAG_DOMINOSEARCH 106

// Name of the tag last examined (gettagname, the pass dispatchers).
extern char tagname[TOKEN_SIZE];

// Position in tag of the first character of the argument's value (just
// after its '='), or -1 when the tag has no such argument.
int findarg(const char* name, const char* tag);

// Reads the value of argument name into buffer, which holds size characters
// and a terminator; returns its length, 0 when missing or empty.
int getarg(const char* name, const char* tag, char* buffer, int size);
template <size_t N>
inline int getarg(const char* name, const char* tag, char (&buffer)[N]) {
  return getarg(name, tag, buffer, (int)N - 1);
}

// How much of the tag a value read by readargvalue spans.
struct ArgSpan {
  int taken;    // characters copied into the value
  int quotes;   // double quotes passed over
  int dropped;  // backslashes passed over (only when they are dropped)
};

// The value reading rule shared by every pass: from position pos of text, up
// to a blank or '>' outside double quotes or the end of the text; double
// quotes switch between outside and inside and are not copied; backslashes
// are copied unless dropbackslash. At most size characters go into buffer
// (size + 1 bytes), always terminated. Returns the value's length; span,
// when given, tells how much of the text was read.
int readargvalue(const char* text, int pos, char* buffer, int size, int dropbackslash, ArgSpan* span);

// Position in `token`, counted from its start, of the first occurrence of
// text at or after start (case-sensitive), or -1.
int findintoken(const char* text, int start);

// Copies tag into out (size bytes) with its spacing reduced: outside double
// quotes a blank after '=' or before '=', '>' or another blank is dropped.
// The result is never longer than the tag.
void normalizetag(const char* tag, char* out, size_t size);

// Normalizes tag and sets `tagname` to its name: the text after '<' up to
// the first blank or '>' ("/a" for an end tag, "!--dominosite" for a special
// tag written as a comment).
void gettagname(const char* tag);

// The kind of a tag name, 0 when the system does not handle it.
int tagkind(const char* name);

#endif
