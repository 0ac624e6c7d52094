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

// A login the server refuses: the driver's words, then which user and
// server were tried and where the connection is set, never the password.
TEST_F(DatabaseLockServer, ARefusedLoginSaysWhatWasTriedAndWhereItIsSet) {
  std::string wrong = Stored();
  const auto pwd = wrong.find("PWD=");
  ASSERT_NE(pwd, std::string::npos);
  wrong = wrong.substr(0, pwd) + "PWD=NotThePassword42" + wrong.substr(wrong.find(';', pwd));
  std::string user = wrong.substr(wrong.find("UID=") + 4);
  user = user.substr(0, user.find(';'));
  ProcResult r = RunProgram({"/CONNECT=" + wrong, "/GETALL", "OVERWRITE,Customer"});
  EXPECT_EQ(r.status, 1) << r.err;
  for (const std::string& part :
       {std::string("Access denied for user"), "Tried user " + user + " on server 127.0.0.1, port ",
        ", database " + name_ + ".", std::string("The connection is the one /CONNECT= gives on the command line")})
    EXPECT_NE(r.err.find(part), std::string::npos) << part << "\n" << r.err;
  EXPECT_EQ(r.err.find("NotThePassword42"), std::string::npos) << "the password showed";
  EXPECT_EQ(r.out.find("Populated"), std::string::npos) << r.out;
}

}  // namespace dunmere_rt::testing
