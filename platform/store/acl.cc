// ACL handles: entries, levels, flags and roles.
#include "platform/store/acl.h"

#include <cstring>

#include "notesapi/status.h"
#include "platform/directory/dn.h"
#include "platform/guard.h"
#include "util/fwtext.h"

namespace xrq {

// The name is canonicalised first, and then only the ASCII letters A to Z are lowered, so other
// bytes are left as they are. Every lookup compares these keys, so "CN=Ann/O=Acme" and
// "cn=ann/o=acme" count as the same entry.
std::string AclKey(const std::string& name) {
  std::string key = CanonicalName(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  }
  return key;
}

// -Default- is pushed first so that it sits at entries[0], where FindEntry, ACLUpdateEntry and
// ACLDeleteEntry look for it. It keeps AclEntry's default level, No Access. The manager entry also
// gets ACL_FLAG_SERVER.
AclData NewAcl(const std::string& managerName) {
  AclData acl;
  AclEntry def;
  def.name = ACL_DEFAULT_NAME;
  def.key = AclKey(def.name);
  acl.entries.push_back(def);
  if (!managerName.empty()) {
    AclEntry mgr;
    mgr.name = managerName;
    mgr.key = AclKey(managerName);
    mgr.level = ACL_LEVEL_MANAGER;
    mgr.flags = ACL_FLAG_SERVER;
    acl.entries.push_back(mgr);
  }
  return acl;
}

}  // namespace xrq

using namespace xrq;

namespace {

// Runs f inside Guarded with the ACL's mutex held, so each call reads or changes the entries as
// one step. An unknown handle, or one that is not an Acl, gives ERR_INVALID_HANDLE. std::mutex is
// not recursive, so f must not re-enter an ACL call on the same handle.
template <typename F>
STATUS WithAcl(HANDLE h, F f) {
  return Guarded([&]() -> STATUS {
    auto acl = HandleFind<Acl>(h);
    if (!acl) return ERR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(acl->mu);
    return f(acl->data);
  });
}

// The entry for name; NULL or "" is -Default-.
AclEntry* FindEntry(AclData& acl, const char* name) {
  // This relies on entries never being empty. NewAcl and ReadAcl both start with -Default-, and
  // ACLDeleteEntry refuses to remove it.
  if (name == nullptr || name[0] == '\0') return &acl.entries[0];
  std::string key = AclKey(name);
  // This is a linear scan by key, and the first match is returned.
  for (AclEntry& e : acl.entries) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

}  // namespace

STATUS ACLAddEntry(HANDLE h, const char* name, WORD level, const ACL_PRIVILEGES* roles, WORD flags) {
  return WithAcl(h, [&](AclData& acl) -> STATUS {
    // NULL or "" is refused here, although FindEntry would take it to mean -Default-.
    if (name == nullptr || name[0] == '\0' || level > ACL_LEVEL_MANAGER) return ERR_INVALID_ARG;
    if (FindEntry(acl, name) != nullptr) return ERR_EXISTS;
    AclEntry e;
    e.name = name;
    e.key = AclKey(name);
    e.level = level;
    e.flags = flags;
    if (roles != nullptr) e.roles = *roles;
    acl.entries.push_back(e);
    return NOERROR;
  });
}

// Every check returns before any field is assigned, so a failed call leaves the entry unchanged.
// updateFlags chooses which of name, level, roles and flags are written.
STATUS ACLUpdateEntry(HANDLE h, const char* name, WORD updateFlags, const char* newName, WORD level,
                      const ACL_PRIVILEGES* roles, WORD flags) {
  return WithAcl(h, [&](AclData& acl) -> STATUS {
    AclEntry* e = FindEntry(acl, name);
    if (e == nullptr) return ERR_NO_ENTRY;
    if ((updateFlags & ACL_UPDATE_LEVEL) && level > ACL_LEVEL_MANAGER) return ERR_INVALID_ARG;
    if (updateFlags & ACL_UPDATE_NAME) {
      // -Default- cannot be renamed.
      if (e == &acl.entries[0] || newName == nullptr || newName[0] == '\0') return ERR_INVALID_ARG;
      AclEntry* other = FindEntry(acl, newName);
      // Renaming an entry to its own name, or to a case variant of it, is allowed because other is
      // e itself.
      if (other != nullptr && other != e) return ERR_EXISTS;
      e->name = newName;
      e->key = AclKey(newName);
    }
    if (updateFlags & ACL_UPDATE_LEVEL) e->level = level;
    // A NULL roles pointer clears every role bit rather than leaving the roles as they were.
    if (updateFlags & ACL_UPDATE_PRIVILEGES) e->roles = roles != nullptr ? *roles : ACL_PRIVILEGES{};
    if (updateFlags & ACL_UPDATE_FLAGS) e->flags = flags;
    return NOERROR;
  });
}

STATUS ACLDeleteEntry(HANDLE h, const char* name) {
  return WithAcl(h, [&](AclData& acl) -> STATUS {
    AclEntry* e = FindEntry(acl, name);
    if (e == nullptr) return ERR_NO_ENTRY;
    if (e == &acl.entries[0]) return ERR_INVALID_ARG;  // -Default- always stays
    // The index is taken from the entry's position in the vector. Later entries shift down and
    // keep their order, and e is invalid after the erase.
    acl.entries.erase(acl.entries.begin() + (e - acl.entries.data()));
    return NOERROR;
  });
}

// A name with no entry falls back to -Default-, so this never returns ERR_NO_ENTRY for an unknown
// name. Any output pointer may be NULL and is then skipped.
STATUS ACLLookupAccess(HANDLE h, const char* name, WORD* retLevel, ACL_PRIVILEGES* retRoles, WORD* retFlags) {
  return WithAcl(h, [&](AclData& acl) -> STATUS {
    AclEntry* e = FindEntry(acl, name);
    if (e == nullptr) e = &acl.entries[0];
    if (retLevel != nullptr) *retLevel = e->level;
    if (retRoles != nullptr) *retRoles = e->roles;
    if (retFlags != nullptr) *retFlags = e->flags;
    return NOERROR;
  });
}

// Names are compared case-insensitively over all slots, and a match returns ERR_EXISTS with that
// slot's index. Otherwise the first empty slot is used. For example, with slots "[A]", "", "[B]",
// adding "[C]" takes index 1, after "[B]" has been checked too.
STATUS ACLAddPrivilege(HANDLE h, const char* roleName, WORD* retIndex) {
  return WithAcl(h, [&](AclData& acl) -> STATUS {
    if (roleName == nullptr || roleName[0] == '\0') return ERR_INVALID_ARG;
    int free = -1;
    for (size_t i = 0; i < acl.roles.size(); i++) {
      if (fw_casecmp(acl.roles[i].c_str(), roleName) == 0) {
        if (retIndex != nullptr) *retIndex = (WORD)i;
        return ERR_EXISTS;
      }
      if (free < 0 && acl.roles[i].empty()) free = (int)i;
    }
    // This means all ACL_PRIVCOUNT slots are in use.
    if (free < 0) return ERR_TOO_MANY;
    acl.roles[free] = roleName;
    if (retIndex != nullptr) *retIndex = (WORD)free;
    return NOERROR;
  });
}

// buf is emptied before the slot is checked, so an unused slot leaves "". The result compares the
// name's length with bufSize: "Admin" (5 characters) needs a bufSize of at least 6.
STATUS ACLGetPrivName(HANDLE h, WORD index, char* buf, WORD bufSize) {
  return WithAcl(h, [&](AclData& acl) -> STATUS {
    if (buf == nullptr || bufSize == 0 || index >= ACL_PRIVCOUNT) return ERR_INVALID_ARG;
    buf[0] = '\0';
    if (acl.roles[index].empty()) return ERR_NO_ENTRY;
    fw_copy(buf, bufSize, acl.roles[index].c_str());
    return acl.roles[index].size() < bufSize ? NOERROR : ERR_BUFFER_TOO_SMALL;
  });
}

// The entries are copied under the lock and the callback then runs on that copy. Changes the
// callback makes are therefore not seen in this pass. The first status that is not NOERROR,
// whether from the lookup or from proc, stops the loop and is returned.
STATUS ACLEnumEntries(HANDLE h, ACLENTRYPROC proc, void* ctx) {
  return Guarded([&]() -> STATUS {
    if (proc == nullptr) return ERR_INVALID_ARG;
    std::vector<AclEntry> entries;
    STATUS st = WithAcl(h, [&](AclData& acl) {
      entries = acl.entries;
      return NOERROR;
    });
    // Without the lock: the callback may change the ACL.
    for (size_t i = 0; i < entries.size() && st == NOERROR; i++) {
      const AclEntry& e = entries[i];
      st = proc(ctx, e.name.c_str(), e.level, &e.roles, e.flags);
    }
    return st;
  });
}
