// A case-insensitive hash index beside a singly linked list of records.
//
// The index maps a key to the first record added under it and keeps every
// later record of the same key on a chain (through a pointer field of the
// record), so a lookup gives what a walk of the list from its head would:
// the first record in list order whose key equals the wanted text, ignoring
// ASCII case. Records are never removed; the index is freed with the list.
//
// When the index can not grow (no memory) it marks itself failed and frees
// its table; its owner then answers lookups by walking the list instead, so
// a failure costs speed, never a wrong answer.
#ifndef XRQ_IMPORT_KEYINDEX_H
#define XRQ_IMPORT_KEYINDEX_H

#include <stddef.h>
#include <stdint.h>

// 1 when the record's key equals key without regard to case.
typedef int (*KeyMatchFn)(const void* record, const char* key);
// Address of the record's same-key chain pointer.
typedef void** (*KeyChainFn)(void* record);

struct KeyIndexSlot {
  uint32_t hash;
  void* first;  // NULL: empty slot
  void* last;
};

struct KeyIndex {
  KeyIndexSlot* slots;
  size_t capacity;  // a power of two, or 0 before the first add
  size_t used;
  int failed;
  KeyMatchFn match;
  KeyChainFn chain;
};

void keyindexinit(KeyIndex* index, KeyMatchFn match, KeyChainFn chain);
void keyindexfree(KeyIndex* index);
// Adds record under key (the record's own key). Returns 0, or 1 when the
// index had to give up (index->failed is then set).
int keyindexadd(KeyIndex* index, void* record, const char* key);
// The first record of key, or NULL. Meaningless once the index failed.
void* keyindexfind(const KeyIndex* index, const char* key);

// Hash of a text with ASCII letters folded to lower case.
uint32_t keyhash(const char* text);

#endif
