// A lock another program holds on an Access-kind file, met by a statement:
// the wait is told, goes on when the lock goes, and ends on a give-up or a
// cancel long before its bound. The other program is a raw SQLite connection
// of this process, which the layer does not know as its own.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>

#include "platform/ado/Ado.h"
#include "platform/ado/Dao.h"
#include "platform/ado/LockWait.h"
#include "platform/ado/tests/HeardWaits.h"
#include "platform/ado/tests/HeldByAnotherProgram.h"
#include "platform/testing/TestEnv.h"

namespace platform::ado {
namespace {

using namespace std::chrono_literals;

// Far past any wait here: a statement that ends comes from the lock going
// or from giving up, never from the bound (60 s at the least).
constexpr auto kLongPast = 20s;

std::string Jet(const std::string& path) { return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path; }

// A file with one table, in WAL as the layer leaves it, or in rollback-journal mode.
std::string MakeFile(const char* name, bool wal) {
  std::string path = (platform::testing::TestDir() / name).string();
  dao::CreateDatabase(path)->Close();
  auto c = Connection::Create();
  c->Open(Jet(path));
  c->Execute("CREATE TABLE t (a INTEGER NULL)");
  if (!wal) c->Execute("PRAGMA journal_mode=DELETE");
  c->Close();
  return path;
}

using Heard = testing::HeardWaits;

using testing::RunApart;

TEST(LockWait, AnotherProgramsLockIsToldAndEndsByItsGoingOrByGivingUp) {
  struct Case {
    const char* name;
    bool wal;
    const char* hold;      // the other program's transaction
    bool opens;            // the statement is the connection's open (a journal file read under an exclusive lock)
    bool giveUp;           // the receiver gives the wait up; else the other program lets go
  } cases[] = {
      {"a write waits for a writer, which ends", true, "BEGIN IMMEDIATE", false, false},
      {"a write waits for a writer, and is given up", true, "BEGIN IMMEDIATE", false, true},
      {"an open of a journal file held whole, which ends", false, "BEGIN EXCLUSIVE", true, false},
      {"an open of a journal file held whole, given up", false, "BEGIN EXCLUSIVE", true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MakeFile(("held" + std::to_string(++n) + ".mdb").c_str(), c.wal);
    Heard heard;
    ScopedLockWaitReceiver receiver([&](const LockWait& w) { return heard.Receive(w); });
    testing::HeldByAnotherProgram other(path, c.hold);
    auto done = RunApart([&] {
      auto conn = Connection::Create();
      conn->Open(Jet(path));
      if (c.opens) return;
      conn->BeginTrans();
      conn->Execute("INSERT INTO t (a) VALUES (1)");
      conn->CommitTrans();
    });
    ASSERT_TRUE(heard.WaitForFirst(kLongPast));
    {
      std::lock_guard<std::mutex> lock(heard.mu);
      const LockWait& first = heard.calls.front();
      EXPECT_TRUE(first.first);
      EXPECT_EQ(first.phase, LockWait::Phase::Waiting);
      EXPECT_NE(first.file.find(path), std::string::npos) << first.file;
      EXPECT_EQ(first.boundSeconds, 60);
    }
    if (c.giveUp)
      heard.GiveUp();
    else
      other.Release();
    ASSERT_EQ(done.wait_for(kLongPast), std::future_status::ready);
    const auto outcome = done.get();
    if (c.giveUp) {
      ASSERT_TRUE(outcome);
      EXPECT_EQ(outcome->Number, err::kTimeout);
      EXPECT_NE(outcome->Description.find("held by another program"), std::string::npos) << outcome->Description;
    } else {
      EXPECT_FALSE(outcome) << outcome->Description;
    }
    EXPECT_EQ(heard.Count(LockWait::Phase::Waiting, true), 1);  // told once
    EXPECT_EQ(heard.Count(LockWait::Phase::Ended), 1);
    EXPECT_EQ(heard.calls.back().goesOn, !c.giveUp);
  }
}

// A loader's or writer's call on a launcher thread is cancelled by its
// creator: its wait ends with it, without any receiver.
TEST(LockWait, ACancelledCallStopsWaiting) {
  const std::string path = MakeFile("cancelled.mdb", true);
  testing::HeldByAnotherProgram other(path, "BEGIN IMMEDIATE");
  std::atomic<bool> waiting{false};
  ScopedLockWaitReceiver receiver([&](const LockWait&) {
    waiting = true;
    return false;  // the receiver never gives up: the cancel alone ends the wait
  });
  const auto outcome = testing::CancelledOnceWaiting(
      [path] {
        auto conn = Connection::Create();
        conn->Open(Jet(path));
        conn->BeginTrans();
        conn->Execute("INSERT INTO t (a) VALUES (1)");
        conn->CommitTrans();
      },
      waiting);
  ASSERT_TRUE(outcome) << "the write went on under the other program's lock";
  EXPECT_EQ(outcome->Number, err::kTimeout);
}

// The program's own connections wait for each other as they always did:
// nothing is told, and the wait goes on when the first commits.
TEST(LockWait, TheProgramsOwnLockIsWaitedOutUntold) {
  const std::string path = MakeFile("own.mdb", true);
  std::atomic<int> told{0};
  ScopedLockWaitReceiver receiver([&](const LockWait&) {
    ++told;
    return true;  // were it asked, the wait would end in failure
  });
  auto first = Connection::Create();
  first->Open(Jet(path));
  first->BeginTrans();
  first->Execute("INSERT INTO t (a) VALUES (1)");
  auto done = RunApart([&] {
    auto second = Connection::Create();
    second->Open(Jet(path));
    second->Execute("INSERT INTO t (a) VALUES (2)");
  });
  // Past the wait a notice would come after.
  EXPECT_EQ(done.wait_for(600ms), std::future_status::timeout);
  first->CommitTrans();
  ASSERT_EQ(done.wait_for(kLongPast), std::future_status::ready);
  EXPECT_FALSE(done.get());
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace platform::ado
