// Attachment throughput and memory: stores a large file into a note,
// extracts it again, checks it byte for byte, and compares both directions
// with a plain `cp` of the same file.
//
//   attach_bench [size in MB, default 400] [scratch folder, default /tmp]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "notesapi/nsfdb.h"
#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/env.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds of wall time since the given point, taken from steady_clock so that a change of the
// system clock during a run cannot bend the rates.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// ru_maxrss is the process's high-water mark, so it never falls between two calls; on Linux it is
// in kilobytes, which is what the report prints.
long PeakRssKb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// Ends the process with exit code 1 at once, so the scratch folder and its files stay behind after
// any failure; st is 0 for steps that give no status.
void Die(const char* what, STATUS st = 0) {
  fprintf(stderr, "attach_bench: %s failed (status %u)\n", what, (unsigned)st);
  exit(1);
}

// Pseudo-random bytes, so that nothing along the way can shortcut zeros.
void MakeSource(const std::string& path, size_t mb) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Die("creating the source file");
  // One 1 MiB buffer (131072 words), refilled and written once for each megabyte asked for, so the
  // source is exactly mb × 1048576 bytes.
  std::vector<uint64_t> block((1u << 20) / 8);
  // The generator state carries over from block to block, so no two megabytes repeat and a given
  // size always yields the same file.
  uint64_t x = 88172645463325252ull;
  for (size_t i = 0; i < mb; i++) {
    for (uint64_t& w : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      w = x;
    }
    // A short write counts as failure, because the rates printed later divide by the requested
    // size.
    if (write(fd, block.data(), 1u << 20) != (ssize_t)(1u << 20)) Die("writing the source file");
  }
  close(fd);
}

// The fork and exec are inside the timing, as they are for anyone running cp. If exec fails, the
// child exits with 127, which the status check below turns into Die.
double TimeCp(const std::string& from, const std::string& to) {
  auto t = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("cp", "cp", from.c_str(), to.c_str(), (char*)nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die("cp");
  return Seconds(t);
}

// Reads both files in 1 MiB chunks. A file that cannot be opened makes the result false. A length
// difference shows up as na != nb in the chunk where one file runs out. Equal files end on a pass
// where both reads return 0, which leaves same true.
bool SameFiles(const std::string& a, const std::string& b) {
  FILE* fa = fopen(a.c_str(), "rb");
  FILE* fb = fopen(b.c_str(), "rb");
  bool same = fa && fb;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (same) {
    size_t na = fread(ba.data(), 1, ba.size(), fa);
    size_t nb = fread(bb.data(), 1, bb.size(), fb);
    same = na == nb && memcmp(ba.data(), bb.data(), na) == 0;
    if (na == 0) break;
  }
  if (fa) fclose(fa);
  if (fb) fclose(fb);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = argc > 1 ? strtoul(argv[1], nullptr, 10) : 400;
  std::string scratch = argc > 2 ? argv[2] : "/tmp";
  std::string tmpl = scratch + "/attach-bench-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
  // template.
  if (mkdtemp(buf.data()) == nullptr) Die("mkdtemp");
  std::string dir = buf.data();
  std::string src = dir + "/source.bin", copy = dir + "/copy.bin", out = dir + "/extracted.bin";
  xrq::SetDataDirectory(dir);

  MakeSource(src, mb);
  // Taken before cp and the store, so comparing it with the final peak shows what the attach and
  // extract added.
  long rssBefore = PeakRssKb();
  double cpSec = TimeCp(src, copy);
  // The copy is needed only for its time.
  unlink(copy.c_str());

  STATUS st;
  DBHANDLE db;
  NOTEHANDLE note;
  if ((st = NSFDbCreate("bench.nsf")) != NOERROR) Die("NSFDbCreate", st);
  if ((st = NSFDbOpen("bench.nsf", &db)) != NOERROR) Die("NSFDbOpen", st);
  if ((st = NSFNoteCreate(db, &note)) != NOERROR) Die("NSFNoteCreate", st);
  auto t = Clock::now();
  // The attach and the update are timed together as one store.
  if ((st = NSFNoteAttachFile(note, "$FILE", 5, src.c_str(), "source.bin", 1)) != NOERROR) Die("attach", st);
  if ((st = NSFNoteUpdate(note, 0)) != NOERROR) Die("NSFNoteUpdate", st);
  double storeSec = Seconds(t);
  NOTEID id = 0;
  // The note is closed and reopened by this id, so the extract starts from a fresh handle.
  NSFNoteGetInfo(note, _NOTE_ID, &id);
  NSFNoteClose(note);

  if ((st = NSFNoteOpen(db, id, 0, &note)) != NOERROR) Die("NSFNoteOpen", st);
  t = Clock::now();
  if ((st = NSFNoteExtractFile(note, "source.bin", out.c_str())) != NOERROR) Die("NSFNoteExtractFile", st);
  double extractSec = Seconds(t);
  NSFNoteClose(note);
  NSFDbClose(db);

  bool same = SameFiles(src, out);
  long rssPeak = PeakRssKb();
  printf("file size            %zu MB\n", mb);
  printf("cp                   %8.2f s  %8.1f MB/s\n", cpSec, mb / cpSec);
  printf("store (attach+update)%8.2f s  %8.1f MB/s\n", storeSec, mb / storeSec);
  printf("extract              %8.2f s  %8.1f MB/s\n", extractSec, mb / extractSec);
  printf("byte for byte        %s\n", same ? "identical" : "DIFFERENT");
  printf("peak RSS             %ld KB (%ld KB before the store)\n", rssPeak, rssBefore);
  // Removes the database's -wal and -shm side files too; rmdir fails if anything else is left.
  for (const char* f : {"/source.bin", "/extracted.bin", "/bench.nsf", "/bench.nsf-wal", "/bench.nsf-shm"})
    unlink((dir + f).c_str());
  rmdir(dir.c_str());
  return same ? 0 : 1;
}
