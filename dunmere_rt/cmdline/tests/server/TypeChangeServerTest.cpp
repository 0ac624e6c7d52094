// Items and terms whose type changes in QuickBooks, through the built program on the
// live MariaDB: the rounds of the Access kind's test, each followed by a
// populate or a refresh that leaves the server database as the company file
// is, row for row and value for value.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/TypeChangeScenario.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

class TypeChangeServer : public ServerProgramTest {
 protected:
  TypeChangeServer() : ServerProgramTest("kelvaro_converts_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    scenario_.company = company_;
    scenario_.Build();
    platform::Clock::UseReal();
  }
  std::string Differences() {
    auto c = platform::ado::Connection::Create();
    c->Open(Stored());
    return scenario_.Differences(*c);
  }
  TypeChangeScenario scenario_;
};

TEST_F(TypeChangeServer, APopulateOrARefreshAfterRecordsChangedTypeLeavesTheCompanyFilesRows) {
  ProcResult r = RunProgram({"/CONNECT=" + Stored(), "/CREATEDATABASE", name_});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = RunProgram({"/CONNECT=" + Stored(), "/GETALL"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(Differences(), "") << "after the first populate";
  WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), TablesListed(r.out));

  const char* const runs[] = {"/GETALL", "/REFRESHDATABASE", "/REFRESHDATABASE", "/GETALL"};
  for (std::size_t round = 0; round < std::size(runs); ++round) {
    scenario_.Convert(round);
    ASSERT_NE(Differences(), "") << "round " << round << " changed nothing the database shows";
    r = RunProgram({"/CONNECT=" + Stored(), runs[round]});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Differences(), "") << "round " << round << ", after " << runs[round];
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
