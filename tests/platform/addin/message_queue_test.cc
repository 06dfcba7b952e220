/*
 * Checks the named message queues: creating and opening them, higher priorities first with
 * first-in first-out order within a priority, timed and untimed gets, refusing a message too large
 * for the reader's buffer, handles shared across threads, and how long a queue lives across its
 * handles. QueueTest creates and opens a fresh queue for each test, and the last test, which has
 * no fixture, covers names, quota and bad handles. MQGet reports the message length through its
 * last argument, and with MQ_WAIT_FOR_MSG its timeout is in milliseconds.
 */
#include "notesapi/mq.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "notesapi/osmisc.h"
#include "notesapi/status.h"

namespace {

using Clock = std::chrono::steady_clock;

// Creates and opens a queue; closes the handle at the end of the test so the
// name is free again for the next one.
class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, MQCreate(name_, quota_, 0));
    ASSERT_EQ(0, MQOpen(name_, 0, &q_));
  }
  void TearDown() override {
    // A test that closes q_ itself sets it to NULLHANDLE, so TearDown does not close it again.
    if (q_ != NULLHANDLE) MQClose(q_, 0);
  }
  STATUS Put(WORD priority, const std::string& text) {
    return MQPut(q_, priority, text.data(), (WORD)text.size(), 0);
  }
  // Next message without waiting; "" with the status when there is none.
  std::string Get(STATUS* err = nullptr, WORD bufSize = 512) {
    std::vector<char> buf(bufSize);
    WORD len = 0;
    STATUS e = MQGet(q_, buf.data(), bufSize, 0, 0, &len);
    if (err != nullptr) *err = e;
    // On failure the buffer is ignored and "" is returned, so a caller that must tell an empty
    // message from an error passes err.
    return e == 0 ? std::string(buf.data(), len) : std::string();
  }

  const char* name_ = "MQ$TEST";
  // 0 here; a nonzero quota limits how many messages can be queued, as the last test shows with 2.
  WORD quota_ = 0;
  MQHANDLE q_ = NULLHANDLE;
};

TEST_F(QueueTest, WaitTimesOutWith1119RoughlyOnTime) {
  char buf[16];
  WORD len = 99;
  auto start = Clock::now();
  // A 300 ms wait on an empty queue must time out no earlier than 250 ms and reset len from 99 to
  // 0.
  EXPECT_EQ(ERR_MQ_TIMEOUT, MQGet(q_, buf, sizeof buf, MQ_WAIT_FOR_MSG, 300, &len));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_GE(ms, 250);
  EXPECT_LT(ms, 5000);
  EXPECT_EQ(0, len);
  // Without the wait option an empty queue answers at once.
  EXPECT_EQ(ERR_MQ_EMPTY, MQGet(q_, buf, sizeof buf, 0, 0, &len));
}

TEST_F(QueueTest, MessageFromAnotherThreadArrivesWhole) {
  // The sizes are 256 and MQ_MAX_MSGSIZE, and the reader's buffer is exactly the message size, so
  // even the largest message must fit with no spare byte.
  for (size_t size : {size_t(256), size_t(MQ_MAX_MSGSIZE)}) {
    std::string sent(size, '\0');
    for (size_t i = 0; i < size; i++) sent[i] = (char)('a' + i % 26);
    std::thread writer([&] {
      // The 50 ms sleep lets the reader block in MQGet first, so the put through a second handle
      // to the same queue has to wake that waiter.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      MQHANDLE w;
      ASSERT_EQ(0, MQOpen(name_, 0, &w));
      EXPECT_EQ(0, MQPut(w, 65535, sent.data(), (WORD)sent.size(), 0));
      EXPECT_EQ(0, MQClose(w, 0));
    });
    std::vector<char> buf(size);  // exactly the message's size
    WORD len = 0;
    EXPECT_EQ(0, MQGet(q_, buf.data(), (WORD)buf.size(), MQ_WAIT_FOR_MSG, 10000, &len)) << size;
    writer.join();
    EXPECT_EQ(size, len);
    EXPECT_EQ(sent, std::string(buf.data(), len)) << size;
  }
}

TEST_F(QueueTest, TooLongMessageIsRefusedAndStaysQueued) {
  std::string big(300, 'x');
  // The last byte differs from the rest, so a message cut to fit the buffer would not compare
  // equal.
  big.back() = 'y';
  ASSERT_EQ(0, Put(1, big));
  STATUS err;
  // A 256-byte buffer cannot hold 300 bytes, so the get fails with ERR_MQ_BFR_TOO_SMALL and the
  // message stays at the head for the 300-byte get that follows.
  EXPECT_EQ("", Get(&err, 256));
  EXPECT_EQ(ERR_MQ_BFR_TOO_SMALL, err);
  EXPECT_EQ(big, Get(&err, 300)) << "the message was cut or lost";
  EXPECT_EQ(0, err);
  // A too-long message at the head blocks a waiter's get too, without
  // being taken.
  ASSERT_EQ(0, Put(1, big));
  char small[10];
  WORD len;
  EXPECT_EQ(ERR_MQ_BFR_TOO_SMALL, MQGet(q_, small, sizeof small, MQ_WAIT_FOR_MSG, 100, &len));
  EXPECT_EQ(big, Get(nullptr, 300));
  // One byte over MQ_MAX_MSGSIZE is refused as a bad argument, while exactly MQ_MAX_MSGSIZE was
  // accepted in the cross-thread test.
  EXPECT_EQ(ERR_INVALID_ARG, MQPut(q_, 0, big.data(), MQ_MAX_MSGSIZE + 1, 0));
}

TEST_F(QueueTest, HigherPriorityFirstFifoWithin) {
  struct Case {
    const char* name;
    std::vector<std::pair<WORD, std::string>> puts;
    std::vector<std::string> want;
  } cases[] = {
      {"fifo", {{5, "a"}, {5, "b"}, {5, "c"}}, {"a", "b", "c"}},
      {"priority", {{1, "low"}, {65535, "top"}, {7, "mid"}}, {"top", "mid", "low"}},
      {"mixed", {{2, "a2"}, {9, "a9"}, {2, "b2"}, {9, "b9"}, {0, "z"}}, {"a9", "b9", "a2", "b2", "z"}},
      {"empty message", {{3, ""}, {3, "x"}}, {"", "x"}},
  };
  // Each case drains what it put, so the next case starts on an empty queue. In "mixed", the two
  // 9s come out in put order, then the two 2s, then the 0.
  for (const Case& c : cases) {
    for (const auto& p : c.puts) ASSERT_EQ(0, Put(p.first, p.second)) << c.name;
    for (const std::string& w : c.want) {
      STATUS err;
      EXPECT_EQ(w, Get(&err)) << c.name;
      EXPECT_EQ(0, err) << c.name;
    }
    STATUS err;
    Get(&err);
    // This last get must find the queue empty, which catches extra or duplicated messages.
    EXPECT_EQ(ERR_MQ_EMPTY, err) << c.name << ": messages left over";
  }
}

TEST_F(QueueTest, ManyWritersLoseNothing) {
  const int kWriters = 4, kEach = 500;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; w++) {
    // Each writer opens its own handle, and the reader takes all 2000 messages while the writers
    // are still putting them.
    writers.emplace_back([&, w] {
      MQHANDLE h;
      ASSERT_EQ(0, MQOpen(name_, 0, &h));
      for (int i = 0; i < kEach; i++) {
        std::string m = std::to_string(w) + ":" + std::to_string(i);
        EXPECT_EQ(0, MQPut(h, 1, m.data(), (WORD)m.size(), 0));
      }
      MQClose(h, 0);
    });
  }
  // next[w] is the index expected next from writer w; all priorities are equal, so each writer's
  // messages must keep their order however the writers interleave.
  std::vector<int> next(kWriters, 0);
  for (int got = 0; got < kWriters * kEach; got++) {
    char buf[32];
    WORD len;
    ASSERT_EQ(0, MQGet(q_, buf, sizeof buf, MQ_WAIT_FOR_MSG, 10000, &len)) << "after " << got;
    std::string m(buf, len);
    int w = std::stoi(m.substr(0, m.find(':')));
    EXPECT_EQ(next[w], std::stoi(m.substr(m.find(':') + 1))) << "writer " << w << " out of order";
    next[w]++;
  }
  for (auto& t : writers) t.join();
}

TEST_F(QueueTest, ClosingTheHandleWakesItsWaiter) {
  STATUS got = 0;
  std::thread waiter([&] {
    char buf[8];
    WORD len;
    got = MQGet(q_, buf, sizeof buf, MQ_WAIT_FOR_MSG, 0, &len);  // 0: wait forever
  });
  // The sleep lets the waiter block first. Closing the handle it waits on must end the infinite
  // wait with ERR_INVALID_HANDLE.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(0, MQClose(q_, 0));
  waiter.join();
  EXPECT_EQ(ERR_INVALID_HANDLE, got);
  EXPECT_EQ(ERR_INVALID_HANDLE, MQClose(q_, 0)) << "closed twice";
  q_ = NULLHANDLE;
}

TEST(Queue, NamesHandlesAndQuota) {
  // none starts nonzero, so the check below proves that a failed open writes NULLHANDLE.
  MQHANDLE none = 1;
  EXPECT_EQ(ERR_MQ_NOT_FOUND, MQOpen("MQ$NONE", 0, &none));
  EXPECT_EQ(NULLHANDLE, none);
  // With a quota of 2, the two puts below fill the queue and the third fails with ERR_MQ_QUOTA.
  ASSERT_EQ(0, MQCreate("MQ$Clash", 2, 0));
  EXPECT_EQ(ERR_MQ_EXISTS, MQCreate("MQ$Clash", 0, 0));
  EXPECT_EQ(ERR_MQ_EXISTS, MQCreate("mq$clash", 0, 0)) << "names ignore case";
  EXPECT_EQ(ERR_INVALID_ARG, MQCreate("", 0, 0));

  MQHANDLE a, b;
  ASSERT_EQ(0, MQOpen("MQ$CLASH", 0, &a));
  ASSERT_EQ(0, MQOpen("MQ$Clash", 0, &b));
  EXPECT_EQ(0, MQPut(a, 1, "1", 1, 0));
  EXPECT_EQ(0, MQPut(b, 1, "2", 1, 0));
  EXPECT_EQ(ERR_MQ_QUOTA, MQPut(a, 1, "3", 1, 0));

  // Wrong-kind and stale handles are refused, not crashed on.
  HANDLE mem;
  ASSERT_EQ(0, OSMemAlloc(0, 8, &mem));
  EXPECT_EQ(ERR_INVALID_HANDLE, MQPut(mem, 1, "x", 1, 0));
  EXPECT_EQ(ERR_INVALID_HANDLE, MQClose(mem, 0));
  OSMemFree(mem);
  // A handle value that was never issued must be refused too.
  EXPECT_EQ(ERR_INVALID_HANDLE, MQPut(0x7FFFFFF0, 1, "x", 1, 0));

  // The queue outlives one of its handles and goes with the last.
  EXPECT_EQ(0, MQClose(a, 0));
  char buf[4];
  WORD len;
  // After a is closed, the queue and its messages are still reachable through b.
  EXPECT_EQ(0, MQGet(b, buf, sizeof buf, 0, 0, &len));
  EXPECT_EQ(0, MQClose(b, 0));
  MQHANDLE c;
  EXPECT_EQ(ERR_MQ_NOT_FOUND, MQOpen("MQ$Clash", 0, &c));
  // Once the last handle is closed the name is free again, and the new queue starts with no
  // messages.
  EXPECT_EQ(0, MQCreate("MQ$Clash", 0, 0)) << "name not freed";
  ASSERT_EQ(0, MQOpen("MQ$Clash", 0, &c));
  EXPECT_EQ(ERR_MQ_EMPTY, MQGet(c, buf, sizeof buf, 0, 0, &len)) << "old messages came back";
  MQClose(c, 0);
}

}  // namespace
