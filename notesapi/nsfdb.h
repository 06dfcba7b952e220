// Databases: open, create, information, build version, ACLs, design notes.
#ifndef XRQ_NOTESAPI_NSFDB_H
#define XRQ_NOTESAPI_NSFDB_H

#include "notesapi/global.h"

// Note classes.
#define NOTE_CLASS_DOCUMENT 0x0001
#define NOTE_CLASS_DATA NOTE_CLASS_DOCUMENT
#define NOTE_CLASS_INFO 0x0002
#define NOTE_CLASS_FORM 0x0004
#define NOTE_CLASS_VIEW 0x0008
#define NOTE_CLASS_ICON 0x0010
#define NOTE_CLASS_DESIGN 0x0020
#define NOTE_CLASS_ACL 0x0040
#define NOTE_CLASS_HELP_INDEX 0x0080
#define NOTE_CLASS_HELP 0x0100
#define NOTE_CLASS_FILTER 0x0200
#define NOTE_CLASS_FIELD 0x0400
#define NOTE_CLASS_REPLFORMULA 0x0800
#define NOTE_CLASS_PRIVATE 0x1000
#define NOTE_CLASS_ALLNONDATA 0x7FFE
#define NOTE_CLASS_ALL 0x7FFF

// Paths are relative to the data directory ('/' separators; a leading '/'
// or a backslash is accepted). A path that would leave the data directory is
// refused with ERR_PATH_REFUSED. A missing file gives ERR_NOEXIST, a file
// that is not a database ERR_NOT_NSF, a damaged or foreign-version one
// ERR_DB_VERSION; such files are never written.
STATUS NSFDbOpen(const char* path, DBHANDLE* retDb);
STATUS NSFDbClose(DBHANDLE db);
// Create an empty database (folders inside the data directory included).
// ERR_EXISTS when the file is there already. The ACL holds the server's own
// name as Manager and -Default- at No Access.
STATUS NSFDbCreate(const char* path);
// Create path from the template's notes of classMask and open it.
STATUS NSFDbCreateAndCopy(const char* templatePath, const char* path, WORD classMask, DBHANDLE* retDb);
// The database's path relative to the data directory.
STATUS NSFDbPathGet(DBHANDLE db, char* buf, WORD bufSize);

// Database information: four '\n'-separated fields in NSF_INFO_SIZE bytes.
#define NSF_INFO_SIZE 128
#define INFOPARSE_TITLE 0
#define INFOPARSE_CATEGORIES 1
#define INFOPARSE_CLASS 2
#define INFOPARSE_DESIGN_CLASS 3
STATUS NSFDbInfoGet(DBHANDLE db, char* info);
STATUS NSFDbInfoSet(DBHANDLE db, const char* info);
// Replace one field of an information text (NULL text: empty field).
void NSFDbInfoModify(char* info, WORD what, const char* text);
void NSFDbInfoParse(const char* info, WORD what, char* buf, WORD bufSize);
// The build number recorded when the database was created.
STATUS NSFDbGetBuildVersion(DBHANDLE db, WORD* retVersion);

// Every note id of the classes in classMask, in id order, as a memory block
// of NOTEIDs (free with OSMemFree; NULLHANDLE when there are none).
STATUS NSFDbGetNoteIDs(DBHANDLE db, WORD classMask, HANDLE* retIds, DWORD* retCount);

// Copy one note (all its items and attachments) into another database.
// retNoteId: the id of the copy, may be NULL.
STATUS NSFDbCopyNote(DBHANDLE srcDb, void* srcDbId, void* srcReplicaId, NOTEID srcNoteId, DBHANDLE dstDb,
                     void* dstDbId, void* dstReplicaId, NOTEID* retNoteId, WORD* retNoteClass);

// Find a design note of noteClass whose $TITLE has, among its '|'-separated
// aliases, one equal to name ignoring case. ERR_NOT_FOUND when none does.
STATUS NIFFindDesignNote(DBHANDLE db, const char* name, WORD noteClass, NOTEID* retNoteId);

// ACLs. An ACL handle is a memory-like handle: free it with OSMemFree.
#define ACL_LEVEL_NOACCESS 0
#define ACL_LEVEL_DEPOSITOR 1
#define ACL_LEVEL_READER 2
#define ACL_LEVEL_AUTHOR 3
#define ACL_LEVEL_EDITOR 4
#define ACL_LEVEL_DESIGNER 5
#define ACL_LEVEL_MANAGER 6

#define ACL_FLAG_AUTHOR_NOCREATE 0x0001
#define ACL_FLAG_GROUP 0x0002
#define ACL_FLAG_SERVER 0x0004
#define ACL_FLAG_NODELETE 0x0008
#define ACL_FLAG_CREATE_PRAGENT 0x0010
#define ACL_FLAG_PERSON 0x0020
#define ACL_FLAG_ADMIN_SERVER 0x0040
#define ACL_FLAG_PUBLICREADER 0x0080

#define ACL_PRIVCOUNT 80
typedef struct {
  BYTE bits[(ACL_PRIVCOUNT + 7) / 8];
} ACL_PRIVILEGES;

#define ACL_UPDATE_NAME 0x01
#define ACL_UPDATE_LEVEL 0x02
#define ACL_UPDATE_PRIVILEGES 0x04
#define ACL_UPDATE_FLAGS 0x08

#define ACL_DEFAULT_NAME "-Default-"

STATUS NSFDbReadACL(DBHANDLE db, HANDLE* retAcl);
STATUS NSFDbStoreACL(DBHANDLE db, HANDLE acl);
// Replace the destination's ACL with a copy of the source's.
STATUS NSFDbCopyACL(DBHANDLE srcDb, DBHANDLE dstDb);
// ERR_EXISTS when an entry of that (canonicalised) name exists.
STATUS ACLAddEntry(HANDLE acl, const char* name, WORD level, const ACL_PRIVILEGES* roles, WORD flags);
// name NULL or "" updates -Default-. updateFlags says which fields change.
STATUS ACLUpdateEntry(HANDLE acl, const char* name, WORD updateFlags, const char* newName, WORD level,
                      const ACL_PRIVILEGES* roles, WORD flags);
STATUS ACLDeleteEntry(HANDLE acl, const char* name);
// Names are compared after canonicalising both sides; a name without an
// entry gets -Default-'s. Any of the outputs may be NULL.
STATUS ACLLookupAccess(HANDLE acl, const char* name, WORD* retLevel, ACL_PRIVILEGES* retRoles, WORD* retFlags);
// Roles: up to ACL_PRIVCOUNT names such as "[AllDocReaders]".
STATUS ACLAddPrivilege(HANDLE acl, const char* roleName, WORD* retIndex);
STATUS ACLGetPrivName(HANDLE acl, WORD index, char* buf, WORD bufSize);
// Calls back once per entry, -Default- first; a non-zero return stops.
typedef STATUS (*ACLENTRYPROC)(void* ctx, const char* name, WORD level, const ACL_PRIVILEGES* roles, WORD flags);
STATUS ACLEnumEntries(HANDLE acl, ACLENTRYPROC proc, void* ctx);

#define ACLSetPrivilege(p, n) ((p)->bits[(n) / 8] |= (BYTE)(1u << ((n) % 8)))
#define ACLClearPrivilege(p, n) ((p)->bits[(n) / 8] &= (BYTE) ~(1u << ((n) % 8)))
#define ACLIsPrivSet(p, n) (((p)->bits[(n) / 8] & (1u << ((n) % 8))) != 0)

#endif
