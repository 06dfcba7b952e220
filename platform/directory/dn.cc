/*
 * Converts between the abbreviated and canonical forms of hierarchical names. It splits a name on
 * '/' into trimmed parts, then adds or strips the CN=, OU=, O= and C= keys. The C entry points
 * DNCanonicalize and DNAbbreviate wrap the two converters and copy the result into the caller's
 * buffer. They turn any exception into ERR_MEMORY and ignore their flags and template arguments.
 */
#include "platform/directory/dn.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "notesapi/names.h"
#include "notesapi/status.h"
#include "util/fwtext.h"

namespace xrq {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Parts(const std::string& name) {
  std::vector<std::string> parts;
  size_t i = 0;
  for (;;) {
    size_t j = name.find('/', i);
    // Empty parts are kept: "a//b" gives three parts with an empty middle one, and a trailing '/'
    // gives an empty last part.
    parts.push_back(Trim(name.substr(i, j == std::string::npos ? std::string::npos : j - i)));
    if (j == std::string::npos) return parts;
    i = j + 1;
  }
}

// Length of the key with its '=' ("CN=" gives 3), 0 when the part has none.
size_t KeyLength(const std::string& part) {
  // Matched without regard to case, so "cn=" also counts as a key.
  static const char* const kKeys[] = {"CN=", "OU=", "O=", "C="};
  for (const char* k : kKeys) {
    size_t n = strlen(k);
    if (part.size() >= n && fw_ncasecmp(part.c_str(), k, n) == 0) return n;
  }
  return 0;
}

// One keyed part is enough to treat the whole name as keyed, so a mixed name such as
// "CN=Jane/Sales" is left unchanged by CanonicalName.
bool HasKeys(const std::vector<std::string>& parts) {
  for (const std::string& p : parts) {
    if (KeyLength(p) != 0) return true;
  }
  return false;
}

// Any two letters count as a country, so "Jane/Sales/UK" ends in C=UK.
bool IsCountry(const std::string& part) {
  return part.size() == 2 && isalpha((unsigned char)part[0]) && isalpha((unsigned char)part[1]);
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); i++) out += (i ? "/" : "") + parts[i];
  return out;
}

STATUS CopyName(const std::string& s, char* buf, WORD bufSize, WORD* retLength) {
  if (buf == nullptr || bufSize == 0) return ERR_INVALID_ARG;
  // A result shorter than s means the name was cut to fit, which is reported as
  // ERR_BUFFER_TOO_SMALL together with the length actually copied.
  size_t n = fw_copyn(buf, bufSize, s.data(), s.size());
  if (retLength != nullptr) *retLength = (WORD)n;
  return n == s.size() ? NOERROR : ERR_BUFFER_TOO_SMALL;
}

}  // namespace

std::string CanonicalName(const std::string& name) {
  std::vector<std::string> parts = Parts(name);
  if (parts.size() < 2 || HasKeys(parts)) return name;
  size_t n = parts.size();
  // Example: "Jane Doe/Sales/Acme/US" has n = 4, country true and org = 2, giving CN=Jane
  // Doe/OU=Sales/O=Acme/C=US. With two parts the last is always the organisation, because the
  // country test needs n >= 3.
  bool country = n >= 3 && IsCountry(parts[n - 1]);
  size_t org = country ? n - 2 : n - 1;
  for (size_t i = 0; i < n; i++) {
    const char* key = i == 0 ? "CN=" : i < org ? "OU=" : i == org ? "O=" : "C=";
    parts[i] = key + parts[i];
  }
  return Join(parts);
}

std::string AbbreviatedName(const std::string& name) {
  std::vector<std::string> parts = Parts(name);
  if (!HasKeys(parts)) return name;
  // Each part loses only a leading key; in a mixed name, parts without one stay as they are.
  for (std::string& p : parts) p.erase(0, KeyLength(p));
  return Join(parts);
}

}  // namespace xrq

STATUS DNCanonicalize(DWORD /*flags*/, const char* /*templateName*/, const char* name, char* buf, WORD bufSize,
                      WORD* retLength) {
  if (name == nullptr) return ERR_INVALID_ARG;
  try {
    return xrq::CopyName(xrq::CanonicalName(name), buf, bufSize, retLength);
  } catch (...) {
    return ERR_MEMORY;
  }
}

STATUS DNAbbreviate(DWORD /*flags*/, const char* /*templateName*/, const char* name, char* buf, WORD bufSize,
                    WORD* retLength) {
  if (name == nullptr) return ERR_INVALID_ARG;
  try {
    return xrq::CopyName(xrq::AbbreviatedName(name), buf, bufSize, retLength);
  } catch (...) {
    return ERR_MEMORY;
  }
}
