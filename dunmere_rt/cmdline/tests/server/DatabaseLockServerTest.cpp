// Two runs on one server database: the second is refused while the first
// holds the server's named lock, against a live MariaDB server.
#include <gtest/gtest.h>
#include <unistd.h>

#include "Pavimo60/PavimoDB60/DatabaseLock.h"
#include "Pavimo60/PavimoDB60/PvDatabase.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {

class DatabaseLockServer : public OperationsTest {
 protected:
  void SetUp() override {
    const char* s = std::getenv("KELVARO_TEST_MYSQL");
    if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    OperationsTest::SetUp();
    base_ = s;
    name_ = "kelvaro_lock_" + platform::IntToText(getpid());
  }
  void TearDown() override {
    if (base_.empty()) return;
    OperationsTest::TearDown();
    auto admin = platform::ado::Connection::Create();
    admin->Open(base_);
    admin->Execute("DROP DATABASE IF EXISTS " + platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, name_));
  }
  std::string base_, name_;
};

TEST_F(DatabaseLockServer, ASecondRunOnAHeldServerDatabaseIsRefused) {
  const std::string stored = base_ + ";DATABASE=" + name_ + ";";
  {
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect("test", "");
    ASSERT_EQ(pv->CreateDataBase2(name_, stored, PavimoDB60::MySQL), 0);
  }
  ops_.reset();
  {
    auto running = PavimoDB60::DatabaseLock::Acquire(stored);
    ProcResult r = RunProgram({"/CONNECT=" + stored, "/GETALL", "OVERWRITE,Customer"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("The database " + name_ + " is being populated or refreshed by another run"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(base_.substr(base_.find("PWD="))), std::string::npos) << "the password showed";
  }
  // The lock goes with the first run's session.
  ProcResult r = RunProgram({"/CONNECT=" + stored, "/GETALL", "OVERWRITE,Customer"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Customer\tPopulated\n");
}

}  // namespace dunmere_rt::testing
