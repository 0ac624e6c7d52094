// The log-on refresh of a server database, against a live MariaDB server: a
// database name names no file, so the run is judged by what the database
// holds afterwards.
#include <gtest/gtest.h>

#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/modRegistry.h"

namespace dunmere_rt::testing {

class LogonRefreshServer : public ServerProgramTest {
 protected:
  LogonRefreshServer() : ServerProgramTest("kelvaro_logon_") {}
};

TEST_F(LogonRefreshServer, RunsAgainstTheServerDatabase) {
  const std::string stored = base_ + ";DATABASE=" + name_;
  {
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect("test", "");
    ASSERT_EQ(pv->CreateDataBase2(name_, stored, PavimoDB60::MySQL), 0);
  }
  ops_.reset();
  auto set = [](std::string_view name, const std::string& v) {
    modRegistry::SetRegValue(platform::Variant(v), modRegistry::kRegSz, modRegistry::kSettingsKey, name);
  };
  set("DoRefresh", "1");
  set("RefreshRate", "1");
  set("Database", "MYSQL");
  set("Connection", stored);
  set("DatabaseName", name_);

  Program program;
  G().ui = ui_;
  ASSERT_TRUE(program.Schedule().IsRefreshScheduled());
  program.Schedule().Arm();
  EXPECT_FALSE(program.Schedule().ClockEnabled());  // log-on: once, no clock

  auto c = platform::ado::Connection::Create();
  c->Open(stored);
  auto rs = platform::ado::Recordset::Create();
  rs->Open("select count(*) from customer", c);
  EXPECT_GT(rs->Fields().Item(0L).Value().ToLong(), 0) << "the log-on refresh did not reach the server database";
  for (auto& m : ui_->boxes.shown) EXPECT_EQ(m.text.find("could not be located"), std::string::npos) << m.text;
}

// The command line on a server database named by /CONNECT= (or /CONNECT=-
// and standard input): the mode comes first, and /REFRESHDATABASE keeps the
// database's place empty.
TEST_F(LogonRefreshServer, CommandsOnAConnectionFromTheCommandLine) {
  const std::string stored = Stored();
  {
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect("test", "");
    ASSERT_EQ(pv->CreateDataBase2(name_, stored, PavimoDB60::MySQL), 0);
  }
  ops_.reset();
  auto count = [&](const std::string& table) {
    auto c = platform::ado::Connection::Create();
    c->Open(stored);
    auto rs = platform::ado::Recordset::Create();
    rs->Open("select count(*) from " + table, c);
    return rs->Fields().Item(0L).Value().ToLong();
  };
  ProcResult r = RunProgram(TableArgs(false, "Customer"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Customer\tPopulated\n");
  EXPECT_GT(count("customer"), 0);
  EXPECT_EQ(count("vendor"), 0);
  EXPECT_EQ(r.err.find(base_.substr(base_.find("PWD="))), std::string::npos) << "the password showed";

  // The same connection handed over on standard input: no password on the command line.
  r = RunProgram({"/CONNECT=-", "/REFRESHDATABASE", ",Vendor"}, RunOptions{{}, stored + "\n", -1});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Vendor\tRefreshed\n");
  EXPECT_GT(count("vendor"), 0);
}

}  // namespace dunmere_rt::testing
