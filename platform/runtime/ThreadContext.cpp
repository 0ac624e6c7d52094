#include "platform/runtime/ThreadContext.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform {

void EventQueue::Post(std::function<void()> fn) { PostMerging(nullptr, std::move(fn)); }

void EventQueue::PostMerging(const void* key, std::function<void()> fn) { Enqueue(key, std::move(fn), false); }

void EventQueue::PostPaced(std::function<void()> fn) { Enqueue(nullptr, std::move(fn), true); }

void EventQueue::Enqueue(const void* key, std::function<void()> fn, bool paced) {
  bool wake = true;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (key && !items_.empty() && items_.back().key == key)
      items_.back().fn = std::move(fn);
    else
      items_.push_back(Item{key, std::move(fn)});
    queued_.store(true, std::memory_order_release);
    // Within the pace of the last wake the owner is sure to look again by
    // its end (WaitAndRun sleeps no longer), so a paced post need not wake it.
    const auto now = std::chrono::steady_clock::now();
    wake = !paced || now - lastWake_ >= kPace;
    if (wake) lastWake_ = now;
  }
  if (wake) cv_.notify_all();
}

int EventQueue::RunPending() {
  // A post that comes after this look is run by the next call.
  if (!queued_.load(std::memory_order_acquire)) return 0;
  std::deque<Item> batch;
  {
    std::lock_guard<std::mutex> lock(mu_);
    batch.swap(items_);
    queued_.store(false, std::memory_order_relaxed);
  }
  int n = 0;
  for (auto& it : batch) {
    it.fn();
    ++n;
  }
  return n;
}

bool EventQueue::WaitAndRun(Clock::time_point deadline) {
  {
    std::unique_lock<std::mutex> lock(mu_);
    if (items_.empty()) {
      if (Clock::IsFixed()) {
        // Give another thread a moment for real, then let virtual time pass.
        cv_.wait_for(lock, std::chrono::milliseconds(50), [&] { return !items_.empty(); });
        if (items_.empty()) {
          auto now = Clock::Now();
          if (deadline > now)
            Clock::Advance(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
          return false;
        }
      } else {
        for (auto remaining = deadline - Clock::Now(); items_.empty() && remaining > remaining.zero();
             remaining = deadline - Clock::Now()) {
          // A paced post within the pace of the last wake wakes no one: the
          // sleep ends with that pace, and what came is run then.
          const auto paceLeft = lastWake_ + kPace - std::chrono::steady_clock::now();
          if (paceLeft > paceLeft.zero() && paceLeft < remaining) {
            if (cv_.wait_for(lock, paceLeft, [&] { return !items_.empty(); })) {
              // Counted as a wake: paced posts of the next pace wait for its end too.
              lastWake_ = std::chrono::steady_clock::now();
              break;
            }
            continue;
          }
          cv_.wait_for(lock, remaining, [&] { return !items_.empty(); });
        }
        if (items_.empty()) return false;
      }
    }
  }
  RunPending();
  return true;
}

std::size_t EventQueue::Size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return items_.size();
}

namespace {
thread_local ThreadContext* t_context = nullptr;
// Frees a context its owner forgot to end, at thread exit.
struct ContextGuard {
  std::unique_ptr<ThreadContext> owned;
  ~ContextGuard() {
    t_context = nullptr;
    owned.reset();
  }
};
thread_local ContextGuard t_guard;

std::mutex g_pumpMu;
std::function<void()> g_pump;
std::thread::id g_pumpThread;
}  // namespace

ThreadContext::ThreadContext()
    : id_(std::this_thread::get_id()), queue_(std::make_shared<EventQueue>()), serial_(NextSerial()) {}

std::uint64_t ThreadContext::NextSerial() {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

ThreadContext::~ThreadContext() { EndSlots(); }

void ThreadContext::EndSlots() {
  serial_ = NextSerial();
  // Destroy in end order; a slot's destructor may still use a later slot.
  while (!slots_.empty()) {
    auto it = std::min_element(slots_.begin(), slots_.end(), [](auto& a, auto& b) {
      return a.second.order != b.second.order ? a.second.order < b.second.order
                                              : a.second.seq > b.second.seq;
    });
    auto value = std::move(it->second.value);
    slots_.erase(it);
    value.reset();
  }
}

ThreadContext& ThreadContext::Current() {
  if (!t_context) {
    t_guard.owned.reset(new ThreadContext());
    t_context = t_guard.owned.get();
  }
  return *t_context;
}

bool ThreadContext::HasCurrent() { return t_context != nullptr; }

void ThreadContext::EndCurrent() {
  if (!t_context) return;
  t_context->EndSlots();
  t_context->queue_->RunPending();
  t_context = nullptr;
  t_guard.owned.reset();
}

void SetPumpHook(std::function<void()> pump) {
  std::lock_guard<std::mutex> lock(g_pumpMu);
  g_pump = std::move(pump);
  g_pumpThread = std::this_thread::get_id();
}

void DoEvents() {
  ThreadContext::Current().OwnQueue().RunPending();
  thread_local auto last = std::chrono::steady_clock::time_point();
  auto now = std::chrono::steady_clock::now();
  if (now - last < std::chrono::milliseconds(5)) return;
  last = now;
  std::function<void()> pump;
  {
    std::lock_guard<std::mutex> lock(g_pumpMu);
    if (g_pumpThread == std::this_thread::get_id()) pump = g_pump;
  }
  if (pump) pump();
}

}  // namespace platform
