#pragma once
// The thread launcher: makes an object by class name on a new thread of its
// own and hands the creator a proxy (ThreadObject) for it.
//
// Every call made through the proxy (a property set, a method) is queued for
// the object's thread and runs there at its top level, one at a time in the
// order made, never inside the object's own DoEvents(): the object's thread
// keeps its calls apart from its event queue. The object is destroyed on its
// own thread, after which that thread's ThreadContext is ended in its fixed
// order (session, company, logs), and the thread ends.
//
// Events: Connect() relays an event of the object to the creator's thread.
// The relay posts each raise to the queue of the thread that connected, where
// the handler runs when that thread calls DoEvents() or waits. Arguments are
// copied; a by-reference bool argument is a cancel flag: when the creator's
// handler sets it, an atomic flag records the answer, and the object sees it
// as set in its next raise of that event during the same call. The object's
// thread never waits for the creator.
//
// Waiting for a call (PendingCall::Wait) blocks on the waiting thread's event
// queue, running its events meanwhile, until the call ends or a deadline
// taken from the Clock passes. Every event the call raised has run on the
// waiting thread by the time the wait returns.
//
// The launcher owns the threads (std::jthread): dropping the last proxy asks
// the object's thread to end after the calls already queued; destroying the
// launcher ends and joins every thread it started.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/runtime/Variant.h"

namespace platform {

namespace threads_detail {

// What a queued call shares with the threads that wait for it.
struct CallStateBase {
  std::mutex mu;
  std::atomic<bool> done{false};
  std::exception_ptr error;
  // The queue of the thread waiting for the call, woken when it ends.
  std::weak_ptr<EventQueue> waiter;
  // Marks the call ended and wakes its waiter.
  void Finish(std::exception_ptr e);
  // Blocks on the calling thread's queue until the call ended or the Clock
  // reaches the deadline; true when it ended.
  bool Wait(Clock::time_point deadline);
};

template <class R>
struct CallState : CallStateBase {
  std::optional<R> value;
};
template <>
struct CallState<void> : CallStateBase {};

// A relay of one event to one handler on the connecting thread.
struct Relay {
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  std::weak_ptr<EventQueue> queue;
  // The object's call counter, and the call whose raise was last answered
  // with a cancel (0: none).
  std::shared_ptr<std::atomic<std::uint64_t>> callSeq;
  std::atomic<std::uint64_t> cancelledCall{0};
};

struct Core;

template <class A>
constexpr bool kIsCancelFlag = std::is_same_v<A, bool&>;

// The worker's side of a cancel flag: set when the creator answered.
template <class A, class V>
void SetIfCancelFlag(V& v, bool cancelled) {
  if constexpr (kIsCancelFlag<A>) {
    if (cancelled) v = true;
  }
}
// The creator's side: its handler's answer.
template <class A, class V>
bool IsSetCancelFlag(const V& v) {
  if constexpr (kIsCancelFlag<A>)
    return v;
  else
    return false;
}

}  // namespace threads_detail

// The result of a call queued for an object's thread.
template <class R>
class PendingCall {
 public:
  PendingCall() = default;
  explicit PendingCall(std::shared_ptr<threads_detail::CallState<R>> s) : s_(std::move(s)) {}
  bool Done() const { return s_ && s_->done.load(); }
  // Runs the calling thread's events until the call ends or the Clock passes
  // the deadline; true when the call has ended.
  bool Wait(Clock::time_point deadline) const { return s_ && s_->Wait(deadline); }
  bool WaitFor(std::chrono::milliseconds timeout) const { return Wait(Clock::Now() + timeout); }
  // Waits for the end of the call, then gives its result or raises its error.
  R Get() {
    s_->Wait(Clock::time_point::max());
    if (s_->error) std::rethrow_exception(s_->error);
    if constexpr (!std::is_void_v<R>) return std::move(*s_->value);
  }

 private:
  std::shared_ptr<threads_detail::CallState<R>> s_;
};

class ThreadLauncher;

// The creator's handle on an object living on its own thread.
class ThreadObject {
 public:
  ThreadObject(const ThreadObject&) = delete;
  ThreadObject& operator=(const ThreadObject&) = delete;
  // Asks the object's thread to run what is queued, destroy the object and end.
  ~ThreadObject();

  const std::string& ClassName() const { return className_; }
  std::thread::id ThreadId() const;
  // False once the object's thread has ended.
  bool Alive() const;

  // Queues fn(object) for the object's thread and returns at once. T is the
  // object's class (or a base); a mismatch makes the call raise 13.
  template <class T, class F>
  auto Start(F fn) -> PendingCall<std::invoke_result_t<F&, T&>> {
    using R = std::invoke_result_t<F&, T&>;
    auto state = std::make_shared<threads_detail::CallState<R>>();
    state->waiter = ThreadContext::Current().Queue();
    Enqueue([state, fn = std::move(fn)](Object& o) mutable {
      std::exception_ptr error;
      try {
        T* self = dynamic_cast<T*>(&o);
        if (!self) vb::RaiseVb(vb::kTypeMismatch, "ThreadLauncher");
        if constexpr (std::is_void_v<R>)
          fn(*self);
        else
          state->value.emplace(fn(*self));
      } catch (...) {
        error = std::current_exception();
      }
      state->Finish(error);
    });
    return PendingCall<R>(std::move(state));
  }

  // Queues fn and waits for it (running the caller's events meanwhile); gives
  // its result or raises its error, or raises a time-out after `timeout`.
  template <class T, class F>
  auto Run(F fn, std::chrono::milliseconds timeout = std::chrono::minutes(10)) {
    auto call = Start<T>(std::move(fn));
    if (!call.WaitFor(timeout)) RaiseTimeout();
    return call.Get();
  }

  // By-name calls of an object that is Dispatchable.
  PendingCall<Variant> StartInvoke(std::string member, DispatchArgs args = {});
  Variant Invoke(std::string member, DispatchArgs args = {},
                 std::chrono::milliseconds timeout = std::chrono::minutes(10));

  // Relays an event of the object (T::*event) to `handler` on the calling
  // thread. The returned connection stops the relay when dropped.
  template <class T, class... A>
  [[nodiscard]] Connection Connect(Event<A...> T::*event, std::function<void(A...)> handler);

  // Ends the object now: queued calls run, the object is destroyed on its
  // thread, and this returns once that is done (false after the deadline).
  bool Release(std::chrono::milliseconds timeout = std::chrono::minutes(10));

 private:
  friend class ThreadLauncher;
  ThreadObject(std::shared_ptr<threads_detail::Core> core, std::string className);
  void Enqueue(std::function<void(Object&)> work);
  std::shared_ptr<std::atomic<std::uint64_t>> CallCounter() const;
  [[noreturn]] static void RaiseTimeout();

  std::shared_ptr<threads_detail::Core> core_;
  std::string className_;
};

class ThreadLauncher {
 public:
  ThreadLauncher();
  // Ends every thread it started (after their queued calls) and joins them.
  ~ThreadLauncher();
  ThreadLauncher(const ThreadLauncher&) = delete;
  ThreadLauncher& operator=(const ThreadLauncher&) = delete;

  // Makes `className` through the class factory on a new thread and waits
  // until it exists. An unknown class raises 429 here, as its creation would.
  std::shared_ptr<ThreadObject> Launch(std::string_view className);
  // Threads started and not yet ended.
  std::size_t RunningCount() const;

 private:
  struct Entry;
  void Reap();
  mutable std::mutex mu_;
  std::list<std::unique_ptr<Entry>> threads_;
};

// ---------------------------------------------------------------- relay

template <class T, class... A>
Connection ThreadObject::Connect(Event<A...> T::*event, std::function<void(A...)> handler) {
  auto relay = std::make_shared<threads_detail::Relay>();
  relay->queue = ThreadContext::Current().Queue();
  relay->callSeq = CallCounter();
  auto shared = std::make_shared<std::function<void(A...)>>(std::move(handler));
  Run<T>([event, relay, shared](T& obj) {
    Connection c = (obj.*event).Connect([relay, shared](A... args) {
      if (!relay->alive->load()) return;
      const std::uint64_t call = relay->callSeq->load();
      // An answer the creator gave to an earlier raise of this call.
      const bool cancelled = relay->cancelledCall.load() == call;
      auto refs = std::forward_as_tuple(args...);
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        (threads_detail::SetIfCancelFlag<A>(std::get<I>(refs), cancelled), ...);
      }(std::index_sequence_for<A...>{});
      auto copy = std::make_tuple(std::decay_t<A>(args)...);
      auto q = relay->queue.lock();
      if (!q) return;
      q->Post([relay, shared, copy, call]() mutable {
        if (!relay->alive->load()) return;
        std::apply([&](auto&... a) { (*shared)(a...); }, copy);
        bool answered = false;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
          ((answered = threads_detail::IsSetCancelFlag<A>(std::get<I>(copy)) || answered), ...);
        }(std::index_sequence_for<A...>{});
        if (answered) relay->cancelledCall.store(call);
      });
    });
    // The relay's own flag stops it; the slot goes with the object.
    c.Release();
  });
  return Connection(relay->alive);
}

}  // namespace platform
