// Character sets. The runtime's own character set is UTF-8; page text in
// another set is converted through a character-set table.
#ifndef XRQ_NOTESAPI_CHARSET_H
#define XRQ_NOTESAPI_CHARSET_H

#include "notesapi/global.h"

// Load the table of a bare table file name: l_cp8859.cls (ISO-8859-1),
// l_cp8592.cls (ISO-8859-2), l_cp1250.cls (Windows-1250), l_cp932.cls
// (Shift_JIS), l_cpbig5.cls (Big5), l_cpgb.cls (GB2312), l_cpks.cls
// (EUC-KR), l_koi8.cls (KOI8-R), l_cp855.cls (ISO-8859-5), l_cp1251.cls
// (Windows-1251), l_cp857.cls (ISO-8859-7), l_cp1253.cls (Windows-1253),
// l_cp859.cls (ISO-8859-9) or l_utf8.cls (UTF-8). Names compare ignoring
// case; any other name (or a path) fails with ERR_CHARSET_UNKNOWN. The
// table is released with OSMemFree. retCharsetId (may be NULL) receives the
// table's number, 1 to 14 in the order above.
STATUS OSLoadCharsetTable(const char* fileName, HANDLE* retTable, WORD* retCharsetId);

// Convert inLength bytes in the table's set into UTF-8 in out (outSize
// bytes). The output always ends on a whole character: conversion stops
// before input that is not valid in the set (ERR_TRANSLATE) and before a
// character that does not fit (ERR_BUFFER_TOO_SMALL); what was converted up
// to there is kept. *retLength gets the bytes written; a NUL follows them
// when there is room. ERR_INVALID_HANDLE for a bad table.
STATUS OSTranslateWithTable(HANDLE table, const char* in, DWORD inLength, char* out, DWORD outSize,
                            DWORD* retLength);

// OSTranslate modes.
// Native text to the runtime's set: valid UTF-8 passes unchanged, anything
// else is read as Windows-1252.
#define OS_TRANSLATE_NATIVE_TO_PLATFORM 0
// The runtime's set to native text: a copy (both are UTF-8 here).
#define OS_TRANSLATE_PLATFORM_TO_NATIVE 1

// Translate inLength bytes into out (outSize bytes). Returns the bytes
// written; output that does not fit is cut before the first character that
// does not fit whole. A NUL follows the output when there is room. An
// unknown mode writes nothing and returns 0.
DWORD OSTranslate(WORD mode, const char* in, DWORD inLength, char* out, DWORD outSize);

#endif
