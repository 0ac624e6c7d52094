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
// copied. An event with a by-reference bool argument is a progress event and
// that argument its cancel flag: crossing threads costs a wake-up of the
// creator, so only the first raise of a call is posted at once; later ones
// are held, each replacing the one before, and the latest goes when the
// object's thread sends its progress (SendProgress, CallProgress.h), before
// any other event of the object, and when the call ends. When the creator's
// handler sets the flag, the call is cancelled: the object sees the flag set
// in each later raise of the call, and CallCancelled() is true on its thread,
// which long work reads
// per record. ThreadObject::CancelCall cancels the running call directly.
// The object's thread never waits for the creator.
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
#include "platform/threads/CallProgress.h"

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

// The object's calls as its thread and its creator share them: the number
// of the call running (counted from 1) and the last call the creator
// cancelled (0: none).
struct CallFlags {
  std::atomic<std::uint64_t> current{0};
  std::atomic<std::uint64_t> cancelled{0};
  bool Cancelled() const {
    const std::uint64_t c = current.load(std::memory_order_relaxed);
    return c != 0 && cancelled.load(std::memory_order_relaxed) == c;
  }
};

// A relay whose raises may be held on the object's thread until it sends
// its progress.
struct HeldRaise {
  virtual ~HeldRaise() = default;
  // On the object's thread: posts the raise held, if any. At the end of a
  // call the next call's first raise will be posted at once.
  virtual void Send(bool callEnds) = 0;
};
// On the object's thread: its relays of progress events, sent together.
void KeepHeldRaise(const std::shared_ptr<HeldRaise>& relay);
void SendHeldRaises(bool callEnds = false);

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

// A relay of one event to one handler on the connecting thread. Raised and
// sent on the object's thread; the handler runs on the creator's.
template <class... A>
struct Relay : HeldRaise, std::enable_shared_from_this<Relay<A...>> {
  static constexpr bool kProgress = (kIsCancelFlag<A> || ...);
  using Copy = std::tuple<std::decay_t<A>...>;

  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  std::weak_ptr<EventQueue> queue;
  std::shared_ptr<CallFlags> flags;
  std::function<void(A...)> handler;
  // The object's thread's side of a progress relay.
  std::optional<Copy> held;
  std::uint64_t heldCall = 0;
  bool sentOne = false;

  void Raised(A... args) {
    if (!alive->load()) return;
    const std::uint64_t call = flags->current.load();
    if constexpr (kProgress) {
      // An answer the creator gave to an earlier raise of this call.
      const bool cancelled = flags->Cancelled();
      auto refs = std::forward_as_tuple(args...);
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        (SetIfCancelFlag<A>(std::get<I>(refs), cancelled), ...);
      }(std::index_sequence_for<A...>{});
      if (sentOne) {
        held.emplace(args...);
        heldCall = call;
        return;
      }
      sentOne = true;
    } else {
      // Progress held back goes first: the creator hears the events in order.
      SendHeldRaises();
    }
    Post(Copy(args...), call);
  }

  void Send(bool callEnds) override {
    if (callEnds) sentOne = false;
    if (!held) return;
    // Held progress may wait for the creator's next look; whatever ends the
    // call (its result, another event) wakes it and runs this first.
    Post(std::move(*held), heldCall, true);
    held.reset();
  }

  void Post(Copy copy, std::uint64_t call, bool paced = false) {
    auto q = queue.lock();
    if (!q) return;
    auto run = [self = this->shared_from_this(), copy = std::move(copy), call]() mutable {
      (void)call;  // read by progress events alone
      if (!self->alive->load()) return;
      std::apply([&](auto&... a) { self->handler(a...); }, copy);
      if constexpr (kProgress) {
        bool answered = false;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
          ((answered = IsSetCancelFlag<A>(std::get<I>(copy)) || answered), ...);
        }(std::index_sequence_for<A...>{});
        if (answered) self->flags->cancelled.store(call);
      }
    };
    if (paced)
      q->PostPaced(std::move(run));
    else
      q->Post(std::move(run));
  }
};

struct Core;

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
      // Everything the call raised reaches the creator before its end does.
      threads_detail::SendHeldRaises(true);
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

  // Cancels the call running on the object's thread (CallCancelled() turns
  // true there); the calls after it start uncancelled.
  void CancelCall();

  // Ends the object now: queued calls run, the object is destroyed on its
  // thread, and this returns once that is done (false after the deadline).
  bool Release(std::chrono::milliseconds timeout = std::chrono::minutes(10));

 private:
  friend class ThreadLauncher;
  ThreadObject(std::shared_ptr<threads_detail::Core> core, std::string className);
  void Enqueue(std::function<void(Object&)> work);
  std::shared_ptr<threads_detail::CallFlags> Flags() const;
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
  using R = threads_detail::Relay<A...>;
  auto relay = std::make_shared<R>();
  relay->queue = ThreadContext::Current().Queue();
  relay->flags = Flags();
  relay->handler = std::move(handler);
  auto alive = relay->alive;
  Run<T>([event, relay](T& obj) {
    if constexpr (R::kProgress) threads_detail::KeepHeldRaise(relay);
    Connection c = (obj.*event).Connect([relay](A... args) { relay->Raised(args...); });
    // The relay's own flag stops it; the slot goes with the object.
    c.Release();
  });
  return Connection(std::move(alive));
}

}  // namespace platform
