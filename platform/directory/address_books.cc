// NAMEGetAddressBooks and SECKFMGetUserName.
#include "platform/directory/address_books.h"

#include <cstring>
#include <string>

#include "notesapi/names.h"
#include "notesapi/status.h"
#include "platform/directory/dn.h"
#include "platform/env.h"
#include "platform/handles.h"
#include "util/fwtext.h"

namespace xrq {
namespace {

// Trims spaces and tabs only; an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

std::vector<std::string> AddressBooks() {
  std::vector<std::string> out;
  std::string list = IniGet("NAMES").value_or("");
  size_t start = 0;
  // Using <= lets the text after the last comma be read: "a, b" gives a.nsf then b.nsf, and the
  // loop ends with start one past the end.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string entry = Trim(list.substr(start, comma - start));
    if (!entry.empty()) {
      size_t slash = entry.find_last_of('/');
      size_t dot = entry.find_last_of('.');
      // A dot before the last slash belongs to a directory, so "data.d/names" becomes
      // data.d/names.nsf.
      if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) entry += ".nsf";
      out.push_back(entry);
    }
    start = comma + 1;
  }
  if (out.empty()) out.push_back("names.nsf");
  return out;
}

bool IsLocalServer(const char* serverName) {
  if (serverName == nullptr || serverName[0] == '\0') return true;
  std::string own = IniGet("ServerName").value_or("");
  // With no ServerName set, only a null or empty name counts as local.
  if (own.empty()) return false;
  return fw_casecmp(CanonicalName(serverName).c_str(), CanonicalName(own).c_str()) == 0;
}

}  // namespace xrq

STATUS NAMEGetAddressBooks(const char* serverName, WORD flags, WORD* retCount, WORD* retLength, HANDLE* retBuffer) {
  if (retCount != nullptr) *retCount = 0;
  if (retLength != nullptr) *retLength = 0;
  if (retBuffer != nullptr) *retBuffer = NULLHANDLE;
  try {
    if (!xrq::IsLocalServer(serverName)) return ERR_NOT_FOUND;
    std::vector<std::string> books = xrq::AddressBooks();
    // resize(1) keeps the first entry, and AddressBooks never returns an empty list.
    if (flags & NAME_GET_AB_FIRSTONLY) books.resize(1);
    std::string packed;
    for (const std::string& b : books) {
      // Entries are packed back to back, each ended by a NUL, and the whole length must fit in a
      // WORD.
      packed += b;
      packed += '\0';
    }
    if (packed.size() > MAXWORD) return ERR_TOO_MANY;
    // A null retBuffer skips the copy, but the count and length are still returned.
    if (retBuffer != nullptr) *retBuffer = xrq::HandleNewMemory(packed.data(), packed.size());
    if (retCount != nullptr) *retCount = (WORD)books.size();
    if (retLength != nullptr) *retLength = (WORD)packed.size();
    return NOERROR;
  } catch (const std::bad_alloc&) {
    return ERR_MEMORY;
  } catch (...) {
    return ERR_INTERNAL;
  }
}

STATUS SECKFMGetUserName(char* buf) {
  if (buf == nullptr) return ERR_INVALID_ARG;
  // Cleared first so every failure leaves an empty name; fw_copy is given MAXUSERNAME, so buf
  // needs that much room.
  buf[0] = '\0';
  try {
    std::optional<std::string> name = xrq::IniGet("ServerName");
    if (!name || name->empty()) return ERR_NOT_INITIALIZED;
    fw_copy(buf, MAXUSERNAME, name->c_str());
    return NOERROR;
  } catch (...) {
    return ERR_INTERNAL;
  }
}
