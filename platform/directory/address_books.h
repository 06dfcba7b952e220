// The directories this server searches: notes.ini NAMES, in order.
#ifndef XRQ_PLATFORM_DIRECTORY_ADDRESS_BOOKS_H
#define XRQ_PLATFORM_DIRECTORY_ADDRESS_BOOKS_H

#include <string>
#include <vector>

namespace xrq {

// The comma-separated entries of NAMES, blanks trimmed, ".nsf" added to an
// entry without an extension; names.nsf alone when NAMES is unset or empty.
std::vector<std::string> AddressBooks();

// True when serverName is NULL, empty or this server's own name (compared
// after canonicalising both): the only server whose directories we have.
bool IsLocalServer(const char* serverName);

}  // namespace xrq

#endif
