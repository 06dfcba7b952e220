// The database file format: how our files are marked, the tables, and the
// settings of every connection.
//
//   info         one row: information text, build number, replica id, created
//   notes        id (never reused), class, unid, created, modified
//   items        per note, in order (seq); several items may share a name
//   objects      attachment bytes per (note, file name), in parts of
//                kObjectPartSize, read with incremental blob I/O
//   acl_entries  in order, -Default- first; roles as a bit string
//   acl_roles    role names by index
#ifndef XRQ_PLATFORM_STORE_SCHEMA_H
#define XRQ_PLATFORM_STORE_SCHEMA_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "notesapi/global.h"

namespace xrq {

class Conn;

// Written into the file header (PRAGMA application_id / user_version).
constexpr uint32_t kApplicationId = 0x58525144;  // "XRQD"
constexpr uint32_t kSchemaVersion = 1;

// Attachments dominate the bytes stored: with 16 KiB pages a large one costs
// a quarter of the page writes and reads of the 4 KiB default, for a
// moderate cost on small notes (measured with bench/attach_bench and
// bench/notes_bench).
constexpr int kPageSize = 16384;

// The memory one part of an attachment needs on its way in or out.
constexpr size_t kObjectPartSize = 1u << 20;

// Reads the file's header without SQLite (which could write to the file,
// e.g. roll back a hot journal): ERR_NOEXIST when missing, ERR_NOT_NSF when
// not an SQLite file, ERR_DB_VERSION when SQLite but not ours or not this
// version.
STATUS CheckFileHeader(const std::string& abs);

// On a new, empty file in rollback-journal mode: the marks and the tables,
// then the switch to WAL. The marks land in the main file, where
// CheckFileHeader reads them.
STATUS CreateSchema(Conn& conn);

// Settings of every connection to an existing database.
STATUS ConfigureConnection(Conn& conn);

}  // namespace xrq

#endif
