/*
 * Checks the termination flag read by AddInIdleDelay and AddInShouldTerminate. An idle delay runs
 * its full time while the flag is clear, and returns true as soon as the flag is raised by
 * OSRequestTerminate or, once the handlers are installed, by SIGTERM or SIGINT. TearDown clears
 * the flag, so one test's request cannot cut short the next test's waits.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <future>
#include <thread>

#include "notesapi/addin.h"
#include "notesapi/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

// Measures elapsed milliseconds on the steady clock, so wall-clock changes do not affect the
// result.
long MsSince(Clock::time_point start) {
  return (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class TerminationTest : public ::testing::Test {
 protected:
  void TearDown() override { OSRequestTerminate(FALSE); }
};

TEST_F(TerminationTest, IdleDelayWaitsItsTimeWithoutTheFlag) {
  auto start = Clock::now();
  // false means the delay ran out without a request; the 190 ms bound allows a timer that ends
  // slightly early.
  EXPECT_FALSE(AddInIdleDelay(200));
  EXPECT_GE(MsSince(start), 190);
  EXPECT_LT(MsSince(start), 5000);
}

// Every waiter wakes, whether the flag comes from code or from a signal,
// and later waits return at once.
TEST_F(TerminationTest, IdleDelayWakesEarlyOnTermination) {
  // Without these handlers, the raised SIGTERM and SIGINT would end the test process.
  OSInstallSignalHandlers();
  struct Case {
    const char* name;
    void (*raiseFlag)();
  } cases[] = {
      {"request", [] { OSRequestTerminate(TRUE); }},
      {"SIGTERM", [] { raise(SIGTERM); }},
      {"SIGINT", [] { raise(SIGINT); }},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(AddInShouldTerminate()) << c.name;
    auto start = Clock::now();
    // Two delays wait at the same time, so raising the flag must wake every waiter, not just one.
    auto a = std::async(std::launch::async, [] { return AddInIdleDelay(60000); });
    auto b = std::async(std::launch::async, [] { return AddInIdleDelay(60000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c.raiseFlag();
    EXPECT_TRUE(a.get()) << c.name;
    EXPECT_TRUE(b.get()) << c.name;
    // 60-second delays that end in under 10 seconds show that the flag cut the wait short.
    EXPECT_LT(MsSince(start), 10000) << c.name << ": did not wake early";
    EXPECT_TRUE(AddInShouldTerminate()) << c.name;
    start = Clock::now();
    EXPECT_TRUE(AddInIdleDelay(60000)) << c.name;
    EXPECT_LT(MsSince(start), 10000) << c.name;
    // Clearing the flag lets the next case start from the clear state its first check requires.
    OSRequestTerminate(FALSE);
  }
  auto start = Clock::now();
  EXPECT_FALSE(AddInIdleDelay(100)) << "cleared flag still wakes the wait";
  EXPECT_GE(MsSince(start), 90);
}

}  // namespace
