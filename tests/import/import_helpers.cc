/*
 * Provides helpers for the import tests. ScratchDir makes a unique directory under /tmp with
 * mkdtemp and removes its whole tree when destroyed, and write() puts files below it. The other
 * functions set the shared configuration's ftpDirectory and walk a site's page lists.
 */
#include "tests/import/import_helpers.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "config/config.h"
#include "import/site.h"
#include "util/fwtext.h"

ScratchDir::ScratchDir() {
  char tmpl[] = "/tmp/xrq-import-XXXXXX";
  char* p = mkdtemp(tmpl);
  // If mkdtemp fails, path_ stays empty and the destructor then removes nothing.
  path_ = p != nullptr ? p : "";
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload of remove_all reports failure through ec instead of throwing, so the
  // destructor cannot throw.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::write(const std::string& rel, const std::string& text) const {
  std::filesystem::path full = std::filesystem::path(path_) / rel;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << text;
  return full.string();
}

void setftpdirectory(const std::string& dir) {
  ServerConfig config;
  configget(&config);
  fw_copy(config.ftpDirectory, dir.c_str());
  configput(&config);
}

std::vector<std::string> childnames(const PageNode* page) {
  std::vector<std::string> names;
  for (const PageNode* c = page->descend; c != nullptr; c = c->sibling) names.push_back(c->name);
  return names;
}

PageNode* pagenamed(Site* site, const char* name) {
  for (PageNode* p = site->firstPage; p != nullptr; p = p->next)
    if (fw_casecmp(p->name, name) == 0) return p;
  return nullptr;
}
