// Rich-text records and the other binary structures kept in items: their
// in-memory structs, type numbers and sizes, and the calls that move them
// between structs and their stored form (little-endian, packed, no padding
// inside a record).
//
// A rich-text value is a sequence of records. Each record starts at an even
// offset from the start of the value; a record of odd length is followed by
// one zero byte that its length does not count. A record's first word is its
// signature:
//   high byte 0xFF   word signature: a 16-bit length follows (4-byte header)
//   high byte 0      long signature: a 32-bit length follows (6-byte header)
//   anything else    byte signature: the low byte is the record type, the
//                    high byte the record length (2-byte header)
// Lengths count the whole record, header included.
#ifndef XRQ_NOTESAPI_ODS_H
#define XRQ_NOTESAPI_ODS_H

#include "notesapi/global.h"

// Type numbers for ODSLength, ODSWriteMemory and ODSReadMemory.
#define ODS_WORD 0
#define ODS_LIST 13
#define ODS_VIEW_TABLE_FORMAT 29
#define ODS_VIEW_COLUMN_FORMAT 30
#define ODS_VIEW_TABLE_FORMAT2 43
#define ODS_CDPARAGRAPH 109
#define ODS_CDPABDEFINITION 110
#define ODS_CDPABREFERENCE 111
#define ODS_CDTEXT 113
#define ODS_CDDOCUMENT 114
#define ODS_CDFIELD 118
#define ODS_CDHOTSPOTBEGIN 230
#define ODS_CDHOTSPOTEND 231
#define ODS_VIEW_COLUMN_FORMAT2 428
#define ODS_CDHTMLBEGIN 564
#define ODS_CDHTMLEND 565

// Stored sizes in bytes (what ODSLength returns).
#define ODS_WORD_SIZE 2
#define ODS_LIST_SIZE 2
#define ODS_VIEW_TABLE_FORMAT_SIZE 10
#define ODS_VIEW_COLUMN_FORMAT_SIZE 32
#define ODS_VIEW_TABLE_FORMAT2_SIZE 38
#define ODS_CDPARAGRAPH_SIZE 2
#define ODS_CDPABDEFINITION_SIZE 70
#define ODS_CDPABREFERENCE_SIZE 4
#define ODS_CDTEXT_SIZE 8
#define ODS_CDDOCUMENT_SIZE 24
#define ODS_CDFIELD_SIZE 36
#define ODS_CDHOTSPOTBEGIN_SIZE 12
#define ODS_CDHOTSPOTEND_SIZE 2
#define ODS_VIEW_COLUMN_FORMAT2_SIZE 46
#define ODS_CDHTMLBEGIN_SIZE 8
#define ODS_CDHTMLEND_SIZE 8

// Record signatures as they appear in the first word (byte signatures:
// the low byte only; the high byte holds the length).
#define CDSIG_PARAGRAPH 0x0081       // byte
#define CDSIG_PABDEFINITION 0xFF82   // word
#define CDSIG_PABREFERENCE 0x0083    // byte
#define CDSIG_TEXT 0xFF85            // word
#define CDSIG_DOCUMENT 0x0086        // byte
#define CDSIG_FIELD 0xFF8A           // word
#define CDSIG_HOTSPOTBEGIN 0xFFA9    // word
#define CDSIG_HOTSPOTEND 0x00AA      // byte
#define CDSIG_HTMLBEGIN 0xFFCC       // word
#define CDSIG_HTMLEND 0xFFCD         // word

// Signatures of the view format structures (not rich-text records).
#define VIEW_COLUMN_FORMAT_SIGNATURE 0x4356
#define VIEW_COLUMN_FORMAT2_SIGNATURE 0x4357
#define VIEW_TABLE_FORMAT2_SIGNATURE 0x2BAD

// A font: face in the low byte, then attributes, colour and size in points.
typedef DWORD FONTID;
#define FONTID_MAKE(face, attrib, color, size) \
  ((FONTID)(((DWORD)(BYTE)(size) << 24) | ((DWORD)(BYTE)(color) << 16) | ((DWORD)(BYTE)(attrib) << 8) | (BYTE)(face)))
#define FONTID_FACE(f) ((BYTE)(f))
#define FONTID_ATTRIB(f) ((BYTE)((f) >> 8))
#define FONTID_COLOR(f) ((BYTE)((f) >> 16))
#define FONTID_SIZE(f) ((BYTE)((f) >> 24))
// Face 1 (the sans-serif face), plain, colour 0, 10 points.
#define DEFAULT_FONT_ID ((FONTID)0x0A000001)

// Record headers.
typedef struct {
  BYTE Signature;  // record type (low byte of the first word)
  BYTE Length;     // whole record
} CDBYTEHEADER;
typedef struct {
  WORD Signature;  // 0xFFnn
  WORD Length;
} CDWORDHEADER;
typedef struct {
  WORD Signature;  // 0x00nn
  DWORD Length;
} CDLONGHEADER;

typedef struct {
  WORD ListEntries;
} LIST;

#define CDPAB_MAX_TABS 20
#define JUSTIFY_LEFT 0
#define JUSTIFY_RIGHT 1
#define JUSTIFY_BLOCK 2
#define JUSTIFY_CENTER 3
#define JUSTIFY_NONE 4

// Starts a paragraph (what follows up to the next one).
typedef struct {
  CDBYTEHEADER Header;
} CDPARAGRAPH;

// A paragraph style; paragraphs refer to it by PABID. Margins in twips.
typedef struct {
  CDWORDHEADER Header;
  WORD PABID;
  WORD JustifyMode;
  WORD LineSpacing;
  WORD ParagraphSpacingBefore;
  WORD ParagraphSpacingAfter;
  WORD LeftMargin;
  WORD RightMargin;
  WORD FirstLineLeftMargin;
  WORD Tabs;
  WORD Tab[CDPAB_MAX_TABS];
  WORD Flags;
  DWORD TabTypes;
  WORD Flags2;
} CDPABDEFINITION;

typedef struct {
  CDBYTEHEADER Header;
  WORD PABID;
} CDPABREFERENCE;

// A run of text: Header.Length - ODS_CDTEXT_SIZE bytes of text follow.
typedef struct {
  CDWORDHEADER Header;
  FONTID FontID;
} CDTEXT;

// Form attributes (the $Info item of a form).
typedef struct {
  CDBYTEHEADER Header;
  WORD PaperColor;
  WORD FormFlags;
  WORD NotePrivileges;
  WORD FormFlags2;
  WORD InherFieldNameLength;
  WORD PaperColorExt;
  WORD Spare[5];
} CDDOCUMENT;

// A field of a form. The fixed part is followed by DVLength bytes of the
// default-value formula, ITLength, IVLength, then NameLength bytes of name,
// DescLength bytes of description and TextValueLength bytes of keywords.
typedef struct {
  CDWORDHEADER Header;
  WORD Flags;
  WORD DataType;
  WORD ListDelim;
  DWORD NumberFormat;
  DWORD TimeFormat;
  FONTID FontID;
  WORD DVLength;
  WORD ITLength;
  WORD TabOrder;
  WORD IVLength;
  WORD NameLength;
  WORD DescLength;
  WORD TextValueLength;
} CDFIELD;

// Start of a hotspot; DataLength bytes of data (a compiled formula for an
// action hotspot) follow.
typedef struct {
  CDWORDHEADER Header;
  WORD Type;
  DWORD Flags;
  WORD DataLength;
} CDHOTSPOTBEGIN;

typedef struct {
  CDBYTEHEADER Header;
} CDHOTSPOTEND;

// Start and end of pass-through HTML.
typedef struct {
  CDWORDHEADER Header;
  BYTE Spare[4];
} CDHTMLBEGIN;
typedef struct {
  CDWORDHEADER Header;
  BYTE Spare[4];
} CDHTMLEND;

// $ViewFormat: a view table format, its column formats, the columns' names,
// titles and formulas, a view table format 2 and the column formats 2.
typedef struct {
  BYTE Version;
  BYTE Spare1;
  WORD Columns;
  WORD ItemSequenceNumber;
  WORD Flags;
  WORD Flags2;
} VIEW_TABLE_FORMAT;

typedef struct {
  WORD Signature;  // VIEW_COLUMN_FORMAT_SIGNATURE
  WORD Flags1;
  WORD ItemNameSize;
  WORD TitleSize;
  WORD FormulaSize;
  WORD ConstantValueSize;
  WORD DisplayWidth;
  FONTID FontID;
  WORD Flags2;
  DWORD NumberFormat;
  DWORD TimeFormat;
  WORD FormatDataType;
  WORD ListSep;
} VIEW_COLUMN_FORMAT;

typedef struct {
  WORD Length;
  WORD BackgroundColor;
  WORD V2BorderColor;
  FONTID TitleFont;
  FONTID UnreadFont;
  FONTID TotalsFont;
  WORD AutoUpdateSeconds;
  WORD AlternateBackgroundColor;
  WORD wSig;  // VIEW_TABLE_FORMAT2_SIGNATURE
  BYTE LineCount;
  BYTE Spacing;
  WORD BackgroundColorExt;
  BYTE HeaderLineCount;
  BYTE Flags1;
  WORD Spare[4];
} VIEW_TABLE_FORMAT2;

typedef struct {
  WORD Signature;  // VIEW_COLUMN_FORMAT2_SIGNATURE
  FONTID HeaderFontID;
  WORD Spare[20];
} VIEW_COLUMN_FORMAT2;

// Stored size of one structure of the type; 0 for an unknown type.
WORD ODSLength(WORD type);

// Write count structures of the type from the array record (in-memory
// structs: WORD for ODS_WORD, LIST for ODS_LIST, CDTEXT for ODS_CDTEXT...)
// at *ppDest in stored form and advance *ppDest past them. The destination
// must have room for count * ODSLength(type) bytes. Header fields are
// written as given: the caller sets signatures and lengths. An unknown type
// writes nothing and returns ERR_ODS_TYPE.
STATUS ODSWriteMemory(void** ppDest, WORD type, const void* record, WORD count);
// The reverse: read count structures from *ppSrc into the array record and
// advance *ppSrc.
STATUS ODSReadMemory(const void** ppSrc, WORD type, void* record, WORD count);

// The header of the record at p, of which available bytes are readable.
typedef struct {
  WORD Signature;   // byte signature: the low byte (e.g. CDSIG_PARAGRAPH);
                    // word and long signatures: the whole word
  WORD HeaderSize;  // 2, 4 or 6
  DWORD Length;     // whole record, header included, without padding
} CDRECORDINFO;
// ERR_BAD_RECORD when the header is cut off, the length is shorter than
// the header or runs past the available bytes.
STATUS ODSReadRecordHeader(const void* p, DWORD available, CDRECORDINFO* retInfo);

#endif
