// Compound text: building rich-text values from plain text, walking the
// records of a rich-text value, and turning a text value into rich text.
// Record layout in ods.h.
#ifndef XRQ_NOTESAPI_COMPOUNDTEXT_H
#define XRQ_NOTESAPI_COMPOUNDTEXT_H

#include "notesapi/global.h"
#include "notesapi/ods.h"

// A paragraph style. Margins in twips (1440 to the inch).
typedef struct {
  WORD JustifyMode;  // JUSTIFY_LEFT ...
  WORD LineSpacing;
  WORD ParagraphSpacingBefore;
  WORD ParagraphSpacingAfter;
  WORD LeftMargin;
  WORD RightMargin;
  WORD FirstLineLeftMargin;
  WORD Tabs;  // number of Tab entries used
  WORD Tab[CDPAB_MAX_TABS];
  WORD Flags;
} COMPOUNDSTYLE;

// CompoundTextAddTextExt flags.
#define COMP_FROM_FILE 0x0001         // text is the NUL-terminated name of a file to read
#define COMP_PRESERVE_LINES 0x0002    // every line becomes its own paragraph

// A CDTEXT record holds at most this many bytes of text; longer lines go
// on in further CDTEXT records of the same paragraph, cut between
// characters.
#define COMPOUNDTEXT_MAX_TEXT_RECORD 32000
// On a note, the records are stored in items of at most this many bytes,
// all of the context's item name, each starting with a whole record.
#define COMPOUNDTEXT_MAX_SEGMENT 64000

// Start building rich text. With a note, CompoundTextClose appends the
// result to the note as the item itemName (required); with note
// NULLHANDLE the context is free-standing (itemName is ignored) and
// CompoundTextClose hands the result back in memory.
STATUS CompoundTextCreate(NOTEHANDLE note, const char* itemName, HANDLE* retContext);

// Fill a style with the defaults: left-justified, single spacing, left and
// first-line margins of one inch, no tabs.
void CompoundTextInitStyle(COMPOUNDSTYLE* style);

// Register a paragraph style under a name (compared ignoring case; NULL or
// "" registers an unnamed style). A name defined before gives the id it got
// then and keeps its first definition. Ids start at 1.
STATUS CompoundTextDefineStyle(HANDLE context, const char* styleName, const COMPOUNDSTYLE* style,
                               DWORD* retStyleId);

// Add text in the style (0: the default style) and font. text holds length
// bytes, or with COMP_FROM_FILE names a file (length ignored) whose whole
// content is added. lineDelim is the line end of the text; "\r\n", "\n" and
// "\r" (and NULL or "") all mean any of the three, since text files here end
// lines with "\n". With COMP_PRESERVE_LINES each line is a paragraph (a
// CDPARAGRAPH, a CDPABREFERENCE, then the CDTEXT records of its text); a
// paragraph left open by the end of one call goes on with the next.
// Without it the text, line ends included, goes on in the current
// paragraph. charsetTable (NULLHANDLE: the text is already UTF-8) converts
// the text; bytes not valid in the table's set become U+FFFD. A failed call
// adds nothing to the context.
STATUS CompoundTextAddTextExt(HANDLE context, DWORD styleId, FONTID fontId, const char* text, DWORD length,
                              const char* lineDelim, DWORD flags, HANDLE charsetTable);

// Finish. On a note: appends the records (when there are any) as one or
// more TYPE_COMPOSITE items of the context's name with NSFItemAppend;
// retBuffer and retBufferLength, when given, get NULLHANDLE and 0.
// Free-standing: *retBuffer (required) gets a memory handle holding the
// WORD TYPE_COMPOSITE followed by the records, *retBufferLength its length
// in bytes; free it with OSMemFree. The result is never a file:
// retFileName, when given, gets an empty string. On success the context
// is gone; on failure it stays and must be discarded.
STATUS CompoundTextClose(HANDLE context, HANDLE* retBuffer, DWORD* retBufferLength, char* retFileName,
                         WORD fileNameSize);

// Drop a context and everything added to it.
STATUS CompoundTextDiscard(HANDLE context);

// Called for each record of a rich-text value: the record (header
// included), its signature as CDRECORDINFO gives it, and its length
// without padding. A non-zero return stops the walk.
typedef STATUS (*CDRECORDPROC)(const void* record, WORD recordType, DWORD recordLength, void* context);

// Walk the records of a rich-text value (an item's value: records only,
// no leading type word). Returns the callback's non-zero status when it
// stopped the walk, ERR_BAD_RECORD (after the records before it) at a
// record that is cut off or whose length is impossible.
STATUS EnumCompositeBuffer(const void* value, DWORD valueLength, CDRECORDPROC callback, void* context);

// Paragraph modes of ConvertItemToComposite.
#define CONVERT_PARA_RUN 0        // the text is one paragraph, line ends kept as text
#define CONVERT_PARA_PER_LINE 1   // every line is its own paragraph

// Turn a text value (valueLength bytes of UTF-8, no terminator) into rich
// text in fontId. lineSeparator as the line delimiter of
// CompoundTextAddTextExt. The result is a memory handle holding the WORD
// TYPE_COMPOSITE followed by the records; *retLength is its whole length.
// Free it with OSMemFree.
STATUS ConvertItemToComposite(const void* value, DWORD valueLength, FONTID fontId, const char* lineSeparator,
                              WORD paragraphMode, HANDLE* retBuffer, DWORD* retLength);

#endif
