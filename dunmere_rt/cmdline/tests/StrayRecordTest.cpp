// Answers holding a record of no type or one record twice, through the
// program on an SQLite sync database, compared with the company file.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/StrayRecordCases.h"

namespace dunmere_rt::testing {
namespace {

class StrayRecordTest : public ScenarioTest<AccessProgramTest> {};

TEST_F(StrayRecordTest, NoGhostRowAndOneRowARecord) { CheckStrayRecords(company_, *this); }

}  // namespace
}  // namespace dunmere_rt::testing
