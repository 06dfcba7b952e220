#include "platform/store/db_path.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "notesapi/status.h"
#include "platform/env.h"

namespace xrq {
namespace {

bool RealPath(const std::string& p, std::string* out) {
  char buf[PATH_MAX];
  if (realpath(p.c_str(), buf) == nullptr) return false;
  *out = buf;
  return true;
}

bool Inside(const std::string& root, const std::string& p) {
  return p == root || (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/');
}

// Strips prefix (a directory) from p when p lies inside it.
bool StripDir(const std::string& dir, std::string* p) {
  if (dir.empty() || !Inside(dir, *p)) return false;
  p->erase(0, dir.size());
  return true;
}

// Splits on '/', dropping empty and "." segments and applying "..";
// false when ".." would climb above the start.
bool Normalise(const std::string& p, std::vector<std::string>* segs) {
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string s = p.substr(i, j - i);
    i = j + 1;
    if (s.empty() || s == ".") continue;
    if (s == "..") {
      if (segs->empty()) return false;
      segs->pop_back();
      continue;
    }
    segs->push_back(s);
  }
  return true;
}

// Creates segs[from..count) below the existing directory base, never
// following a link: a link or a file planted meanwhile makes it fail.
STATUS MakeFolders(const std::string& base, const std::vector<std::string>& segs, size_t from, size_t count) {
  int dir = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return ERR_IO;
  STATUS st = NOERROR;
  for (size_t i = from; i < count && st == NOERROR; i++) {
    if (mkdirat(dir, segs[i].c_str(), 0777) != 0 && errno != EEXIST) st = ERR_IO;
    int next = st == NOERROR ? openat(dir, segs[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (next < 0 && st == NOERROR) st = errno == ELOOP || errno == ENOTDIR ? ERR_PATH_REFUSED : ERR_IO;
    close(dir);
    dir = next;
  }
  if (dir >= 0) close(dir);
  return st;
}

}  // namespace

STATUS ResolveDbPath(const char* path, bool makeFolders, DbPath* out) {
  std::string dataDir = DataDirectory();
  if (dataDir.empty()) return ERR_NOT_INITIALIZED;
  std::string root;
  struct stat st;
  if (!RealPath(dataDir, &root) || stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERR_NOT_A_DIRECTORY;
  if (path == nullptr || path[0] == '\0' || strnlen(path, MAXPATH) >= MAXPATH) return ERR_INVALID_ARG;

  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p[0] == '/' && !StripDir(dataDir, &p) && !StripDir(root, &p)) {
    // "/x.nsf" is the caller's way of saying "x.nsf"; "/tmp/x.nsf" names a
    // place elsewhere on this machine.
    size_t b = p.find_first_not_of('/');
    size_t e = b == std::string::npos ? std::string::npos : p.find('/', b);
    if (e != std::string::npos) {
      struct stat top;
      if (lstat(("/" + p.substr(b, e - b)).c_str(), &top) == 0) return ERR_PATH_REFUSED;
    }
  }
  std::vector<std::string> segs;
  if (!Normalise(p, &segs)) return ERR_PATH_REFUSED;
  if (segs.empty()) return ERR_INVALID_ARG;

  // The deepest part that exists decides: resolved, it must stay inside.
  // A dangling link fails to resolve and is refused: creating through it
  // would create its target, wherever that is.
  size_t have = segs.size();
  std::string prefix;
  for (; have > 0; have--) {
    prefix = root;
    for (size_t i = 0; i < have; i++) prefix += "/" + segs[i];
    struct stat lst;
    if (lstat(prefix.c_str(), &lst) == 0) break;
    if (errno != ENOENT && errno != ENOTDIR) return ERR_IO;
  }
  std::string existing = root;
  if (have > 0) {
    if (!RealPath(prefix, &existing) || !Inside(root, existing)) return ERR_PATH_REFUSED;
  }
  if (makeFolders && have + 1 < segs.size()) {
    STATUS s = MakeFolders(existing, segs, have, segs.size() - 1);
    if (s != NOERROR) return s;
  }

  out->rel.clear();
  for (const std::string& s : segs) out->rel += (out->rel.empty() ? "" : "/") + s;
  out->abs = root + "/" + out->rel;
  return NOERROR;
}

}  // namespace xrq
