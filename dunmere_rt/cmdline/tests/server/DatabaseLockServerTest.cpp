// Two runs on one server database: the second is refused while the first
// holds the server's named lock, against a live MariaDB server.
#include <gtest/gtest.h>

#include "PavimoDB60/DatabaseLock.h"
#include "PavimoDB60/PvDatabase.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {

class DatabaseLockServer : public ServerProgramTest {
 protected:
  DatabaseLockServer() : ServerProgramTest("kelvaro_lock_") {}
};

TEST_F(DatabaseLockServer, ASecondRunOnAHeldServerDatabaseIsRefused) {
  const std::string stored = Stored();
  {
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect("test", "");
    ASSERT_EQ(pv->CreateDataBase2(name_, stored, PavimoDB60::MySQL), 0);
  }
  ops_.reset();
  {
    auto running = PavimoDB60::DatabaseLock::Acquire(stored);
    ProcResult r = RunProgram(TableArgs(false, "Customer"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("The database " + name_ + " is being populated or refreshed by another run"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(base_.substr(base_.find("PWD="))), std::string::npos) << "the password showed";
  }
  // The lock goes with the first run's session.
  ProcResult r = RunProgram(TableArgs(false, "Customer"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Customer\tPopulated\n");
}

}  // namespace dunmere_rt::testing
