// Shared by the import tests: a scratch directory and small site builders.
#ifndef XRQ_TESTS_IMPORT_IMPORT_HELPERS_H
#define XRQ_TESTS_IMPORT_IMPORT_HELPERS_H

#include <string>
#include <vector>

struct Site;
struct PageNode;
struct DatabaseNode;

// A fresh directory under /tmp, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  // Writes text to path()/rel (directories created) and returns the full path.
  std::string write(const std::string& rel, const std::string& text) const;

 private:
  std::string path_;
};

// Points the configuration's ftpDirectory at dir (the Sandboxes' parent).
void setftpdirectory(const std::string& dir);

// Names of a page's children in order (descend, then siblings).
std::vector<std::string> childnames(const PageNode* page);
PageNode* pagenamed(Site* site, const char* name);

#endif
