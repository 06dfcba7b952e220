/*
 * Keeps an open-addressing table with linear probing; each used slot holds a key's hash and the
 * first and last record of its chain, so adds append in order and finds return the head. The table
 * doubles before passing half full; a failed allocation frees it and sets failed, after which
 * every add returns 1.
 */
#include "import/keyindex.h"

#include <stdlib.h>

namespace {

const size_t kFirstCapacity = 64;

// Slot of key: the slot holding its records, or the empty slot where they
// would go.
size_t probe(const KeyIndex* index, uint32_t hash, const char* key) {
  size_t mask = index->capacity - 1;
  // The mask works because capacity is a power of two; the half-full limit guarantees an empty
  // slot ends the loop.
  size_t i = hash & mask;
  while (index->slots[i].first != NULL) {
    const KeyIndexSlot& s = index->slots[i];
    if (s.hash == hash && index->match(s.first, key)) return i;
    i = (i + 1) & mask;
  }
  return i;
}

void giveup(KeyIndex* index) {
  free(index->slots);
  index->slots = NULL;
  index->capacity = 0;
  index->used = 0;
  index->failed = 1;
}

// Doubles the table. Slots keep their hash, so no key is read again.
int grow(KeyIndex* index) {
  size_t capacity = index->capacity ? index->capacity * 2 : kFirstCapacity;
  KeyIndexSlot* slots = (KeyIndexSlot*)calloc(capacity, sizeof(KeyIndexSlot));
  if (slots == NULL) return 1;
  for (size_t i = 0; i < index->capacity; i++) {
    const KeyIndexSlot& s = index->slots[i];
    if (s.first == NULL) continue;
    size_t j = s.hash & (capacity - 1);
    while (slots[j].first != NULL) j = (j + 1) & (capacity - 1);
    slots[j] = s;
  }
  free(index->slots);
  index->slots = slots;
  index->capacity = capacity;
  return 0;
}

}  // namespace

uint32_t keyhash(const char* text) {
  // FNV-1a over the folded bytes, so keys differing only in ASCII case hash alike.
  uint32_t h = 2166136261u;
  for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
    unsigned char c = *p;
    if (c >= 'A' && c <= 'Z') c = (unsigned char)(c - 'A' + 'a');
    h = (h ^ c) * 16777619u;
  }
  return h;
}

void keyindexinit(KeyIndex* index, KeyMatchFn match, KeyChainFn chain) {
  index->slots = NULL;
  index->capacity = 0;
  index->used = 0;
  index->failed = 0;
  index->match = match;
  index->chain = chain;
}

void keyindexfree(KeyIndex* index) {
  free(index->slots);
  index->slots = NULL;
  index->capacity = 0;
  index->used = 0;
}

int keyindexadd(KeyIndex* index, void* record, const char* key) {
  if (index->failed) return 1;
  *index->chain(record) = NULL;
  // With 32 keys in 64 slots, (32 + 1) * 2 = 66 > 64, so the table grows to 128 before the add.
  if ((index->used + 1) * 2 > index->capacity && grow(index) != 0) {
    giveup(index);
    return 1;
  }
  uint32_t hash = keyhash(key);
  KeyIndexSlot& s = index->slots[probe(index, hash, key)];
  if (s.first == NULL) {
    s.hash = hash;
    s.first = record;
    s.last = record;
    index->used++;
  } else {
    *index->chain(s.last) = record;
    s.last = record;
  }
  return 0;
}

void* keyindexfind(const KeyIndex* index, const char* key) {
  // No table yet, or given up: there is nothing to probe.
  if (index->capacity == 0) return NULL;
  return index->slots[probe(index, keyhash(key), key)].first;
}
