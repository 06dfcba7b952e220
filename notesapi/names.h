// The directory: address books, name lookups, distinguished names, identity.
#ifndef XRQ_NOTESAPI_NAMES_H
#define XRQ_NOTESAPI_NAMES_H

#include "notesapi/global.h"

#define NAME_GET_AB_FIRSTONLY 0x0001
#define NAME_DEFAULT_TRYALL 0x0000
#define NAME_GET_AB_LOCAL 0x0004

// The directories of notes.ini NAMES, in order, as NUL-separated paths in
// a memory block (free with OSMemFree). retCount: how many.
STATUS NAMEGetAddressBooks(const char* serverName, WORD flags, WORD* retCount, WORD* retLength, HANDLE* retBuffer);

// Look names up in name spaces of every directory and return, per name,
// each matching document's requested items. Names, name spaces and items
// are given as arrays. The result is a memory block read with the calls
// below (lock it with OSLockObject, free it with OSMemFree). It holds one
// record per name space and name (name spaces outer, names inner, in the
// order given); "$Users" and "($Users)" name the same view. Names compare
// ignoring case; an empty name matches nothing. serverName must be NULL,
// empty or this server's own name.
STATUS NAMELookup(const char* serverName, WORD flags, WORD numNameSpaces, const char* const* nameSpaces,
                  WORD numNames, const char* const* names, WORD numItems, const char* const* items,
                  HANDLE* retBuffer);
// Walk the result: first call with prevName NULL. Returns the per-name
// record (NULL past the last) and its number of matches.
void* NAMELocateNextName(void* lookup, void* prevName, WORD* retNumMatches);
// First (prevMatch NULL) or next match of a name record; NULL past the last.
void* NAMELocateNextMatch(void* lookup, void* name, void* prevMatch);
// Value valueIndex of item itemIndex of a match, cut to bufSize. An item
// the document lacks reads as one empty text; a value index past the last
// value gives ERR_NO_ENTRY.
STATUS NAMEGetTextItem(void* match, WORD itemIndex, WORD valueIndex, char* buf, WORD bufSize);

// "Jane Doe/Sales/Acme" -> "CN=Jane Doe/OU=Sales/O=Acme"; a canonical name
// stays as it is.
STATUS DNCanonicalize(DWORD flags, const char* templateName, const char* name, char* buf, WORD bufSize,
                      WORD* retLength);
// The reverse: "CN=Jane Doe/OU=Sales/O=Acme" -> "Jane Doe/Sales/Acme".
STATUS DNAbbreviate(DWORD flags, const char* templateName, const char* name, char* buf, WORD bufSize,
                    WORD* retLength);

// The server's own name (notes.ini ServerName).
STATUS SECKFMGetUserName(char* buf);

// Internet password digest: fills 17 bytes (byte 0 unused, 1-16 digest),
// salted with the directory's salt. length is the password's byte count;
// MAXWORD means "up to the terminating NUL". Fails (and leaves the digest
// zeroed) when the directory has no salt yet.
#define PASSWORD_DIGEST_SIZE 17
STATUS SECHashPassword(const char* password, WORD length, BYTE* digest);
// The stored text of a password: "(" + 32 upper-case hex digits + ")",
// 34 characters; bufSize must hold them and the terminator.
#define PASSWORD_DIGEST_TEXT_SIZE 35
STATUS SECHashPasswordText(const char* password, WORD length, char* buf, WORD bufSize);

#endif
