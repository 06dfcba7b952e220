// Changing the directory: persons and groups, as the admin tool does it.
// Persons and groups are written to the primary directory (the first of
// NAMES); lookups read every directory.
#ifndef XRQ_PLATFORM_DIRECTORY_DIRECTORY_ADMIN_H
#define XRQ_PLATFORM_DIRECTORY_DIRECTORY_ADMIN_H

#include <string>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

struct PersonInfo {
  std::string directory;
  NOTEID noteId = 0;
  std::vector<std::string> fullName;  // canonical first, then abbreviated
  std::vector<std::string> shortName;
  std::vector<std::string> internetAddress;
  bool hasPassword = false;
};

struct NewPerson {
  std::string fullName;  // abbreviated or canonical
  std::string shortName;
  std::string internetAddress;
};

// Adds a Person document. ERR_EXISTS when a person of the same canonical
// name exists; ERR_INVALID_ARG for an empty name or password. The password
// is stored only as its digest text.
STATUS AddPerson(const NewPerson& person, const std::string& password, NOTEID* retId);
// Replaces the digest of the one person the name finds (ERR_NOT_FOUND when
// none, ERR_TOO_MANY when several).
STATUS SetPersonPassword(const std::string& name, const std::string& password);
// Whether password is the one person's password, by the same lookup and
// exact comparison the login uses.
STATUS CheckPersonPassword(const std::string& name, const std::string& password, bool* matches);
// Every person of every directory, in directory then note order.
STATUS ListPersons(std::vector<PersonInfo>* out);

// Adds a Group document, or adds to an existing group of that name the
// members it does not list yet. Members are written canonical, the form
// that access checks compare with. *created tells which happened.
STATUS AddGroup(const std::string& name, const std::vector<std::string>& members, bool* created);
// The members of the group, in order, from the primary directory.
// ERR_NOT_FOUND when there is no such group, ERR_TOO_MANY when the name is
// listed more than once.
STATUS GroupMembers(const std::string& name, std::vector<std::string>* members);

}  // namespace xrq

#endif
