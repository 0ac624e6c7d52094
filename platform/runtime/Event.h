#pragma once
// Event<Args...>: an outgoing event of a component.
//
// Connect() returns a Connection that disconnects when dropped. Handlers run
// in connection order; a raise walks a snapshot, so a handler may disconnect
// itself or others (those are skipped). A handler connected on another thread
// runs on its own thread, posted to that thread's queue with copies of the
// arguments; by-reference arguments (a cancel flag) are only seen by handlers
// of the raising thread.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/runtime/ThreadContext.h"

namespace platform {

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::shared_ptr<std::atomic<bool>> alive) : alive_(std::move(alive)) {}
  Connection(Connection&&) = default;
  Connection& operator=(Connection&& o) {
    Disconnect();
    alive_ = std::move(o.alive_);
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Disconnect(); }
  void Disconnect() {
    if (alive_) alive_->store(false);
    alive_.reset();
  }
  bool Connected() const { return alive_ && alive_->load(); }
  // Keeps the handler connected after this object goes.
  void Release() { alive_.reset(); }

 private:
  std::shared_ptr<std::atomic<bool>> alive_;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  [[nodiscard]] Connection Connect(Handler h) {
    auto slot = std::make_shared<Slot>();
    slot->fn = std::move(h);
    slot->thread = std::this_thread::get_id();
    slot->queue = ThreadContext::Current().Queue();
    slot->alive = std::make_shared<std::atomic<bool>>(true);
    std::lock_guard<std::mutex> lock(mu_);
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                                [](auto& s) { return !s->alive->load(); }),
                 slots_.end());
    slots_.push_back(slot);
    return Connection(slot->alive);
  }

  void Raise(Args... args) {
    std::vector<std::shared_ptr<Slot>> snapshot;
    {
      std::lock_guard<std::mutex> lock(mu_);
      snapshot = slots_;
    }
    auto me = std::this_thread::get_id();
    for (auto& s : snapshot) {
      if (!s->alive->load()) continue;
      if (s->thread == me) {
        s->fn(args...);
      } else if (auto q = s->queue.lock()) {
        auto copy = std::make_tuple(std::decay_t<Args>(args)...);
        q->Post([s, copy]() mutable {
          if (s->alive->load()) std::apply([&](auto&... a) { s->fn(a...); }, copy);
        });
      }
    }
  }

  bool HasHandlers() const {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto& s : slots_)
      if (s->alive->load()) return true;
    return false;
  }

 private:
  struct Slot {
    Handler fn;
    std::thread::id thread;
    std::weak_ptr<EventQueue> queue;
    std::shared_ptr<std::atomic<bool>> alive;
  };
  mutable std::mutex mu_;
  std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace platform
