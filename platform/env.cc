/*
 * Holds the process-wide data directory and an in-memory copy of the key/value lines of its
 * notes.ini, all behind one mutex. SetDataDirectory and IniReload re-read the file, and IniGet
 * searches the copy without regard to key case. IniSet edits the copy and then rewrites the whole
 * file from it.
 */
#include "platform/env.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

namespace xrq {
namespace {

struct Env {
  std::mutex mu;
  std::string dataDir;
  // In file order, so a rewrite keeps the administrator's order.
  std::vector<std::pair<std::string, std::string>> ini;
};

Env& env() {
  // Allocated once and never freed, so it stays usable during static destruction.
  static Env* e = new Env;
  return *e;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

void LoadLocked(Env& e) {
  e.ini.clear();
  if (e.dataDir.empty()) return;
  std::ifstream in(e.dataDir + "/notes.ini");
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    // Comments, section headers and lines without '=' are not kept, so they do not appear in a
    // file rewritten by IniSet.
    if (line.empty() || line[0] == ';' || line[0] == '#' || line[0] == '[') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Only the first '=' splits the line, so "A=b=c" gives key A and value "b=c".
    e.ini.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
}

}  // namespace

std::string DataDirectory() {
  Env& e = env();
  std::lock_guard<std::mutex> lock(e.mu);
  return e.dataDir;
}

void SetDataDirectory(const std::string& dir) {
  Env& e = env();
  std::lock_guard<std::mutex> lock(e.mu);
  e.dataDir = dir;
  while (e.dataDir.size() > 1 && e.dataDir.back() == '/') e.dataDir.pop_back();
  LoadLocked(e);
}

void IniReload() {
  Env& e = env();
  std::lock_guard<std::mutex> lock(e.mu);
  LoadLocked(e);
}

std::optional<std::string> IniGet(const std::string& key) {
  Env& e = env();
  std::lock_guard<std::mutex> lock(e.mu);
  for (const auto& kv : e.ini) {
    // With duplicate keys, the first one in file order wins.
    if (strcasecmp(kv.first.c_str(), key.c_str()) == 0) return kv.second;
  }
  return std::nullopt;
}

bool IniSet(const std::string& key, const std::optional<std::string>& value) {
  Env& e = env();
  std::lock_guard<std::mutex> lock(e.mu);
  // Without a data directory there is no file to write, and the copy is left unchanged.
  if (e.dataDir.empty()) return false;
  bool found = false;
  for (auto it = e.ini.begin(); it != e.ini.end();) {
    if (strcasecmp(it->first.c_str(), key.c_str()) == 0) {
      // A null value removes every matching key; otherwise the first match takes the value and any
      // later duplicates are erased.
      if (!value || found) {
        it = e.ini.erase(it);
        continue;
      }
      it->second = *value;
      found = true;
    }
    ++it;
  }
  // New keys go at the end of the file.
  if (value && !found) e.ini.emplace_back(key, *value);

  std::string path = e.dataDir + "/notes.ini";
  std::string tmp = path + ".tmp";
  {
    // Writes to a side file and renames it over notes.ini, so a failed write leaves the old file
    // in place.
    std::ofstream out(tmp, std::ios::trunc);
    for (const auto& kv : e.ini) out << kv.first << '=' << kv.second << '\n';
    out.flush();
    if (!out) {
      unlink(tmp.c_str());
      return false;
    }
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace xrq
