// The thread launcher: objects live, are called and die on their own thread;
// their events reach the creator only when it runs its queue; a cancel answer
// travels back without the worker ever waiting.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/threads/ThreadLauncher.h"

using namespace platform;

namespace {

// Where the test object was made, ran and died, and in what order its
// thread's data ended.
struct Trace {
  std::mutex mu;
  std::thread::id createdOn, destroyedOn;
  std::vector<std::string> steps;
  void Add(std::string s) {
    std::lock_guard<std::mutex> lock(mu);
    steps.push_back(std::move(s));
  }
};
Trace* g_trace = nullptr;

template <class F>
ErrNum ErrorOfCall(F&& f) {
  try {
    f();
  } catch (const ComponentError& e) {
    return e.Number;
  }
  return 0;
}

struct SessionSlot {
  ~SessionSlot() { g_trace->Add("session ended"); }
};
struct LogSlot {
  ~LogSlot() { g_trace->Add("logs ended"); }
};

class Worker : public Dispatchable {
 public:
  Worker() {
    g_trace->createdOn = std::this_thread::get_id();
    ThreadContext::Current().Get<LogSlot>(EndOrder::Logs);
    ThreadContext::Current().Get<SessionSlot>(EndOrder::Session);
  }
  ~Worker() override {
    g_trace->destroyedOn = std::this_thread::get_id();
    g_trace->Add("object destroyed");
  }

  Event<std::string> Said;
  Event<std::int32_t&, bool&> Progress;

  std::thread::id Here() const { return std::this_thread::get_id(); }
  void Say(const std::string& s) { Said.Raise(s); }
  // Raises Progress until a receiver cancels or `max` raises were made.
  int Count(int max) {
    for (int i = 1; i <= max; ++i) {
      bool cancel = false;
      Progress.Raise(i, cancel);
      if (cancel) return i;
      std::this_thread::yield();
    }
    return max;
  }
  // Raises Progress for `blocks` blocks of `size` records, sending the
  // progress after each block; then an event of another kind between two
  // more raises, and one raise left for the call's end.
  void Blocks(int blocks, int size) {
    bool cancel = false;
    int n = 0;
    for (int b = 0; b < blocks; ++b) {
      for (int i = 0; i < size; ++i) Progress.Raise(++n, cancel);
      SendProgress();
    }
    Say("said");
    for (int i = 0; i < 4; ++i) {
      Progress.Raise(++n, cancel);
      if (i == 1) Say("late");
    }
  }
  // Raises Progress once, then reads the cancel of its call per round, as
  // the writer does per record; the round it saw the cancel at, or 0.
  long RunUntilCancelled(long bound) {
    bool cancel = false;
    std::int32_t first = 1;
    Progress.Raise(first, cancel);
    for (long i = 1; i <= bound; ++i)
      if (CallCancelled()) return i;
    return 0;
  }
  // A long step that keeps its thread's events running.
  void Busy(int rounds) {
    g_trace->Add("busy begins");
    for (int i = 0; i < rounds; ++i) {
      DoEvents();
      std::this_thread::yield();
    }
    g_trace->Add("busy ends");
  }
  [[noreturn]] void Fail() { Raise(HResult(0x80040123u), "Worker", "broken: on purpose"); }

  Variant Invoke(std::string_view member, const DispatchArgs& args) override {
    if (IEquals(member, "Twice")) return Variant(args.Get(0, "n").ToLong() * 2);
    vb::RaiseVb(vb::kObjectDoesntSupport);
  }
};

class ThreadLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace = &trace_;
    ClassFactory::Instance().Register("LauncherTest.Worker", [] { return std::make_shared<Worker>(); });
  }
  void TearDown() override { g_trace = nullptr; }
  Trace trace_;
};

TEST_F(ThreadLauncherTest, TheObjectLivesAndDiesOnItsOwnThreadWhichEndsItsDataInOrder) {
  ThreadLauncher launcher;
  auto obj = launcher.Launch("LauncherTest.Worker");
  EXPECT_EQ(obj->ClassName(), "LauncherTest.Worker");
  const auto me = std::this_thread::get_id();
  auto there = obj->Run<Worker>([](Worker& w) { return w.Here(); });
  EXPECT_NE(there, me);
  EXPECT_EQ(there, trace_.createdOn);
  EXPECT_EQ(there, obj->ThreadId());

  // Results and errors come back to the caller; calls run in the order made.
  auto a = obj->Start<Worker>([](Worker&) { g_trace->Add("first"); return 1; });
  auto b = obj->Start<Worker>([](Worker&) { g_trace->Add("second"); return 2; });
  EXPECT_EQ(b.Get(), 2);
  EXPECT_TRUE(a.Done());
  EXPECT_EQ(a.Get(), 1);
  try {
    obj->Run<Worker>([](Worker& w) { w.Fail(); });
    ADD_FAILURE() << "no error";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, HResult(0x80040123u));
    EXPECT_EQ(e.Description, "broken: on purpose");
  }
  EXPECT_EQ(obj->Invoke("twice", DispatchArgs({}, {{"N", Variant(21)}})).ToLong(), 42);

  ASSERT_TRUE(obj->Release());
  EXPECT_FALSE(obj->Alive());
  EXPECT_EQ(trace_.destroyedOn, there);
  EXPECT_EQ(trace_.steps,
            (std::vector<std::string>{"first", "second", "object destroyed", "session ended", "logs ended"}));
  EXPECT_EQ(ErrorOfCall([&] { obj->Run<Worker>([](Worker&) {}); }), vb::kObjectVariableNotSet);
}

TEST_F(ThreadLauncherTest, EventsRunOnTheCreatorsThreadOnlyWhenItRunsItsQueue) {
  ThreadLauncher launcher;
  auto obj = launcher.Launch("LauncherTest.Worker");
  std::vector<std::string> heard;
  std::thread::id heardOn;
  auto c = obj->Connect(&Worker::Said, std::function<void(std::string)>([&](std::string s) {
                          heard.push_back(std::move(s));
                          heardOn = std::this_thread::get_id();
                        }));
  auto call = obj->Start<Worker>([](Worker& w) {
    w.Say("one");
    w.Say("two");
  });
  // Until the creator runs its queue, nothing it connected has run.
  while (!call.Done()) std::this_thread::yield();
  EXPECT_TRUE(heard.empty());
  ASSERT_TRUE(call.WaitFor(std::chrono::seconds(30)));
  EXPECT_EQ(heard, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(heardOn, std::this_thread::get_id());

  // A dropped connection hears nothing more, even of raises already queued.
  auto late = obj->Start<Worker>([](Worker& w) { w.Say("three"); });
  while (!late.Done()) std::this_thread::yield();
  c.Disconnect();
  DoEvents();
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ThreadLauncherTest, ACancelAnswerReachesTheWorkerWithinTheCallItAnswered) {
  ThreadLauncher launcher;
  auto obj = launcher.Launch("LauncherTest.Worker");
  bool cancelNow = true;
  std::vector<std::int32_t> seen;
  auto c = obj->Connect(&Worker::Progress,
                        std::function<void(std::int32_t&, bool&)>([&](std::int32_t& n, bool& cancel) {
                          seen.push_back(n);
                          if (cancelNow) cancel = true;
                        }));
  // The worker does not wait: it goes on raising until the answer arrives,
  // then stops at its next raise.
  constexpr int bound = 2000000;
  auto stoppedAt = obj->Run<Worker>([](Worker& w) { return w.Count(bound); });
  EXPECT_GT(stoppedAt, 1);
  EXPECT_LT(stoppedAt, bound);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 1);

  // An answer given to the last call does not cancel the next one. Its
  // progress crosses as the first raise and, at the call's end, the last.
  cancelNow = false;
  seen.clear();
  EXPECT_EQ(obj->Run<Worker>([](Worker& w) { return w.Count(50); }), 50);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 50}));
  EXPECT_FALSE(obj->Run<Worker>([](Worker&) { return CallCancelled(); }));
  EXPECT_FALSE(CallCancelled());
}

// The cancel is there for the worker to read between raises: the answer to
// the one raise it made stops a loop that raises nothing more, and so does a
// cancel of the creator's own, given while the call runs.
TEST_F(ThreadLauncherTest, TheWorkerReadsTheCreatorsCancelWithoutARaise) {
  ThreadLauncher launcher;
  auto obj = launcher.Launch("LauncherTest.Worker");
  constexpr long bound = 4000000000L;
  bool answer = true;
  int heard = 0;
  auto c = obj->Connect(&Worker::Progress, std::function<void(std::int32_t&, bool&)>([&](std::int32_t&, bool& cancel) {
                          ++heard;
                          cancel = answer;
                        }));
  EXPECT_GT(obj->Run<Worker>([](Worker& w) { return w.RunUntilCancelled(bound); }), 0);
  EXPECT_EQ(heard, 1);

  answer = false;
  auto call = obj->Start<Worker>([](Worker& w) { return w.RunUntilCancelled(bound); });
  auto q = ThreadContext::Current().Queue();
  while (heard < 2) q->WaitAndRun(Clock::Now() + std::chrono::seconds(1));
  obj->CancelCall();
  ASSERT_TRUE(call.WaitFor(std::chrono::minutes(1)));
  EXPECT_GT(call.Get(), 0);
}

TEST_F(ThreadLauncherTest, ProgressCrossesABlockAtATimeInOrderWithTheOtherEvents) {
  ThreadLauncher launcher;
  auto obj = launcher.Launch("LauncherTest.Worker");
  std::vector<std::string> heard;
  auto p = obj->Connect(&Worker::Progress, std::function<void(std::int32_t&, bool&)>([&](std::int32_t& n, bool&) {
                          heard.push_back(std::to_string(n));
                        }));
  auto s = obj->Connect(&Worker::Said, std::function<void(std::string)>([&](std::string t) { heard.push_back(t); }));
  obj->Run<Worker>([](Worker& w) { w.Blocks(3, 10); });
  // The call's first raise at once, then the latest at each send; a raise
  // held goes before a later event of another kind, the last at the call's
  // end. The next call's first raise crosses at once again.
  EXPECT_EQ(heard, (std::vector<std::string>{"1", "10", "20", "30", "said", "32", "late", "34"}));
  heard.clear();
  auto next = obj->Start<Worker>([](Worker& w) { w.Count(3); });
  while (heard.empty()) ThreadContext::Current().Queue()->WaitAndRun(Clock::Now() + std::chrono::seconds(1));
  EXPECT_EQ(heard.front(), "1");
  next.Get();
  EXPECT_EQ(heard, (std::vector<std::string>{"1", "3"}));
}

TEST_F(ThreadLauncherTest, ACallNeverRunsInsideTheObjectsDoEvents) {
  ThreadLauncher launcher;
  auto obj = launcher.Launch("LauncherTest.Worker");
  auto busy = obj->Start<Worker>([](Worker& w) { w.Busy(2000); });
  auto next = obj->Start<Worker>([](Worker&) { g_trace->Add("next call"); });
  next.Get();
  busy.Get();
  EXPECT_EQ(trace_.steps, (std::vector<std::string>{"busy begins", "busy ends", "next call"}));
}

TEST_F(ThreadLauncherTest, UnknownClassesRaiseAtLaunchAndTheLauncherJoinsItsThreads) {
  std::thread::id workerThread;
  {
    ThreadLauncher launcher;
    EXPECT_EQ(ErrorOfCall([&] { launcher.Launch("LauncherTest.Nothing"); }), vb::kCantCreateObject);
    auto a = launcher.Launch("LauncherTest.Worker");
    auto b = launcher.Launch("LauncherTest.Worker");
    EXPECT_NE(a->ThreadId(), b->ThreadId());
    EXPECT_EQ(launcher.RunningCount(), 2u);
    ASSERT_TRUE(a->Release());
    EXPECT_EQ(launcher.RunningCount(), 1u);
    a.reset();
    workerThread = b->ThreadId();
    b->Start<Worker>([](Worker& w) { w.Busy(100); });
  }
  // The launcher's end waited for the queued call and the object's end.
  EXPECT_EQ(trace_.destroyedOn, workerThread);
  EXPECT_EQ(trace_.steps.back(), "logs ended");
}

}  // namespace
