#pragma once
// Per-thread module data and the thread's event queue.
//
// Each thread has one ThreadContext, made on first use. Libraries keep their
// "per thread" data in slots of it; the thread's owner (main, the thread
// launcher, a test fixture) ends it with EndCurrent(), which destroys the slots
// in ascending end order (session first, then the company, then the logs),
// never relying on the order of thread_local destructors.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>

#include "platform/runtime/Clock.h"

namespace platform {

// Posted work for one thread. Other threads post; the owner runs it in
// DoEvents() or while it waits.
class EventQueue {
 public:
  void Post(std::function<void()> fn);
  // Like Post, but replaces a queued entry of the same merge key that has not
  // run yet (consecutive progress events of one source).
  void PostMerging(const void* mergeKey, std::function<void()> fn);
  // Like Post, for a report that may wait a moment (progress shown as it
  // goes): a waiting owner is woken for such reports at most once a pace
  // (kPace) and runs them, in order with the rest, when it ends. Crossing
  // threads for every block of a long load cost a twentieth of its time.
  void PostPaced(std::function<void()> fn);
  static constexpr std::chrono::milliseconds kPace{50};
  // Runs everything queued now; returns how many ran.
  int RunPending();
  // Blocks until something is queued or the Clock reaches the deadline, then
  // runs what is queued. Returns false on the deadline. On a fixed clock the
  // clock moves to the deadline when nothing comes within a short real wait.
  bool WaitAndRun(Clock::time_point deadline);
  std::size_t Size() const;

 private:
  void Enqueue(const void* mergeKey, std::function<void()> fn, bool paced);
  struct Item {
    const void* key;
    std::function<void()> fn;
  };
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Item> items_;
  // When the owner was last woken (or woke with work): see PostPaced.
  std::chrono::steady_clock::time_point lastWake_{};
  // Whether items_ may hold something: DoEvents runs for every record a
  // long loop handles, and most of its calls find nothing to run.
  std::atomic<bool> queued_{false};
};

// End orders of the slots the system keeps.
enum class EndOrder : int { Session = 10, Company = 20, Default = 50, Logs = 90 };

class ThreadContext {
 public:
  static ThreadContext& Current();
  // Ends the calling thread's context if it has one; the next use makes a new one.
  static void EndCurrent();
  static bool HasCurrent();

  std::thread::id ThreadId() const { return id_; }
  // A number no other context of the process has, changed again when a slot
  // is dropped or the slots start ending: a fact cached against it (a
  // library's start-up has run here) holds while it stays the same.
  std::uint64_t Serial() const { return serial_; }
  std::shared_ptr<EventQueue> Queue() const { return queue_; }
  EventQueue& OwnQueue() const { return *queue_; }

  // The slot of type T, made with T's default constructor on first use.
  // Looked up by the type's name as it stands (the map compares transparently):
  // a lookup that built a std::string of the mangled name allocated on every
  // call, and some callers (the session, the library's start-up check) run
  // for every record read.
  template <class T>
  T& Get(EndOrder order = EndOrder::Default) {
    const char* name = typeid(T).name();
    auto it = slots_.find(std::string_view(name));
    if (it == slots_.end()) it = slots_.emplace(std::string(name), Slot{}).first;
    auto& slot = it->second;
    if (!slot.value) {
      slot.value = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
      slot.order = int(order);
      slot.seq = ++seq_;
    }
    return *static_cast<T*>(slot.value.get());
  }
  template <class T>
  T* Find() {
    auto it = slots_.find(std::string_view(typeid(T).name()));
    return it == slots_.end() ? nullptr : static_cast<T*>(it->second.value.get());
  }
  template <class T>
  void Drop() {
    auto it = slots_.find(std::string_view(typeid(T).name()));
    if (it != slots_.end()) {
      serial_ = NextSerial();
      auto keep = std::move(it->second.value);
      slots_.erase(it);
    }
  }

  ~ThreadContext();

 private:
  ThreadContext();
  void EndSlots();
  static std::uint64_t NextSerial();
  struct Slot {
    std::shared_ptr<void> value;
    int order = 50;
    long seq = 0;
  };
  std::thread::id id_;
  std::shared_ptr<EventQueue> queue_;
  std::map<std::string, Slot, std::less<>> slots_;
  long seq_ = 0;
  std::uint64_t serial_;
};

// Runs the thread's queued events and, at most every few milliseconds, the
// window system's pump when one is installed. Cheap enough to call per record.
void DoEvents();
// The window system's pump, run by DoEvents() on the thread that installed it
// (the main program installs Qt's on its window thread).
void SetPumpHook(std::function<void()> pump);

}  // namespace platform
