// The Sandbox: every session works below a directory of its own and can
// never leave it. Paths are resolved with realpath, so "..", absolute paths
// and symbolic links are judged by where they really lead.
#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config.h"
#include "ftp/ftp.h"
#include "host/loglevel.h"
#include "notesapi/addin.h"
#include "util/fwtext.h"

namespace {

// Keeps a lone "/"; "/a/b//" becomes "/a/b". confinedtarget needs this so a name like "new/" ends
// in "new" rather than an empty last part, which resolveparent would resolve whole and so fail for
// a directory not yet made.
void striptrailingslashes(char* path) {
  size_t n = strlen(path);
  while (n > 1 && path[n - 1] == '/') path[--n] = '\0';
}

// The directory a MKD or RMD names, resolved and confined; 0 when it lies
// strictly inside the Sandbox.
int confinedtarget(const char* name, char* out, size_t size) {
  char joined[PATH_MAX];
  if (jointarget(session.currentDir, name, joined, sizeof(joined)) != 0) return ENAMETOOLONG;
  striptrailingslashes(joined);
  int error = resolveparent(joined, out, size);
  if (error != 0) return error;
  // insidesandbox accepts the root itself, so the extra comparison keeps MKD and RMD from naming
  // the Sandbox root, which RMD could otherwise remove.
  if (!insidesandbox(session.sandboxRoot, out) || strcmp(out, session.sandboxRoot) == 0) return EPERM;
  return 0;
}

// A session number names one directory directly below ftpDirectory.
bool validsessionname(const char* name) {
  return name[0] != '\0' && strchr(name, '/') == nullptr && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

}  // namespace

// Empty text means "/", a leading slash or backslash is taken as an absolute host path, anything
// else is joined to currentDir; backslashes then become slashes. Returns 1 when the result fits
// the local buffer or out only in part. Nothing here confines the path: callers check it after
// resolving.
int jointarget(const char* currentDir, const char* text, char* out, size_t size) {
  char joined[PATH_MAX];
  size_t length;
  if (text[0] == '\0') {
    length = fw_copy(joined, "/");
  } else if (text[0] == '/' || text[0] == '\\') {
    length = fw_copy(joined, text);
  } else {
    length = fw_format(joined, sizeof(joined), "%s/%s", currentDir, text);
  }
  fw_replacechar(joined, '\\', '/');
  if (length + 1 >= sizeof(joined) || length + 1 > size) return 1;
  fw_copy(out, size, joined);
  return 0;
}

// A prefix match alone is not enough: with root "/srv/ftp/000000000123", "/srv/ftp/0000000001234"
// shares the prefix but fails because the next character is '4', not '/' or the end. An empty root
// contains nothing.
bool insidesandbox(const char* root, const char* path) {
  size_t n = strlen(root);
  if (n == 0 || strncmp(path, root, n) != 0) return false;
  return path[n] == '\0' || path[n] == '/';
}

// Only the parent goes to realpath, so the last part need not exist, as for a MKD target, and is
// appended unresolved. When the last part is ".", ".." or empty the whole path is resolved, so
// ".." cannot slip past the confinement check.
int resolveparent(const char* path, char* out, size_t size) {
  const char* slash = strrchr(path, '/');
  const char* last = slash != nullptr ? slash + 1 : path;
  char real[PATH_MAX];
  if (strcmp(last, ".") == 0 || strcmp(last, "..") == 0 || last[0] == '\0') {
    if (realpath(path, real) == nullptr) return errno;
  } else {
    char parent[PATH_MAX];
    if (slash == nullptr) {
      fw_copy(parent, ".");
    } else if (slash == path) {
      fw_copy(parent, "/");
    } else {
      fw_copyn(parent, path, (size_t)(slash - path));
    }
    char realParent[PATH_MAX];
    if (realpath(parent, realParent) == nullptr) return errno;
    // Under the root directory the result is "/name", not "//name".
    size_t length = fw_format(real, sizeof(real), "%s/%s", strcmp(realParent, "/") == 0 ? "" : realParent, last);
    if (length + 1 >= sizeof(real)) return ENAMETOOLONG;
  }
  if (strlen(real) + 1 > size) return ENAMETOOLONG;
  fw_copy(out, size, real);
  return 0;
}

void changedir(const char* directory, bool replies) {
  char joined[PATH_MAX];
  char real[PATH_MAX];
  int error = 0;
  if (jointarget(session.currentDir, directory, joined, sizeof(joined)) != 0) {
    error = ENAMETOOLONG;
  } else if (realpath(joined, real) == nullptr) {
    error = errno;
  } else {
    struct stat st;
    if (stat(real, &st) != 0) {
      error = errno;
    } else if (!S_ISDIR(st.st_mode)) {
      error = ENOTDIR;
    } else if (access(real, X_OK) != 0) {
      error = errno;
    }
  }
  if (error != 0) {
    if (replies) {
      char text[FTP_TEXT_SIZE];
      fw_format(text, sizeof(text), "Can't change directory to %s: %s", directory, strerror(error));
      reply(550, "%s", text);
    }
    return;
  }
  // A path that would not fit currentDir whole is refused rather than truncated.
  if (strlen(real) > FTP_PATH_SIZE - 1) {
    if (replies) reply(550, "Path too long");
    return;
  }
  // Without replies the Sandbox check is skipped: ftpsession enters the new Sandbox this way
  // before sandboxRoot is set from the result.
  if (replies && !insidesandbox(session.sandboxRoot, real)) {
    reply(550, "Invalid directory!");
    return;
  }
  fw_copy(session.currentDir, real);
  if (replies) reply(250, "Changed to %s", session.currentDir);
}

void makedir(const char* name) {
  char target[FTP_PATH_SIZE];
  // target holds FTP_PATH_SIZE bytes, so a longer resolved path fails with ENAMETOOLONG; every
  // failure, confinement or mkdir, gives the same 550.
  if (confinedtarget(name, target, sizeof(target)) != 0 || mkdir(target, 0777) != 0) {
    reply(550, "Can't create directory");
    return;
  }
  reply(257, "MKD command successful.");
}

void removedir(const char* name) {
  char target[FTP_PATH_SIZE];
  if (confinedtarget(name, target, sizeof(target)) != 0 || rmdir(target) != 0) {
    reply(550, "Can't remove directory");
    return;
  }
  reply(250, "RMD command successful.");
}

void purgesandbox(const char* sessionNumber) {
  logabove(3, 0, "XRQIMP: Cleaning Directory Structure...");
  if (!validsessionname(sessionNumber)) {
    // Anything but one name below ftpDirectory would purge the wrong tree.
    AddInLogMessageText("XRQIMP: Refusing to purge Sandbox '%s'", 0, sessionNumber);
    return;
  }
  ServerConfig cfg;
  configget(&cfg);
  // A missing or unsearchable base is only logged; the purge is still attempted.
  if (access(cfg.ftpDirectory, X_OK) != 0) {
    AddInLogMessageText("XRQIMP: Unable to set base directory in purgesandbox() '%s'", 0, cfg.ftpDirectory);
  }
  char sandbox[PATH_MAX];
  fw_format(sandbox, sizeof(sandbox), "%s/%s", cfg.ftpDirectory, sessionNumber);
  cleandirectory(sandbox);
  logabove(3, 0, "XRQIMP: Removing directory '%s'", sessionNumber);
  if (rmdir(sandbox) != 0) AddInLogMessageText("XRQIMP: Error removing subdirectory '%s'", 0, sessionNumber);
  logabove(3, 0, "XRQIMP: DONE Cleaning Directory Structure...");
}

void cleandirectory(const char* directory) {
  logabove(4, 0, "XRQIMP: in cleandirectory(), chdir() to '%s'", directory);
  DIR* listing = opendir(directory);
  if (listing == nullptr) {
    AddInLogMessageText("XRQIMP: Unable to chdir to '%s'", 0, directory);
    return;
  }
  // readdir also returns "." and "..", which are counted, so entries stays 0 only when readdir
  // returned nothing at all.
  int entries = 0;
  struct dirent* entry;
  while ((entry = readdir(listing)) != nullptr) {
    entries++;
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    char path[PATH_MAX];
    size_t length = fw_format(path, sizeof(path), "%s/%s", directory, name);
    // A path that does not fit is skipped, so the later rmdir of its directory fails and is
    // logged.
    if (length + 1 >= sizeof(path)) {
      AddInLogMessageText("XRQIMP: Error removing file '%s'", 0, name);
      continue;
    }
    // lstat: a symbolic link is removed as a link, never followed.
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
      cleandirectory(path);
      logabove(3, 0, "XRQIMP: Removing directory '%s'", directory);
      if (rmdir(path) != 0) AddInLogMessageText("XRQIMP: Error removing subdirectory '%s'", 0, name);
    } else {
      logabove(3, 0, "XRQIMP: Removing file '%s' from '%s'", name, directory);
      if (unlink(path) != 0) AddInLogMessageText("XRQIMP: Error removing file '%s'", 0, name);
    }
  }
  if (entries == 0) AddInLogMessageText("XRQIMP: no files found in '%s'", 0, directory);
  closedir(listing);
}
