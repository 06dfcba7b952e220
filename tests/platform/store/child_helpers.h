// The test binary doubles as the child process of the multi-process tests:
// started with XRQ_STORE_CHILD set, it runs the role named there before
// main and exits.
#ifndef XRQ_TESTS_PLATFORM_STORE_CHILD_HELPERS_H
#define XRQ_TESTS_PLATFORM_STORE_CHILD_HELPERS_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "notesapi/global.h"

// Items of generation gen: every item of a note carries the same gen, so a
// note mixing two generations was written half.
void FillNote(NOTEHANDLE note, int gen);
// "" when the note is whole; *gen gets its generation.
std::string CheckWhole(NOTEHANDLE note, int* gen);

// Starts this binary as a child with role and args; the child's standard
// output is the read end returned in *out.
pid_t StartChild(const std::string& dataDir, const std::vector<std::string>& args, int* out);

#endif
