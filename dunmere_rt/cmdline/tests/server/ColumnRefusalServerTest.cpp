// Another program's statement that leaves a sync table on the server unable
// to take the program's rows (ColumnRefusalCases.h): the words' own
// statements, run as they give them, mend the table for the next run.
#include <gtest/gtest.h>

#include <filesystem>

#include "dunmere_rt/cmdline/tests/ColumnRefusalCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class ColumnRefusalServer : public ServerProgramTest {
 protected:
  ColumnRefusalServer() : ServerProgramTest("kelvaro_refusal_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    platform::Clock::UseReal();
    GenerateCompany(20);
    ASSERT_EQ(RunProgram(Args("/CREATEDATABASE")).status, 0);
    ops_.reset();
  }
};

class ColumnRefusalCaseServer : public ColumnRefusalServer, public ::testing::WithParamInterface<ColumnRefusalCase> {};

TEST_P(ColumnRefusalCaseServer, FailsTheTableSayingWhatMendsIt) {
  if (base_.empty()) return;
  CheckColumnRefusal(*this, company_, "the database " + name_ + " on server", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnRefusalCaseServer, ::testing::ValuesIn(ColumnRefusalCasesOf(true)),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColumnRefusalServer, AFollowUpFetchIntoATableOfAnotherTypeSaysTheDatabaseRefusedIt) {
  if (base_.empty()) return;
  FollowUpFetchIntoARefusedTable(*this, company_, [this](const std::string& words) {
    const std::string statement = AdvisedStatement(words);
    ASSERT_FALSE(statement.empty()) << words;
    Open()->Execute(statement);
  });
}

}  // namespace
}  // namespace dunmere_rt::testing
