// A server with no room left for a table's rows, through the built program
// on the live MariaDB: a trigger on the table refuses each row with the
// error the server gives an InnoDB table's on a full disk ("The table ... is
// full", 1114), and the run says the server's disk is full and to free
// space, not the write's element.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class DiskFullServer : public ScenarioTest<ServerProgramTest> {
 protected:
  DiskFullServer() : ScenarioTest("kelvaro_diskfull_") {}
};

TEST_F(DiskFullServer, APopulateTellsATableTheServerHasNoRoomForAndWhatToDo) {
  SendToCompany(company_, "<CustomerTypeAddRq><CustomerTypeAdd><Name>Walk-in</Name></CustomerTypeAdd></CustomerTypeAddRq>"
                          "<CustomerTypeAddRq><CustomerTypeAdd><Name>Trade</Name></CustomerTypeAdd></CustomerTypeAddRq>");
  Open()->Execute("CREATE TRIGGER customertype_full BEFORE INSERT ON customertype FOR EACH ROW SIGNAL SQLSTATE "
                  "'HY000' SET MYSQL_ERRNO = 1114, MESSAGE_TEXT = 'The table ''customertype'' is full'");
  ProcResult r = RunProgram(TableArgs(false, "CustomerType"));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("\tERROR\tThe disk holding the database server's data is full ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The table 'customertype' is full): free space on it and run again"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find(" in table "), std::string::npos) << "no element is blamed: " << r.out;
}

}  // namespace
}  // namespace dunmere_rt::testing
