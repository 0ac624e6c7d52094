// Another program giving a column of a sync table on the server another
// type between two runs (ColumnTypeCases.h): the words' own ALTER TABLE,
// run as they give it, mends the table for the next load.
#include <gtest/gtest.h>

#include <filesystem>

#include "dunmere_rt/cmdline/tests/ColumnTypeCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class ColumnTypeServer : public ServerProgramTest, public ::testing::WithParamInterface<ColumnTypeCase> {
 protected:
  ColumnTypeServer() : ServerProgramTest("kelvaro_types_") {}
  void SetUp() override {
    ServerProgramTest::SetUp();
    if (base_.empty()) return;
    platform::Clock::UseReal();
    GenerateCompany(20);
    ASSERT_EQ(RunProgram(Args("/CREATEDATABASE")).status, 0);
    ops_.reset();
  }
  void Mend(const std::string& words) {
    const std::string statement = AdvisedStatement(words);
    ASSERT_FALSE(statement.empty()) << words;
    Open()->Execute(statement);
  }
};

TEST_P(ColumnTypeServer, IsToldAndNoValueIsStoredChanged) {
  CheckColumnType(*this, company_, GetParam(), [this](const std::string& words) { Mend(words); });
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnTypeServer, ::testing::ValuesIn(kColumnTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dunmere_rt::testing
