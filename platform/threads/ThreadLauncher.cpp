/*
 * Runs objects on threads of their own and carries calls to them and results back. Launch starts a
 * thread in Core::Main, which creates the object and then takes work items in the order
 * ThreadObject::Enqueue added them. Completion returns through CallStateBase: Finish sets the done
 * flag and posts to the waiter's event queue, which Wait keeps running meanwhile. The handle, the
 * launcher's entry and the thread share the Core, so it lasts as long as the last of them. An end
 * request refuses new work, but items already queued still run.
 */
#include "platform/threads/ThreadLauncher.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <vector>

#include "platform/runtime/ClassFactory.h"

namespace platform {

namespace threads_detail {

// Setting the flag and reading the waiter happen under the mutex Wait uses to register itself, so
// either this call finds the waiter or Wait finds the flag set, and no wake-up is lost.
void CallStateBase::Finish(std::exception_ptr e) {
  std::shared_ptr<EventQueue> q;
  {
    std::lock_guard<std::mutex> lock(mu);
    error = std::move(e);
    done.store(true);
    q = waiter.lock();
  }
  // Wakes the waiter; it runs after every event the call posted before.
  if (q) q->Post([] {});
}

// Returns false at the deadline without stopping the call. The flag is tested before the time, so
// a finished call counts as done even when the deadline has passed.
bool CallStateBase::Wait(Clock::time_point deadline) {
  auto q = ThreadContext::Current().Queue();
  {
    std::lock_guard<std::mutex> lock(mu);
    if (!done.load()) waiter = q;
  }
  for (;;) {
    if (done.load()) {
      // Delivers events the call posted before it finished, so the caller has seen them when it
      // takes the result.
      q->RunPending();
      return true;
    }
    auto now = Clock::Now();
    if (now >= deadline) return false;
    // On a fixed clock an idle wait lets virtual time pass; small steps keep
    // a wait for real work on another thread from jumping to its deadline.
    auto step = now + (Clock::IsFixed() ? std::chrono::milliseconds(100) : std::chrono::hours(1));
    // Never sleeps past the deadline: on a fixed clock an idle wait of 250 ms goes in steps to
    // 100, 200 and 250 ms.
    q->WaitAndRun(std::min(step, deadline));
  }
}

struct Core;
// The core of the object whose thread this is (none on other threads).
thread_local Core* t_core = nullptr;

struct Core {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::function<void(Object&)>> work;
  bool endRequested = false;
  std::atomic<bool> ended{false};
  std::atomic<std::thread::id> id{};
  std::shared_ptr<CallFlags> flags = std::make_shared<CallFlags>();
  // The object's progress relays; touched on its thread only.
  std::vector<std::weak_ptr<HeldRaise>> held;
  // Finished when the thread has destroyed its object and ended its context.
  std::shared_ptr<CallStateBase> endState = std::make_shared<CallStateBase>();

  void RequestEnd() {
    {
      // Setting the flag under the mutex keeps it from slipping between the thread's test of its
      // condition and its sleep.
      std::lock_guard<std::mutex> lock(mu);
      endRequested = true;
    }
    cv.notify_all();
  }

  void Main(const std::string& className, const std::shared_ptr<CallStateBase>& created) {
    id.store(std::this_thread::get_id());
    t_core = this;
    std::shared_ptr<Object> object;
    {
      std::exception_ptr error;
      try {
        ThreadContext::Current();
        object = ClassFactory::Instance().Create(className);
      } catch (...) {
        error = std::current_exception();
      }
      // Lets Launch return, with the error if creation failed; the object then stays null and the
      // loop below is skipped.
      created->Finish(error);
    }
    if (object) {
      for (;;) {
        std::function<void(Object&)> item;
        {
          std::unique_lock<std::mutex> lock(mu);
          cv.wait(lock, [&] { return !work.empty() || endRequested; });
          // An end request is obeyed once the queue is empty: with three items waiting, all three
          // run first.
          if (work.empty()) break;
          item = std::move(work.front());
          work.pop_front();
        }
        // Numbers the calls, so a cancel stored for call 4 does not touch call 5.
        flags->current.fetch_add(1);
        item(*object);  // catches its own errors
        // Events posted to this thread while it worked run between calls.
        try {
          DoEvents();
        } catch (...) {
          // a posted event's failure has no caller here: the thread goes on with its next call
        }
      }
    }
    try {
      // The object goes first, on its own thread, while the thread context it may use still
      // exists.
      object.reset();
      ThreadContext::EndCurrent();
    } catch (...) {
      // the thread ends whatever its object's end raises
    }
    held.clear();
    t_core = nullptr;
    // Set before the waiters are told, so Alive is already false when Release returns true.
    ended.store(true);
    endState->Finish(nullptr);
  }
};

void KeepHeldRaise(const std::shared_ptr<HeldRaise>& relay) {
  if (!t_core) return;
  auto& held = t_core->held;
  // Drops relays that no longer exist, so the list does not grow with each new one.
  held.erase(std::remove_if(held.begin(), held.end(), [](auto& w) { return w.expired(); }), held.end());
  held.push_back(relay);
}

void SendHeldRaises(bool callEnds) {
  if (!t_core) return;
  for (auto& w : t_core->held)
    if (auto r = w.lock()) r->Send(callEnds);
}

}  // namespace threads_detail

using threads_detail::Core;

bool CallCancelled() { return threads_detail::t_core && threads_detail::t_core->flags->Cancelled(); }

void SendProgress() { threads_detail::SendHeldRaises(); }

// ---------------------------------------------------------------- ThreadObject

ThreadObject::ThreadObject(std::shared_ptr<Core> core, std::string className)
    : core_(std::move(core)), className_(std::move(className)) {}

// Asks for the end without waiting; the launcher joins the thread later, in Reap or its
// destructor.
ThreadObject::~ThreadObject() { core_->RequestEnd(); }

std::thread::id ThreadObject::ThreadId() const { return core_->id.load(); }

bool ThreadObject::Alive() const { return !core_->ended.load(); }

void ThreadObject::Enqueue(std::function<void(Object&)> work) {
  {
    std::lock_guard<std::mutex> lock(core_->mu);
    if (core_->endRequested)
      Raise(vb::kObjectVariableNotSet, "ThreadLauncher",
            "The object of " + className_ + " has been released.");
    core_->work.push_back(std::move(work));
  }
  core_->cv.notify_all();
}

std::shared_ptr<threads_detail::CallFlags> ThreadObject::Flags() const { return core_->flags; }

// Marks the number of the latest call and interrupts nothing: the running code has to read
// CallCancelled and stop by itself.
void ThreadObject::CancelCall() { core_->flags->cancelled.store(core_->flags->current.load()); }

void ThreadObject::RaiseTimeout() {
  Raise(kComponentErrorBase, "ThreadLauncher", "The object's thread did not answer in time.");
}

PendingCall<Variant> ThreadObject::StartInvoke(std::string member, DispatchArgs args) {
  return Start<Dispatchable>([member = std::move(member), args = std::move(args)](Dispatchable& d) {
    return d.Invoke(member, args);
  });
}

Variant ThreadObject::Invoke(std::string member, DispatchArgs args, std::chrono::milliseconds timeout) {
  auto call = StartInvoke(std::move(member), std::move(args));
  // A timeout ends the waiting, not the call, which goes on running on the object's thread.
  if (!call.WaitFor(timeout)) RaiseTimeout();
  return call.Get();
}

bool ThreadObject::Release(std::chrono::milliseconds timeout) {
  core_->RequestEnd();
  // False means the thread was still busy at the deadline; the end request stands all the same.
  return core_->endState->Wait(Clock::Now() + timeout);
}

// ---------------------------------------------------------------- ThreadLauncher

struct ThreadLauncher::Entry {
  std::shared_ptr<Core> core;
  std::jthread thread;
};

ThreadLauncher::ThreadLauncher() = default;

ThreadLauncher::~ThreadLauncher() {
  std::list<std::unique_ptr<Entry>> all;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Takes the entries out under the lock, so the joins below do not hold it.
    all.swap(threads_);
  }
  // Asks every thread to end before joining the first, so they wind down side by side.
  for (auto& e : all) e->core->RequestEnd();
  for (auto& e : all)
    if (e->thread.joinable()) e->thread.join();
}

std::shared_ptr<ThreadObject> ThreadLauncher::Launch(std::string_view className) {
  Reap();
  auto core = std::make_shared<Core>();
  auto created = std::make_shared<threads_detail::CallStateBase>();
  // Set before the thread starts, so even a creation that finishes at once has a queue to wake.
  created->waiter = ThreadContext::Current().Queue();
  auto entry = std::make_unique<Entry>();
  entry->core = core;
  std::string name(className);
  entry->thread = std::jthread([core, name, created] { core->Main(name, created); });
  // Runs the caller's own events while it waits, so handlers may run inside Launch.
  created->Wait(Clock::time_point::max());
  if (created->error) {
    // The failed thread is already on its way out, and its entry never joins the list.
    entry->thread.join();
    std::rethrow_exception(created->error);
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    threads_.push_back(std::move(entry));
  }
  return std::shared_ptr<ThreadObject>(new ThreadObject(core, std::move(name)));
}

std::size_t ThreadLauncher::RunningCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return std::size_t(std::count_if(threads_.begin(), threads_.end(),
                                   [](auto& e) { return !e->core->ended.load(); }));
}

void ThreadLauncher::Reap() {
  std::list<std::unique_ptr<Entry>> done;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = threads_.begin(); it != threads_.end();) {
      if ((*it)->core->ended.load()) {
        done.push_back(std::move(*it));
        it = threads_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // These threads have passed their last work item, so each join is short, and it happens outside
  // the lock.
  for (auto& e : done)
    if (e->thread.joinable()) e->thread.join();
}

}  // namespace platform
