// Answers holding a record of no type or one record twice, through the
// program on an SQLite sync database, compared with the company file.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/StrayRecordCases.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"

namespace dunmere_rt::testing {
namespace {

class StrayRecordTest : public ProgramRunTest {};

TEST_F(StrayRecordTest, NoGhostRowAndOneRowARecord) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  StrayRun run;
  run.args = [&](bool refresh, const std::string& table) {
    return refresh ? std::vector<std::string>{"/REFRESHDATABASE", db_ + "," + table}
                   : std::vector<std::string>{"/GETALL", db_ + ",OVERWRITE," + table};
  };
  run.differences = [&](const std::string& table) {
    roworacle::Options o;
    o.loaded = {table};
    return Lines(roworacle::Compare(roworacle::FromCompany(company_), *Db(), o));
  };
  CheckStrayRecords(company_, run);
}

}  // namespace
}  // namespace dunmere_rt::testing
