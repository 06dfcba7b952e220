// Shared pieces of the fuzz targets.
#ifndef XRQ_FUZZ_FUZZ_HELPERS_H
#define XRQ_FUZZ_FUZZ_HELPERS_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// A read-only stream over the bytes (an empty stream when size is 0).
FILE* fuzzstream(const uint8_t* data, size_t size);
// Sets LogLevel and the typographic replacement mode from one byte.
void fuzzsettings(uint8_t byte);

#endif
