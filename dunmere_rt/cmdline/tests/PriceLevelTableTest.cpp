// The price-level table through the program, as a script runs it: loaded
// whole by the loader's own price-level collection, then refreshed by date
// span after another user added a level.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

class PriceLevelTableTest : public ProgramRunTest {};

TEST_F(PriceLevelTableTest, LoadedWholeThenByDateSpan) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,PriceLevel"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count("pricelevel"), 2);
  EXPECT_EQ(Count("pricelevel", "Name = 'Preferred' and PriceLevelType = 'PerItem'"), 1);
  EXPECT_EQ(Count("pricelevelperitemdetail"), 2);

  SendToCompany(company_,
                "<PriceLevelAddRq><PriceLevelAdd><Name>Wholesale</Name><IsActive>1</IsActive>"
                "<PriceLevelFixedPercentage>-15</PriceLevelFixedPercentage></PriceLevelAdd></PriceLevelAddRq>");
  r = RunProgram({"/REFRESHDATABASE", db_ + ",PriceLevel"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count("pricelevel"), 3);
  EXPECT_EQ(Count("pricelevel", "Name = 'Wholesale'"), 1);
  EXPECT_EQ(Count("pricelevelperitemdetail"), 2);
}

}  // namespace
}  // namespace dunmere_rt::testing
