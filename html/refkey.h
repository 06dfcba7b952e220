// The reference key: the text under which a referenced file is recorded in
// the AssetLink list. Both passes build it by this one rule, so a reference
// is found again in pass 2 exactly when pass 1 recorded it.
#ifndef XRQ_HTML_REFKEY_H
#define XRQ_HTML_REFKEY_H

#include <stddef.h>

// Longest leading run of '.' and '!' a relative value may have.
#define REFKEY_MAX_DOTS 256

// Builds into key (size bytes) the key of value, an argument value whose '\'
// and '/' are already '!', referenced from a page whose dir is base (its
// directory with '!' between the parts; on this system it begins with '!'
// where a Windows directory begins with its drive):
//   ..!x  up one level per "..!" from base    ./x  base!x
//   !x    from the root: base up to its first '!', then '!' and !x
//   x     x unchanged (a plain name, a web or mail address)
// Returns 0, or -1 when the leading run of '.' and '!' is longer than
// REFKEY_MAX_DOTS (key is then empty).
int buildrefkey(const char* base, const char* value, char* key, size_t size);

#endif
