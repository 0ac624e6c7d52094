// The server lock watch driven through its seam: a server whose looks at the
// watched session the test records beforehand, whose kill it notes, and
// whose clock it moves, so that each look comes at the watch's next tick
// and nothing waits the watch's second for real.
#include <gtest/gtest.h>
#include <sql.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/ado/LockWait.h"
#include "platform/ado/ServerLockWatch.h"
#include "platform/ado/tests/HeardWaits.h"

namespace platform::ado {
namespace {

using namespace std::chrono_literals;
using Session = WatchedServer::Session;

constexpr long long kSession = 17, kQuery = 4711;
const Session kWaiting{"Waiting for table metadata lock", kQuery};
const Session kFree{"Sending data", kQuery};

// Each look answers the next recorded one (the last again once they run
// out) and moves the clock to the next look; a kill of the statement in
// flight, or the last look with `endAfterLast`, ends it.
class RecordedServer : public WatchedServer {
 public:
  std::vector<Session> looks;
  bool endAfterLast = false;
  SQLRETURN endsWith = SQL_SUCCESS;  // the statement's result when the looks end it

  std::optional<Session> Look(long long session) override {
    std::lock_guard lock(m_);
    looked_.push_back(session);
    if (looks.empty()) return std::nullopt;
    const Session s = looks[std::min(looked_.size(), looks.size()) - 1];
    now_ += 500ms;
    if (endAfterLast && looked_.size() >= looks.size()) End(endsWith);
    return s;
  }
  std::optional<std::vector<long long>> RowLockHolders(long long) override { return std::vector<long long>{}; }
  void KillQuery(long long queryId) override {
    std::lock_guard lock(m_);
    killed_.push_back(queryId);
    End(SQL_ERROR);  // as the server's "Query execution was interrupted"
  }
  std::chrono::steady_clock::time_point Now() override {
    std::lock_guard lock(m_);
    return now_;
  }

  // The watched statement: in flight for `inFlight` on the watch's clock at
  // once, then until the looks or a kill end it (SQL_SUCCESS after 10 s
  // for real, which no case here waits for).
  SQLRETURN Statement(std::chrono::milliseconds inFlight) {
    std::unique_lock lock(m_);
    now_ += inFlight;
    ended_ = false;
    cv_.wait_for(lock, 10s, [&] { return ended_; });
    return ended_ ? result_ : SQL_SUCCESS;
  }
  // Ends the statement from outside (another event the test waits for).
  void EndStatement(SQLRETURN rc) {
    std::lock_guard lock(m_);
    End(rc);
  }
  std::size_t Looked() {
    std::lock_guard lock(m_);
    return looked_.size();
  }
  std::vector<long long> Killed() {
    std::lock_guard lock(m_);
    return killed_;
  }

 private:
  void End(SQLRETURN rc) {
    ended_ = true;
    result_ = rc;
    cv_.notify_all();
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::chrono::steady_clock::time_point now_{};
  std::vector<long long> looked_, killed_;
  bool ended_ = false;
  SQLRETURN result_ = SQL_SUCCESS;
};

WatchedSession MariaDbSession() { return {kSession, "books", "10.11.19-MariaDB-0+deb12u1"}; }

// A statement that waits for another program's lock is told from the look
// that finds it waiting, and its end is told once: as let go only when two
// looks in a row find it free, since a server that ends a wait at its bound
// shows the session free a moment before the failure reaches the driver.
TEST(ServerLockWatch, AWaitIsToldAsLetGoOnlyOnceASecondLookFindsItFree) {
  struct Case {
    const char* name;
    std::vector<Session> looks;
    SQLRETURN endsWith;
    bool goesOn;
    std::size_t toldEndedAt;  // the looks taken when the end was told
  } cases[] = {
      {"the server ends the wait at its bound: one free look just before the failure", {kWaiting, kWaiting, kFree},
       SQL_ERROR, false, 3},
      {"the lock goes: told at the second free look, while the statement runs on", {kWaiting, kFree, kFree},
       SQL_SUCCESS, true, 3},
      {"the lock goes and the statement ends at once", {kWaiting, kFree}, SQL_SUCCESS, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto server = std::make_shared<RecordedServer>();
    server->looks = c.looks;
    server->endAfterLast = true;
    server->endsWith = c.endsWith;
    testing::HeardWaits heard;
    std::size_t endedAt = 0;
    ScopedLockWaitReceiver receiver([&](const LockWait& w) {
      if (w.phase == LockWait::Phase::Ended) endedAt = server->Looked();
      return heard.Receive(w);
    });
    ServerLockWatch watch(server, MariaDbSession(), 60);
    const SQLRETURN rc = watch.Execute([&] { return server->Statement(1s); });
    EXPECT_EQ(rc, c.endsWith);
    ASSERT_FALSE(heard.calls.empty());
    EXPECT_EQ(heard.calls.front().phase, LockWait::Phase::Waiting);
    EXPECT_TRUE(heard.calls.front().first);
    EXPECT_EQ(heard.calls.front().file, "books");
    EXPECT_EQ(heard.Count(LockWait::Phase::Ended), 1);
    EXPECT_EQ(heard.calls.back().phase, LockWait::Phase::Ended);
    EXPECT_EQ(heard.calls.back().goesOn, c.goesOn);
    EXPECT_EQ(endedAt, c.toldEndedAt);
    EXPECT_EQ(server->Killed(), std::vector<long long>{});
  }
}

// A wait given up (the receiver's answer) is ended by the server's id of the
// statement the look found, never by the session's, whose next statement
// (a commit) a kill by session would take instead; the statement then fails
// in the program's words.
TEST(ServerLockWatch, AWaitGivenUpIsKilledByTheStatementsOwnId) {
  auto server = std::make_shared<RecordedServer>();
  server->looks = {kWaiting};
  testing::HeardWaits heard;
  heard.giveUp = true;
  ScopedLockWaitReceiver receiver([&](const LockWait& w) { return heard.Receive(w); });
  ServerLockWatch watch(server, MariaDbSession(), 60);
  EXPECT_EQ(watch.Execute([&] { return server->Statement(1s); }), SQL_ERROR);
  EXPECT_EQ(server->Killed(), std::vector<long long>{kQuery});
  odbc::OdbcFailure f;
  f.text = "[ma-3.1.20][10.11.19-MariaDB-0+deb12u1]Query execution was interrupted";
  watch.Explain(f);
  EXPECT_EQ(f.number, err::kTimeout);
  EXPECT_EQ(f.text, "The database 'books' is held by another program (the wait for it was given up); run again when "
                    "it has finished");
  EXPECT_EQ(heard.Count(LockWait::Phase::Ended), 1);
  EXPECT_FALSE(heard.calls.back().goesOn);
}

// Once the run's time for another program is spent (the receiver answers
// Ask so), a statement is looked at on its first tick, long before it has
// been in flight a second, and a wait it meets is given up at once; before,
// a statement shorter than a second is never looked at.
TEST(ServerLockWatch, AStatementOfARunWhoseWaitIsSpentIsLookedAtAndGivenUpAtOnce) {
  for (const bool spent : {true, false}) {
    SCOPED_TRACE(spent ? "spent" : "not spent");
    auto server = std::make_shared<RecordedServer>();
    server->looks = {kWaiting};
    testing::HeardWaits heard;
    heard.spent = spent;
    heard.giveUp = spent;  // the run's receiver gives up every wait once its time is spent
    ScopedLockWaitReceiver receiver([&](const LockWait& w) { return heard.Receive(w); });
    ServerLockWatch watch(server, MariaDbSession(), 60);
    std::thread ender;
    if (!spent) {
      // Ended once the watch has asked, and had its chance to look.
      ender = std::thread([&] {
        {
          std::unique_lock lock(heard.mu);
          heard.cv.wait(lock, [&] { return heard.asked > 0; });
        }
        server->EndStatement(SQL_SUCCESS);
      });
    }
    const SQLRETURN rc = watch.Execute([&] { return server->Statement(0ms); });
    if (ender.joinable()) ender.join();
    EXPECT_EQ(heard.asked, 1);
    if (spent) {
      EXPECT_EQ(rc, SQL_ERROR);
      EXPECT_EQ(server->Killed(), std::vector<long long>{kQuery});
      EXPECT_EQ(heard.Count(LockWait::Phase::Waiting), 1);
    } else {
      EXPECT_EQ(rc, SQL_SUCCESS);
      EXPECT_EQ(server->Looked(), 0u);
      EXPECT_TRUE(heard.calls.empty());
    }
  }
}

// A server without what the watch reads (MySQL has no process-list QUERY_ID,
// KILL QUERY ID or INNODB_LOCK_WAITS) is told once for the connection, with
// its bound, and is not watched (each look would fail, swallowed, and the
// wait go untold as if nothing waited).
TEST(ServerLockWatch, AServerThatCannotShowItsWaitsIsToldOnceAndNotWatched) {
  struct Version {
    const char* text;
    bool shows;
  } versions[] = {
      {"10.11.19-MariaDB-0+deb12u1", true}, {"11.4.2-MariaDB", true}, {"10.0.5-MariaDB", true},
      {"10.0.4-MariaDB-log", false},        {"5.5.68-MariaDB", false}, {"8.0.36", false},
      {"8.0.36-0ubuntu0.22.04.1", false},   {"5.7.44-log", false},     {"", false},
  };
  for (const auto& v : versions) EXPECT_EQ(ServerShowsLockWaits(v.text), v.shows) << v.text;

  auto server = std::make_shared<RecordedServer>();
  server->looks = {kWaiting};
  testing::HeardWaits heard;
  ScopedLockWaitReceiver receiver([&](const LockWait& w) { return heard.Receive(w); });
  ServerLockWatch watch(server, {kSession, "books", "8.0.36"}, 90);
  ASSERT_EQ(heard.calls.size(), 1u);
  EXPECT_EQ(heard.calls[0].phase, LockWait::Phase::Unwatched);
  EXPECT_EQ(heard.calls[0].file, "books");
  EXPECT_EQ(heard.calls[0].boundSeconds, 90);
}

}  // namespace
}  // namespace platform::ado
