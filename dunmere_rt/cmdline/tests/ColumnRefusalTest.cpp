// Another program's statement that leaves a table of an SQLite sync
// database unable to take the program's rows (ColumnRefusalCases.h; the
// server's cases are in server/).
#include <gtest/gtest.h>

#include <filesystem>

#include "dunmere_rt/cmdline/tests/ColumnRefusalCases.h"

namespace dunmere_rt::testing {
namespace {

class ColumnRefusalTest : public AccessProgramTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    GenerateCompany(20);
    platform::Clock::UseReal();
    ProcResult r = RunProgram(Args("/CREATEDATABASE"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
};

class ColumnRefusalCaseTest : public ColumnRefusalTest, public ::testing::WithParamInterface<ColumnRefusalCase> {};

TEST_P(ColumnRefusalCaseTest, FailsTheTableSayingWhatMendsIt) { CheckColumnRefusal(*this, company_, db_, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ColumnRefusalCaseTest, ::testing::ValuesIn(ColumnRefusalCasesOf(false)),
                         [](const auto& info) { return std::string(info.param.name); });

// An SQLite table keeps its columns' types until it is made again, as the
// words say.
TEST_F(ColumnRefusalTest, AFollowUpFetchIntoATableOfAnotherTypeSaysTheDatabaseRefusedIt) {
  FollowUpFetchIntoARefusedTable(*this, company_, [this](const std::string& words) {
    EXPECT_NE(words.find("/CREATEDATABASE database,OVERWRITE"), std::string::npos) << words;
    ProcResult r = RunProgram({"/CREATEDATABASE", db_ + ",OVERWRITE"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  });
}

}  // namespace
}  // namespace dunmere_rt::testing
