// Another program reshaping a table of an SQLite sync database, or taking
// one away (TableShapeCases.h; the server's cases are in server/).
#include <gtest/gtest.h>

#include <filesystem>

#include "dunmere_rt/cmdline/tests/TableShapeCases.h"

namespace dunmere_rt::testing {
namespace {

class TableShapeTest : public AccessProgramTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    GenerateCompany(60);
    platform::Clock::UseReal();
    ProcResult r = RunProgram(Args("/CREATEDATABASE"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
};

TEST_F(TableShapeTest, AColumnAddedOrDroppedBetweenRunsIsToldAndKeepsItsDefault) {
  ColumnAddedAndColumnDroppedBetweenRuns(*this, company_);
}

TEST_F(TableShapeTest, ColumnsOfTheProgramsGivenDefaultsAreWrittenAsEver) { OwnColumnsGivenDefaults(*this, company_); }

class TableTakenAwayTest : public TableShapeTest, public ::testing::WithParamInterface<MissingTableCase> {};

TEST_P(TableTakenAwayTest, FailsItsTableWithTheCommandsThatMendIt) { TableTakenAway(*this, company_, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, TableTakenAwayTest, ::testing::ValuesIn(kMissingTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dunmere_rt::testing
