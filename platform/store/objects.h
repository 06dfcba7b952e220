// Attachment bytes. An object is stored in parts so that no single value
// approaches SQLite's size limit and no step needs more memory than one
// part (kObjectPartSize): a part is read from the source file and bound
// whole, and read back with incremental blob I/O. Writers work inside the
// caller's write transaction.
#ifndef XRQ_PLATFORM_STORE_OBJECTS_H
#define XRQ_PLATFORM_STORE_OBJECTS_H

#include <cstdint>
#include <set>
#include <string>

#include "notesapi/global.h"

namespace xrq {

class Conn;

// Replaces the object (note, name) by the bytes of fd from offset 0 to its
// end; *size gets the count.
STATUS WriteObject(Conn& conn, NOTEID note, const std::string& name, int fd, uint64_t* size);
// Streams the object into fd. ERR_ITEM_NOT_FOUND when it has no parts
// and expectedSize is not 0.
STATUS ReadObject(Conn& conn, NOTEID note, const std::string& name, uint64_t expectedSize, int fd);
STATUS CopyObject(Conn& src, NOTEID srcNote, Conn& dst, NOTEID dstNote, const std::string& name);
// Removes the note's objects whose names are not in keep.
STATUS DeleteObjectsExcept(Conn& conn, NOTEID note, const std::set<std::string>& keep);

// write(2) and pread(2) until done, retrying on EINTR.
bool WriteAll(int fd, const void* data, size_t size);
ssize_t ReadFull(int fd, void* buf, size_t size, uint64_t offset);

}  // namespace xrq

#endif
