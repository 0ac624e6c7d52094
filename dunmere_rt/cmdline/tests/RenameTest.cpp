// Renames carried through by the built program on the Access kind: after a
// populate, customers, a job, an account, an item, a vendor and a class are
// renamed or moved in the company file, and one refresh leaves every name
// the database keeps of them as the company file has it (the row oracle's
// comparison of names), with every row still there.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RenameScenario.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"

namespace dunmere_rt::testing {
namespace {

class RenameTest : public ScenarioTest<AccessProgramTest, RenameScenario> {};

TEST_F(RenameTest, OneRefreshGivesEveryRowNamingARenamedOrMovedRecordItsNewName) { scenario_.Check(*this); }

}  // namespace
}  // namespace dunmere_rt::testing
