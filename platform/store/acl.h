// Access control lists: the in-memory form behind an ACL handle and its
// rows in the database.
#ifndef XRQ_PLATFORM_STORE_ACL_H
#define XRQ_PLATFORM_STORE_ACL_H

#include <mutex>
#include <string>
#include <vector>

#include "notesapi/global.h"
#include "notesapi/nsfdb.h"
#include "platform/handles.h"

namespace xrq {

class Conn;

struct AclEntry {
  std::string name;  // as given
  std::string key;   // canonical and lower-cased: what lookups compare
  WORD level = ACL_LEVEL_NOACCESS;
  WORD flags = 0;
  ACL_PRIVILEGES roles = {};
};

struct AclData {
  std::vector<AclEntry> entries;                                             // entries[0] is always -Default-
  std::vector<std::string> roles = std::vector<std::string>(ACL_PRIVCOUNT);  // "" = unused slot
};

std::string AclKey(const std::string& name);
// -Default- at No Access, and managerName (when not empty) as Manager.
AclData NewAcl(const std::string& managerName);

class Acl : public HandleObject {
 public:
  explicit Acl(AclData d) : data(std::move(d)) {}
  bool FreedByOSMemFree() const override { return true; }
  std::mutex mu;
  AclData data;
};

// Inside a transaction the caller holds.
STATUS ReadAcl(Conn& conn, AclData* out);
STATUS WriteAcl(Conn& conn, const AclData& acl);

}  // namespace xrq

#endif
