// Another program giving a column of an SQLite sync database another type
// between two runs (ColumnTypeCases.h; the server's cases are in server/).
#include <gtest/gtest.h>

#include <filesystem>

#include "dunmere_rt/cmdline/tests/ColumnTypeCases.h"

namespace dunmere_rt::testing {
namespace {

class ColumnTypeTest : public AccessProgramTest, public ::testing::WithParamInterface<ColumnTypeCase> {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    GenerateCompany(20);
    platform::Clock::UseReal();
    ProcResult r = RunProgram(Args("/CREATEDATABASE"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  // An SQLite table takes no change of a column's type: the words advise the
  // database made again, and that is what is done.
  void Mend(const std::string& words) {
    EXPECT_NE(words.find("/CREATEDATABASE database,OVERWRITE"), std::string::npos) << words;
    ProcResult r = RunProgram({"/CREATEDATABASE", db_ + ",OVERWRITE"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
};

TEST_P(ColumnTypeTest, IsToldAndNoValueIsStoredChanged) {
  CheckColumnType(*this, company_, GetParam(), [this](const std::string& words) { Mend(words); });
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnTypeTest,
                         ::testing::Values(kColumnTypeCases[0], kColumnTypeCases[1], kColumnTypeCases[2],
                                           kSqliteAffinityCase),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dunmere_rt::testing
