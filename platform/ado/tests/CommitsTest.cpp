// What the process's commits made true, counted with the commits, and the
// stop an interrupted run takes before it reads them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/ado/Ado.h"
#include "platform/ado/Commits.h"
#include "platform/ado/Dao.h"
#include "platform/testing/TestEnv.h"

namespace platform::ado {
namespace {

std::shared_ptr<Connection> NewFile() {
  const std::string path = (platform::testing::TestDir() / "commits.mdb").string();
  dao::CreateDatabase(path)->Close();
  auto c = Connection::Create();
  c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  c->Execute("CREATE TABLE t (v INTEGER)");
  return c;
}

bool Committed(std::uint64_t mark, const std::string& fact) {
  auto facts = CommittedSince(mark);
  return std::find(facts.begin(), facts.end(), fact) != facts.end();
}

TEST(Commits, AFactCountsOnceItsOutermostCommitHasEndedAndNeverAfterARollback) {
  auto c = NewFile();
  const std::uint64_t mark = CommitMark();
  c->BeginTrans();
  c->BeginTrans();
  c->Execute("INSERT INTO t VALUES (1)");
  c->NoteOnCommit("kept");
  c->CommitTrans();
  EXPECT_FALSE(Committed(mark, "kept")) << "the outer transaction is still open";
  c->CommitTrans();
  EXPECT_TRUE(Committed(mark, "kept"));

  c->BeginTrans();
  c->NoteOnCommit("rolled back");
  c->RollbackTrans();
  c->BeginTrans();
  c->NoteOnCommit("closed");
  c->Close();
  c->Open();
  c->BeginTrans();
  c->CommitTrans();  // a later commit carries nothing of those
  EXPECT_FALSE(Committed(mark, "rolled back"));
  EXPECT_FALSE(Committed(mark, "closed"));

  c->NoteOnCommit("at once");  // outside a transaction
  EXPECT_TRUE(Committed(mark, "at once"));
  const std::uint64_t later = CommitMark();
  EXPECT_FALSE(Committed(later, "kept")) << "told only since the mark";
}

// Stopped, the commits stay stopped: the process ends with them (a death
// test, so the test's own process goes on committing). Its exit code tells
// what went wrong: 2 settled though a commit was in progress, 3 not settled
// once it ended, 4 a commit went through after the stop.
[[noreturn]] void StopWhileACommitIsInProgress() {
  auto c = NewFile();
  c->Close();
  std::atomic<bool> inside{false};
  std::atomic<bool> later{false};
  std::thread inProgress([&] {
    detail::CommitSection section;
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  while (!inside) std::this_thread::yield();
  if (StopCommits(std::chrono::milliseconds(1))) _exit(2);
  if (!StopCommits(std::chrono::seconds(10))) _exit(3);
  inProgress.join();
  std::thread after([&] {
    auto other = Connection::Create();
    other->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                (platform::testing::TestDir() / "commits.mdb").string());
    other->BeginTrans();
    other->Execute("INSERT INTO t VALUES (2)");
    other->CommitTrans();
    later = true;
  });
  after.detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  _exit(later ? 4 : 0);
}

TEST(CommitsDeathTest, StoppedCommitsWaitForTheOneInProgressAndLetNoneAfter) {
  EXPECT_EXIT(StopWhileACommitIsInProgress(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform::ado
