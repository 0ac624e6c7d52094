// Items and terms whose type changes in QuickBooks, through the built
// program on the Access kind: after each round of changes a populate or a
// refresh leaves the database as the company file is, row for row and value
// for value (no row left in a record's old type's table or its detail
// tables, the index naming the new one, the custom-field and sales rows
// whole, the rows naming a record renamed in the same save following it).
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TypeChangeScenario.h"

namespace dunmere_rt::testing {
namespace {

class TypeChangeTest : public ScenarioTest<AccessProgramTest, TypeChangeScenario> {};

TEST_F(TypeChangeTest, APopulateOrARefreshAfterRecordsChangedTypeLeavesTheCompanyFilesRows) { scenario_.Check(*this); }

}  // namespace
}  // namespace dunmere_rt::testing
