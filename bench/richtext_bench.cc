// Import speed of a large text file into rich text, in MB/s of input,
// next to a plain copy of the same file: free-standing with and without a
// character-set table, and into a note of a real database (update
// included). Speeds are given by wall-clock time and by the process's CPU
// time: on a shared, loaded machine the second is the steadier figure.
//
//   richtext_bench [megabytes, default 100] [scratch folder, default /tmp]
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "notesapi/charset.h"
#include "notesapi/compoundtext.h"
#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/osmisc.h"
#include "notesapi/status.h"
#include "platform/env.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuNow() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Wall-clock and CPU time since it was made.
struct Timer {
  Clock::time_point wall = Clock::now();
  double cpu = CpuNow();
};

void Check(STATUS st, const char* what) {
  if (st == NOERROR) return;
  fprintf(stderr, "richtext_bench: %s failed (status %u)\n", what, (unsigned)st);
  exit(1);
}

// A page-like file: lines of 0 to 200 bytes of markup and Latin-1 text,
// a long line now and then, CR LF line ends.
void Generate(const std::string& path, size_t bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) exit(1);
  const char* words[] = {"<p>", "caf\xE9", "na\xEFve", "</p>", "<a href=\"x.html\">", "link", "</a>", "text"};
  unsigned seed = 1;
  size_t written = 0;
  std::string line;
  while (written < bytes) {
    seed = seed * 1103515245u + 12345u;
    size_t want = (seed >> 16) % 1000 == 0 ? 100000 : (seed >> 16) % 200;
    line.clear();
    while (line.size() < want) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % 8];
      line += ' ';
    }
    line += "\r\n";
    fwrite(line.data(), 1, line.size(), f);
    written += line.size();
  }
  fclose(f);
}

void Copy(const std::string& from, const std::string& to) {
  FILE* in = fopen(from.c_str(), "rb");
  FILE* out = fopen(to.c_str(), "wb");
  if (in == nullptr || out == nullptr) exit(1);
  std::vector<char> buf(1 << 20);
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), in)) > 0) fwrite(buf.data(), 1, n, out);
  fclose(in);
  fclose(out);
}

HANDLE Import(NOTEHANDLE note, const std::string& path, HANDLE table) {
  HANDLE ctx;
  Check(CompoundTextCreate(note, "HTML", &ctx), "CompoundTextCreate");
  COMPOUNDSTYLE style;
  CompoundTextInitStyle(&style);
  DWORD id;
  Check(CompoundTextDefineStyle(ctx, "Normal", &style, &id), "CompoundTextDefineStyle");
  Check(CompoundTextAddTextExt(ctx, id, DEFAULT_FONT_ID, path.c_str(), 0, "\r\n",
                               COMP_FROM_FILE | COMP_PRESERVE_LINES, table),
        "CompoundTextAddTextExt");
  HANDLE buf = NULLHANDLE;
  DWORD len = 0;
  Check(CompoundTextClose(ctx, note == NULLHANDLE ? &buf : nullptr, &len, nullptr, 0), "CompoundTextClose");
  return buf;
}

void Report(const char* what, double mb, const Timer& t) {
  double wall = std::chrono::duration<double>(Clock::now() - t.wall).count();
  double cpu = CpuNow() - t.cpu;
  printf("%-44s %8.1f MB/s wall (%6.2f s) %8.1f MB/s cpu (%6.2f s)\n", what, mb / wall, wall, mb / cpu, cpu);
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = argc > 1 ? (size_t)atoi(argv[1]) : 100;
  std::string scratch = argc > 2 ? argv[2] : "/tmp";
  std::string tmpl = scratch + "/richtext-bench-XXXXXX";
  std::vector<char> dirbuf(tmpl.begin(), tmpl.end());
  dirbuf.push_back('\0');
  if (mkdtemp(dirbuf.data()) == nullptr) return 1;
  std::string dir = dirbuf.data();
  xrq::SetDataDirectory(dir);

  std::string page = dir + "/page.txt";
  Generate(page, mb << 20);
  double size = (double)(mb << 20) / (1 << 20);
  printf("input: %.0f MB of text\n", size);

  Timer t;
  Copy(page, dir + "/copy.txt");
  Report("plain copy of the file", size, t);
  unlink((dir + "/copy.txt").c_str());

  t = Timer();
  Check(OSMemFree(Import(NULLHANDLE, page, NULLHANDLE)), "OSMemFree");
  Report("rich text, free-standing, no table", size, t);

  HANDLE table;
  Check(OSLoadCharsetTable("l_cp8859.cls", &table, nullptr), "OSLoadCharsetTable");
  t = Timer();
  Check(OSMemFree(Import(NULLHANDLE, page, table)), "OSMemFree");
  Report("rich text, free-standing, ISO-8859-1 table", size, t);

  DBHANDLE db;
  NOTEHANDLE note;
  Check(NSFDbCreate("bench.nsf"), "NSFDbCreate");
  Check(NSFDbOpen("bench.nsf", &db), "NSFDbOpen");
  Check(NSFNoteCreate(db, &note), "NSFNoteCreate");
  t = Timer();
  Import(note, page, table);
  Check(NSFNoteUpdate(note, 0), "NSFNoteUpdate");
  Report("rich text into a note, table, update", size, t);
  NSFNoteClose(note);
  NSFDbClose(db);
  OSMemFree(table);

  std::string cmd = "rm -rf '" + dir + "'";
  return system(cmd.c_str()) == 0 ? 0 : 1;
}
