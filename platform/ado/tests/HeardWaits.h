#pragma once
// What a test's wait receiver (LockWait.h) heard, and its answer; and a
// statement that waits, run on a thread of its own.
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/threads/ThreadLauncher.h"

#include "platform/ado/LockWait.h"

namespace platform::ado::testing {

struct HeardWaits {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<LockWait> calls;  // every one but the questions (Ask)
  bool giveUp = false;
  bool spent = false;  // the answer to Ask
  int asked = 0;
  bool Receive(const LockWait& w) {
    std::lock_guard<std::mutex> lock(mu);
    if (w.phase == LockWait::Phase::Ask) {
      ++asked;
      cv.notify_all();
      return spent;
    }
    calls.push_back(w);
    cv.notify_all();
    return giveUp;
  }
  bool WaitForFirst(std::chrono::seconds within) {
    std::unique_lock<std::mutex> lock(mu);
    return cv.wait_for(lock, within, [&] { return !calls.empty(); });
  }
  void GiveUp() {
    std::lock_guard<std::mutex> lock(mu);
    giveUp = true;
  }
  int Count(LockWait::Phase phase, bool firstOnly = false) {
    std::lock_guard<std::mutex> lock(mu);
    int n = 0;
    for (const auto& w : calls) n += w.phase == phase && (!firstOnly || w.first);
    return n;
  }
};

// What a statement on its own thread ended with: nothing when it went on.
inline std::future<std::optional<ComponentError>> RunApart(std::function<void()> statement) {
  return std::async(std::launch::async, [statement = std::move(statement)]() -> std::optional<ComponentError> {
    try {
      statement();
      return std::nullopt;
    } catch (const ComponentError& e) {
      return e;
    }
  });
}

// A loader's or writer's call on a launcher thread, cancelled by its
// creator once the wait it meets is told (`waiting`, which the test's
// receiver sets): what the call ended with (nothing when it went on).
struct CallWorker : Object {
  std::function<void()> work;
};
inline std::optional<ComponentError> CancelledOnceWaiting(std::function<void()> statement,
                                                          const std::atomic<bool>& waiting) {
  ClassFactory::Instance().Register("LockWaitTest.Worker", [] { return std::make_shared<CallWorker>(); });
  ThreadLauncher launcher;
  auto obj = launcher.Launch("LockWaitTest.Worker");
  auto call = obj->Start<CallWorker>([statement](CallWorker&) { statement(); });
  while (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  obj->CancelCall();
  if (!call.Wait(Clock::Now() + std::chrono::seconds(20))) return ComponentError(0, "test", "the call never ended");
  try {
    call.Get();
    return std::nullopt;
  } catch (const ComponentError& e) {
    return e;
  }
}

}  // namespace platform::ado::testing
