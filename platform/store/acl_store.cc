// ACLs in the database: reading into a handle, storing, copying.
#include <cstring>

#include "notesapi/status.h"
#include "platform/store/acl.h"
#include "platform/store/database.h"
#include "platform/guard.h"
#include "platform/store/sql.h"

namespace xrq {

// Starts from NewAcl("") so that a table with no -Default- row still yields one at entries[0]. A
// row whose key matches -Default- replaces it in place, and other rows follow in seq order.
STATUS ReadAcl(Conn& conn, AclData* out) {
  AclData acl = NewAcl("");
  Stmt q(conn, "SELECT name, level, flags, roles FROM acl_entries ORDER BY seq");
  while (q.Step() == SQLITE_ROW) {
    AclEntry e;
    e.name = q.Text(0);
    e.key = AclKey(e.name);
    e.level = (WORD)q.Int(1);
    e.flags = (WORD)q.Int(2);
    std::string roles = q.Blob(3);
    // A shorter blob leaves the remaining role bits clear, and a longer one is cut to the size of
    // the bits.
    memcpy(e.roles.bits, roles.data(), std::min(roles.size(), sizeof e.roles.bits));
    if (e.key == acl.entries[0].key) {
      acl.entries[0] = e;
    } else {
      acl.entries.push_back(e);
    }
  }
  // Step stops on anything other than a row, and rc tells a finished query from a failed one.
  if (q.rc() != SQLITE_OK) return conn.Fail(q.rc(), "reading the ACL");
  Stmt r(conn, "SELECT idx, name FROM acl_roles");
  while (r.Step() == SQLITE_ROW) {
    int64_t i = r.Int(0);
    // Role indices outside 0 to ACL_PRIVCOUNT-1 are skipped.
    if (i >= 0 && i < ACL_PRIVCOUNT) acl.roles[i] = r.Text(1);
  }
  if (r.rc() != SQLITE_OK) return conn.Fail(r.rc(), "reading the ACL roles");
  *out = std::move(acl);
  return NOERROR;
}

// Replaces every ACL row; the caller's transaction makes the deletes and inserts take effect
// together. seq is the vector index, so -Default- is written at seq 0 and ReadAcl rebuilds the
// same order. Empty role slots are not written, and ReadAcl restores them as "".
STATUS WriteAcl(Conn& conn, const AclData& acl) {
  if (conn.Exec("DELETE FROM acl_entries; DELETE FROM acl_roles;") != SQLITE_OK)
    return conn.Fail(sqlite3_errcode(conn.raw()), "replacing the ACL");
  for (size_t i = 0; i < acl.entries.size(); i++) {
    const AclEntry& e = acl.entries[i];
    Stmt ins(conn, "INSERT INTO acl_entries(seq, name, level, flags, roles) VALUES (?, ?, ?, ?, ?)");
    ins.Bind(1, (int64_t)i).Bind(2, e.name).Bind(3, e.level).Bind(4, e.flags);
    ins.BindBlob(5, e.roles.bits, sizeof e.roles.bits);
    if (ins.Step() != SQLITE_DONE) return conn.Fail(ins.rc(), "writing the ACL");
  }
  for (size_t i = 0; i < acl.roles.size(); i++) {
    if (acl.roles[i].empty()) continue;
    Stmt ins(conn, "INSERT INTO acl_roles(idx, name) VALUES (?, ?)");
    ins.Bind(1, (int64_t)i).Bind(2, acl.roles[i]);
    if (ins.Step() != SQLITE_DONE) return conn.Fail(ins.rc(), "writing the ACL roles");
  }
  return NOERROR;
}

}  // namespace xrq

using namespace xrq;

namespace {

// The tables are read inside a read transaction under the database mutex, so entries and roles
// come from the same state.
STATUS ReadAclOf(Database& db, AclData* out) {
  std::lock_guard<std::mutex> lock(db.mu);
  Txn txn(db.conn(), false);
  if (txn.rc() != SQLITE_OK) return db.conn().Fail(txn.rc(), "reading the ACL");
  return ReadAcl(db.conn(), out);
}

// When WriteAcl fails, the function returns before Commit is called.
STATUS StoreAclIn(Database& db, const AclData& acl) {
  std::lock_guard<std::mutex> lock(db.mu);
  Txn txn(db.conn(), true);
  if (txn.rc() != SQLITE_OK) return db.conn().Fail(txn.rc(), "storing the ACL");
  STATUS st = WriteAcl(db.conn(), acl);
  if (st != NOERROR) return st;
  int rc = txn.Commit();
  return rc == SQLITE_OK ? NOERROR : db.conn().Fail(rc, "storing the ACL");
}

}  // namespace

// The new handle holds its own copy of the ACL. Changes made through ACL calls reach the database
// only through NSFDbStoreACL.
STATUS NSFDbReadACL(DBHANDLE h, HANDLE* retAcl) {
  return Guarded([&]() -> STATUS {
    if (retAcl == nullptr) return ERR_INVALID_ARG;
    *retAcl = NULLHANDLE;
    auto db = FindDatabase(h);
    if (!db) return ERR_INVALID_HANDLE;
    AclData acl;
    STATUS st = ReadAclOf(*db, &acl);
    if (st != NOERROR) return st;
    *retAcl = HandleAdd(std::make_shared<Acl>(std::move(acl)));
    return NOERROR;
  });
}

// The data is copied and the ACL lock released before StoreAclIn takes the database mutex, so the
// two locks are never held together.
STATUS NSFDbStoreACL(DBHANDLE h, HANDLE aclHandle) {
  return Guarded([&]() -> STATUS {
    auto db = FindDatabase(h);
    auto acl = HandleFind<Acl>(aclHandle);
    if (!db || !acl) return ERR_INVALID_HANDLE;
    AclData copy;
    {
      std::lock_guard<std::mutex> lock(acl->mu);
      copy = acl->data;
    }
    return StoreAclIn(*db, copy);
  });
}

// The source is read and the destination written under separate locks taken in turn, so the same
// handle may be passed as both.
STATUS NSFDbCopyACL(DBHANDLE srcH, DBHANDLE dstH) {
  return Guarded([&]() -> STATUS {
    auto src = FindDatabase(srcH);
    auto dst = FindDatabase(dstH);
    if (!src || !dst) return ERR_INVALID_HANDLE;
    AclData acl;
    STATUS st = ReadAclOf(*src, &acl);
    return st != NOERROR ? st : StoreAclIn(*dst, acl);
  });
}
