// Renames carried through by the built program on the live MariaDB: the
// company of the Access kind's rename test, populated, renamed and moved in
// the company file, and refreshed once; every name the server database keeps
// of a list record is the company file's.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RenameScenario.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

class RenameServer : public ServerProgramTest {
 protected:
  RenameServer() : ServerProgramTest("kelvaro_renames_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    scenario_.company = company_;
    scenario_.Build();
    platform::Clock::UseReal();
  }
  std::string Conn() const { return base_ + ";DATABASE=" + name_ + ";"; }
  std::shared_ptr<platform::ado::Connection> Server() {
    auto c = platform::ado::Connection::Create();
    c->Open(Conn());
    return c;
  }
  RenameScenario scenario_;
};

TEST_F(RenameServer, OneRefreshGivesEveryRowNamingARenamedOrMovedRecordItsNewName) {
  ProcResult r = RunProgram({"/CONNECT=" + Conn(), "/CREATEDATABASE", name_});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = RunProgram({"/CONNECT=" + Conn(), "/GETALL"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(scenario_.NameDifferences(*Server()), "") << "after the populate";

  scenario_.Change();
  EXPECT_NE(scenario_.NameDifferences(*Server()), "");
  WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), TablesListed(r.out));
  r = RunProgram({"/CONNECT=" + Conn(), "/REFRESHDATABASE"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(scenario_.NameDifferences(*Server()), "") << "after the refresh";
  EXPECT_EQ(Lines(CompanyDifferences(company_, *Server())), "") << "after the refresh";
}

}  // namespace
}  // namespace dunmere_rt::testing
