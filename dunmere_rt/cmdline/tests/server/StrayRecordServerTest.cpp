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
    if (base_.empty()) return;
    platform::Clock::UseReal();
    stored_ = base_ + ";DATABASE=" + name_ + ";";
  }
  std::string stored_;
};

TEST_F(StrayRecordServer, NoGhostRowAndOneRowARecord) {
  {
    auto pv = PavimoDB60::PvDatabase::Create();
    pv->Connect("test", "");
    ASSERT_EQ(pv->CreateDataBase2(name_, stored_, PavimoDB60::MySQL), 0);
  }
  ops_.reset();
  StrayRun run;
  run.args = [&](bool refresh, const std::string& table) {
    return refresh ? std::vector<std::string>{"/CONNECT=" + stored_, "/REFRESHDATABASE", "," + table}
                   : std::vector<std::string>{"/CONNECT=" + stored_, "/GETALL", "OVERWRITE," + table};
  };
  run.differences = [&](const std::string& table) {
    auto c = platform::ado::Connection::Create();
    c->Open(stored_);
    roworacle::Options o;
    o.loaded = {table};
    return Lines(roworacle::Compare(roworacle::FromCompany(company_), *c, o));
  };
  CheckStrayRecords(company_, run);
}

}  // namespace
}  // namespace dunmere_rt::testing
