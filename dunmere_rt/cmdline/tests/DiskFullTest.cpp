// A disk that fills under the database, through the built program on the
// Access kind: every write fails as SQLite fails on a full disk (the
// killatwrite preload makes the file's writes find no room), and the run
// says the disk is full and to free space, not the write's element, and
// leaves the table as it was.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"

namespace dunmere_rt::testing {
namespace {

class DiskFullTest : public ScenarioTest<AccessProgramTest> {
 protected:
  std::vector<std::string> DiskFull() const {
    return {std::string("LD_PRELOAD=") + KILLATWRITE_LIBRARY, "KILLATWRITE_FILE=" + db_, "KILLATWRITE_AT=1",
            "KILLATWRITE_FULL=1"};
  }
};

TEST_F(DiskFullTest, APopulateAndARefreshTellAFullDiskAndWhatToDo) {
  const std::string told = "The disk holding the database file '" + db_ +
                           "' is full (database or disk is full): free space on it and run again";
  ProcResult r = RunProgram(TableArgs(false, "Customer"), DiskFull());
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Customer\tERROR\t" + told), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" in table "), std::string::npos) << "no element is blamed: " << r.out;
  EXPECT_EQ(TableRows(*Open(), "customer"), Rows{});

  ASSERT_EQ(RunProgram(TableArgs(false, "Customer")).status, 0);
  const Rows loaded = TableRows(*Open(), "customer");
  SendToCompany(company_, "<CustomerAddRq><CustomerAdd><Name>Added While Full</Name></CustomerAdd></CustomerAddRq>");
  r = RunProgram(TableArgs(true, "Customer"), DiskFull());
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Customer\tERROR\t" + told), std::string::npos) << r.out;
  EXPECT_EQ(TableRows(*Open(), "customer"), loaded) << "the table keeps what it held";
  // Room again: the run goes on from where the table was.
  r = RunProgram(TableArgs(true, "Customer"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(StrictDifferences(company_, *Open(), {"customer"}), "");
}

}  // namespace
}  // namespace dunmere_rt::testing
