// The termination flag. SIGINT and SIGTERM set it from a signal handler, so
// the handler may only touch an atomic flag and write() to a pipe. Waiters
// poll the pipe's read end: it stays readable for as long as the flag is
// set, which wakes every waiting thread at once, now and later.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "notesapi/addin.h"
#include "notesapi/runtime.h"

namespace {

std::atomic<int> gTerminate{0};
std::atomic<int> gWakeRead{-1};
std::atomic<int> gWakeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

std::mutex& WakeMutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

// The pipe exists before a handler is installed or a waiter polls it.
void EnsureWakePipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // waiters fall back to sleeping in steps
    gWakeRead.store(fds[0]);
    gWakeWrite.store(fds[1]);
  });
}

void Wake() {
  int fd = gWakeWrite.load();
  if (fd < 0) return;
  char c = 'x';
  ssize_t n = write(fd, &c, 1);  // a full pipe is already readable
  (void)n;
}

void Drain() {
  int fd = gWakeRead.load();
  if (fd < 0) return;
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
}

void OnSignal(int) {
  int saved = errno;
  gTerminate.store(1);
  Wake();
  errno = saved;
}

}  // namespace

void OSInstallSignalHandlers(void) {
  EnsureWakePipe();
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // A peer that closes its end mid-transfer must fail the write, not kill
  // the server.
  struct sigaction ign = {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGPIPE, &ign, nullptr);
}

void OSRequestTerminate(BOOL on) {
  EnsureWakePipe();
  std::lock_guard<std::mutex> lock(WakeMutex());
  if (on) {
    gTerminate.store(1);
    Wake();
  } else {
    gTerminate.store(0);
    Drain();
  }
}

BOOL AddInShouldTerminate(void) { return gTerminate.load() != 0; }

BOOL AddInIdleDelay(DWORD ms) {
  EnsureWakePipe();
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!AddInShouldTerminate()) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    int fd = gWakeRead.load();
    if (fd < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(left < 50 ? left : 50));
      continue;
    }
    struct pollfd p = {fd, POLLIN, 0};
    // A leftover byte from a cleared flag makes poll return at once; the
    // loop then re-reads the flag and goes back to waiting, briefly spinning
    // until OSRequestTerminate(FALSE) has drained it.
    int wait = left > 1000 ? 1000 : (int)left;
    if (poll(&p, 1, wait) > 0 && !AddInShouldTerminate()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return AddInShouldTerminate();
}

STATUS NotesInitThread(void) { return 0; }

void NotesTermThread(void) {}
