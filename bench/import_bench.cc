// Import throughput as a site grows: a synthetic upload of N pages (each with
// 30 links to other pages and 5 images out of a shared pool) goes through
// pass 1, the site tree run and the URL mapping. Prints pages per second for
// 1,000 and 10,000 pages and the ratio of the two times; with lookups that
// do not walk the lists the ratio stays near 10 (linear growth).
//
//   import_bench [small] [large]
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/config.h"
#include "import/mapassets.h"
#include "import/site.h"
#include "import/sitetree.h"
#include "import/uploadlist.h"
#include "util/fwtext.h"

namespace {

const int kLinks = 30;
const int kImages = 5;
const int kImagePool = 200;
const int kSubdirs = 20;
const char kSession[] = "000000000001";

std::string pagename(int i) { return i == 0 ? "index.html" : "page" + std::to_string(i) + ".html"; }
std::string pagedir(int i) { return i == 0 ? "" : "d" + std::to_string(i % kSubdirs); }

// Relative link from page i's directory to page j.
std::string linkto(int i, int j) {
  std::string up = pagedir(i).empty() ? "./" : "../";
  std::string dir = pagedir(j);
  return up + (dir.empty() ? "" : dir + "/") + pagename(j);
}

// Writes the Sandbox of an n-page site under root and its file list.
void makesite(const std::string& root, int n) {
  std::string sandbox = root + "/" + kSession;
  std::filesystem::create_directories(sandbox);
  for (int d = 0; d < kSubdirs; d++) std::filesystem::create_directories(sandbox + "/d" + std::to_string(d));
  std::filesystem::create_directories(sandbox + "/images");
  std::ofstream list(sandbox + "/temp.fls", std::ios::binary);
  for (int i = 0; i < n; i++) {
    std::string dir = pagedir(i).empty() ? sandbox : sandbox + "/" + pagedir(i);
    std::ofstream page(dir + "/" + pagename(i), std::ios::binary);
    page << "<html><head><title>Page " << i << "</title></head><body>\n";
    if (i == 0) page << "<dominosite name=\"Bench\" src=\"bench/site.nsf\">\n";
    for (int k = 1; k <= kLinks; k++)
      page << "<p>See <a href=\"" << linkto(i, (i + k * 37) % n) << "\">page " << k << "</a> for more.</p>\n";
    std::string up = pagedir(i).empty() ? "./" : "../";
    for (int k = 0; k < kImages; k++)
      page << "<img src=\"" << up << "images/img" << (i * 7 + k) % kImagePool << ".gif\" alt=\"\">\n";
    page << "</body></html>\n";
    list << dir << "\t" << pagename(i) << "\r\n";
  }
  for (int k = 0; k < kImagePool; k++) {
    std::ofstream(sandbox + "/images/img" + std::to_string(k) + ".gif", std::ios::binary) << "GIF89a";
    list << sandbox << "/images\timg" << k << ".gif\r\n";
  }
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Runs the import steps over an n-page site; returns their time in seconds.
double run(const std::string& root, int n) {
  makesite(root, n);
  ServerConfig config;
  configget(&config);
  fw_copy(config.ftpDirectory, root.c_str());
  configput(&config);

  Site* site = createsite(kSession);
  auto t0 = std::chrono::steady_clock::now();
  readfilelist(site);
  auto t1 = std::chrono::steady_clock::now();
  int tree = runsitetree(site);
  auto t2 = std::chrono::steady_clock::now();
  mapassets(site);
  auto t3 = std::chrono::steady_clock::now();
  if (tree != 0 || site->pageCount != n) {
    fprintf(stderr, "import_bench: the synthetic site did not import (%d pages, tree %d)\n", site->pageCount, tree);
    exit(1);
  }
  double total = seconds(t0, t3);
  printf("%6d pages, %6d references: pass 1 %.3f s, site tree %.3f s, mapping %.3f s; %.0f pages/s\n", n,
         site->assetCount, seconds(t0, t1), seconds(t1, t2), seconds(t2, t3), n / total);
  destroysite(site);
  std::filesystem::remove_all(root + "/" + kSession);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  int small = argc > 1 ? atoi(argv[1]) : 1000;
  int large = argc > 2 ? atoi(argv[2]) : 10000;
  char tmpl[] = "/tmp/xrq-import-bench-XXXXXX";
  if (mkdtemp(tmpl) == NULL) {
    perror("mkdtemp");
    return 1;
  }
  std::string root = tmpl;
  double a = run(root, small);
  double b = run(root, large);
  printf("time ratio %d/%d pages: %.2f (linear growth: %.1f)\n", large, small, b / a, (double)large / small);
  std::filesystem::remove_all(root);
  return 0;
}
