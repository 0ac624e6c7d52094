// Answers holding a record of no type or one record twice, through the
// program on the live MariaDB, compared with the company file.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/StrayRecordCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class StrayRecordServer : public ScenarioTest<ServerProgramTest> {
 protected:
  StrayRecordServer() : ScenarioTest("kelvaro_stray_") {}
};

TEST_F(StrayRecordServer, NoGhostRowAndOneRowARecord) { CheckStrayRecords(company_, *this); }

}  // namespace
}  // namespace dunmere_rt::testing
