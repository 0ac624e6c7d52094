// Answers holding a record of no type or one record twice, through the
// program on the live MariaDB, compared with the company file.
#include <gtest/gtest.h>

#include "PavimoDB60/PvDatabase.h"
#include "dunmere_rt/cmdline/tests/StrayRecordCases.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class StrayRecordServer : public ServerProgramTest {
 protected:
  StrayRecordServer() : ServerProgramTest("kelvaro_stray_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (!base_.empty()) platform::Clock::UseReal();
  }
};

TEST_F(StrayRecordServer, NoGhostRowAndOneRowARecord) {
  {
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect("test", "");
    ASSERT_EQ(pv->CreateDataBase2(name_, Stored(), PavimoDB60::MySQL), 0);
  }
  ops_.reset();
  StrayRun run;
  run.args = [&](bool refresh, const std::string& table) {
    return refresh ? std::vector<std::string>{"/CONNECT=" + Stored(), "/REFRESHDATABASE", "," + table}
                   : std::vector<std::string>{"/CONNECT=" + Stored(), "/GETALL", "OVERWRITE," + table};
  };
  run.differences = [&](const std::string& table) {
    auto c = platform::ado::Connection::Create();
    c->Open(Stored());
    roworacle::Options o;
    o.loaded = {table};
    return Lines(roworacle::Compare(roworacle::FromCompany(company_), *c, o));
  };
  CheckStrayRecords(company_, run);
}

}  // namespace
}  // namespace dunmere_rt::testing
