// In-process named message queues. A queue lives in the registry from
// MQCreate until the last handle opened on it is closed; each handle keeps
// its queue alive, so a thread waiting in MQGet is never left holding a
// freed queue. Names compare ignoring case.
#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "notesapi/mq.h"
#include "notesapi/status.h"
#include "platform/addin/services.h"
#include "platform/handles.h"

namespace xrq {
namespace {

struct Queue {
  explicit Queue(std::string n, WORD q) : name(std::move(n)), quota(q) {}
  const std::string name;
  const WORD quota;
  std::mutex mu;
  std::condition_variable ready;
  // Highest priority first; FIFO within one priority.
  std::map<WORD, std::deque<std::string>, std::greater<WORD>> messages;
  size_t count = 0;
  int openHandles = 0;  // changed under the registry's lock
};

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

struct Registry {
  std::mutex mu;
  std::map<std::string, std::shared_ptr<Queue>, CaseLess> queues;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

class QueueHandle : public HandleObject {
 public:
  explicit QueueHandle(std::shared_ptr<Queue> q) : queue_(std::move(q)) {}
  // Runs on MQClose and on runtime shutdown alike.
  ~QueueHandle() override {
    Registry& r = registry();
    {
      std::lock_guard<std::mutex> lock(r.mu);
      if (--queue_->openHandles == 0) {
        auto it = r.queues.find(queue_->name);
        if (it != r.queues.end() && it->second == queue_) r.queues.erase(it);
      }
    }
    // A waiter on this handle re-checks it and gives up.
    std::lock_guard<std::mutex> lock(queue_->mu);
    queue_->ready.notify_all();
  }
  const std::shared_ptr<Queue>& queue() const { return queue_; }

 private:
  std::shared_ptr<Queue> queue_;
};

// Takes the first message if it fits. Called with q.mu held.
STATUS TakeLocked(Queue& q, char* buffer, WORD bufSize, WORD* retLength) {
  auto first = q.messages.begin();
  std::deque<std::string>& fifo = first->second;
  const std::string& msg = fifo.front();
  if (retLength != nullptr) *retLength = (WORD)msg.size();
  if (msg.size() > bufSize || (buffer == nullptr && !msg.empty())) return ERR_MQ_BFR_TOO_SMALL;
  if (!msg.empty()) memcpy(buffer, msg.data(), msg.size());
  fifo.pop_front();
  if (fifo.empty()) q.messages.erase(first);
  q.count--;
  return NOERROR;
}

}  // namespace

void MessageQueuesReset() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mu);
  r.queues.clear();
}

}  // namespace xrq

using xrq::Queue;
using xrq::QueueHandle;

STATUS MQCreate(const char* name, WORD quota, DWORD /*options*/) {
  if (name == nullptr || name[0] == '\0') return ERR_INVALID_ARG;
  try {
    auto& r = xrq::registry();
    std::lock_guard<std::mutex> lock(r.mu);
    if (r.queues.count(name) != 0) return ERR_MQ_EXISTS;
    r.queues.emplace(name, std::make_shared<Queue>(name, quota));
    return NOERROR;
  } catch (...) {
    return ERR_MEMORY;
  }
}

STATUS MQOpen(const char* name, DWORD /*options*/, MQHANDLE* retQueue) {
  if (retQueue == nullptr) return ERR_INVALID_ARG;
  *retQueue = NULLHANDLE;
  if (name == nullptr) return ERR_INVALID_ARG;
  try {
    std::shared_ptr<Queue> q;
    {
      auto& r = xrq::registry();
      std::lock_guard<std::mutex> lock(r.mu);
      auto it = r.queues.find(name);
      if (it == r.queues.end()) return ERR_MQ_NOT_FOUND;
      q = it->second;
      q->openHandles++;
    }
    *retQueue = xrq::HandleAdd(std::make_shared<QueueHandle>(q));
    return NOERROR;
  } catch (...) {
    return ERR_MEMORY;
  }
}

STATUS MQPut(MQHANDLE queue, WORD priority, const char* buffer, WORD length, DWORD /*options*/) {
  if (length > MQ_MAX_MSGSIZE || (buffer == nullptr && length != 0)) return ERR_INVALID_ARG;
  try {
    auto h = xrq::HandleFind<QueueHandle>(queue);
    if (!h) return ERR_INVALID_HANDLE;
    Queue& q = *h->queue();
    std::lock_guard<std::mutex> lock(q.mu);
    if (q.quota != 0 && q.count >= q.quota) return ERR_MQ_QUOTA;
    q.messages[priority].emplace_back(buffer != nullptr ? buffer : "", length);
    q.count++;
    // Every waiter wakes: one may be waiting with a buffer too small for
    // this message and leave it for another.
    q.ready.notify_all();
    return NOERROR;
  } catch (...) {
    return ERR_MEMORY;
  }
}

STATUS MQGet(MQHANDLE queue, char* buffer, WORD bufSize, DWORD options, DWORD timeoutMs, WORD* retLength) {
  if (retLength != nullptr) *retLength = 0;
  try {
    std::shared_ptr<Queue> qp;
    {
      // Hold the queue, not the handle: closing the handle while this
      // thread waits must run its destructor, which wakes the waiter.
      auto h = xrq::HandleFind<QueueHandle>(queue);
      if (!h) return ERR_INVALID_HANDLE;
      qp = h->queue();
    }
    Queue& q = *qp;
    std::unique_lock<std::mutex> lock(q.mu);
    if (q.count == 0 && (options & MQ_WAIT_FOR_MSG) == 0) return ERR_MQ_EMPTY;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (q.count == 0) {
      if (timeoutMs == 0) {
        q.ready.wait(lock);
      } else if (q.ready.wait_until(lock, deadline) == std::cv_status::timeout && q.count == 0) {
        return ERR_MQ_TIMEOUT;
      }
      // The handle was closed while waiting.
      if (q.count == 0 && !xrq::HandleFind<QueueHandle>(queue)) return ERR_INVALID_HANDLE;
    }
    return xrq::TakeLocked(q, buffer, bufSize, retLength);
  } catch (...) {
    return ERR_MEMORY;
  }
}

STATUS MQClose(MQHANDLE queue, DWORD /*options*/) {
  try {
    // The handle's destructor does the bookkeeping, outside the handle
    // table's lock.
    return xrq::HandleTake<QueueHandle>(queue) ? NOERROR : ERR_INVALID_HANDLE;
  } catch (...) {
    return ERR_INTERNAL;
  }
}
