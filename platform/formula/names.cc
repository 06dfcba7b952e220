#include "platform/formula/names.h"

#include <vector>

#include "util/fwtext.h"

namespace xrq::formula {
namespace {

std::vector<std::string> Split(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    parts.push_back(name.substr(start, slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

// "OU=Sales" gives "OU" and "Sales"; "Sales" gives "" and "Sales".
void Component(const std::string& part, std::string* label, std::string* value) {
  size_t eq = part.find('=');
  bool labelled = eq != std::string::npos && eq > 0 && eq <= 2;
  *label = labelled ? part.substr(0, eq) : "";
  *value = labelled ? part.substr(eq + 1) : part;
}

bool IsCanonical(const std::string& name) {
  std::string label, value;
  Component(Split(name)[0], &label, &value);
  return fw_casecmp(label.c_str(), "CN") == 0;
}

}  // namespace

std::string NameCanonicalize(const std::string& name) {
  std::vector<std::string> parts = Split(name);
  if (parts.size() < 2 || IsCanonical(name)) return name;
  std::string out;
  for (size_t i = 0; i < parts.size(); i++) {
    const char* label = i == 0 ? "CN=" : i + 1 == parts.size() ? "O=" : "OU=";
    out += (i ? "/" : "") + std::string(label) + parts[i];
  }
  return out;
}

std::string NameAbbreviate(const std::string& name) {
  if (!IsCanonical(name)) return name;
  std::string out, label, value;
  std::vector<std::string> parts = Split(name);
  for (size_t i = 0; i < parts.size(); i++) {
    Component(parts[i], &label, &value);
    out += (i ? "/" : "") + value;
  }
  return out;
}

std::string NameCommon(const std::string& name) {
  std::string label, value;
  Component(Split(name)[0], &label, &value);
  return IsCanonical(name) || label.empty() ? value : Split(name)[0];
}

std::string NameOrganization(const std::string& name) {
  std::vector<std::string> parts = Split(name);
  if (parts.size() < 2) return "";
  std::string label, value;
  for (const std::string& p : parts) {
    Component(p, &label, &value);
    if (fw_casecmp(label.c_str(), "O") == 0) return value;
  }
  return IsCanonical(name) ? "" : parts.back();
}

}  // namespace xrq::formula
