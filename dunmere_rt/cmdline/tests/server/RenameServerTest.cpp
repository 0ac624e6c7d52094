// Renames carried through by the built program on the live MariaDB: the
// company of the Access kind's rename test, populated, renamed and moved in
// the company file, and refreshed once; every name the server database keeps
// of a list record is the company file's.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RenameScenario.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class RenameServer : public ScenarioTest<ServerProgramTest, RenameScenario> {
 protected:
  RenameServer() : ScenarioTest("kelvaro_renames_") {}
};

TEST_F(RenameServer, OneRefreshGivesEveryRowNamingARenamedOrMovedRecordItsNewName) { scenario_.Check(*this); }

}  // namespace
}  // namespace dunmere_rt::testing
