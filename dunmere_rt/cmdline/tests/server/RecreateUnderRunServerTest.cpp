// A server database made again while a populate of it waits for QuickBooks
// (RecreateUnderRunCases.h), through the program on the live MariaDB: the
// drop and create wait for no run, so the populate went on into the empty
// database put in its place.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RecreateUnderRunCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class RecreateUnderRunServer : public ScenarioTest<ServerProgramTest> {
 protected:
  RecreateUnderRunServer() : ScenarioTest("kelvaro_recreate_") {}
};

TEST_F(RecreateUnderRunServer, ACreationOverADatabaseARunFillsIsRefused) {
  CheckCreationRefusedUnderARun(company_, *this, name_);
}

}  // namespace
}  // namespace dunmere_rt::testing
