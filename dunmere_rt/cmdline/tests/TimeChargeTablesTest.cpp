// The time-tracking, charge and inventory-adjustment tables through the
// program: /GETBYDATE loads each through its collection, a row per record of
// the company file (and per adjustment line).
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::testing {
namespace {

// Puts a handful of records into the simulated company file, has the program load them into a
// fresh database, and compares row counts with a dump of that same company file. SetUp does the
// importing before the test body creates the database. The expected numbers come from the dump
// rather than from constants, so records added to SetUp need no change in the test.
class TimeChargeTablesTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    // A small generated company has none of these records of its own yet.
    Import("TimeTrackingQueryRs",
           "<TimeTrackingRet><TxnID>TT-1</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-01</TxnDate>"
           "<EntityRef><FullName>Ed Worker</FullName></EntityRef><Duration>PT8H0M0S</Duration></TimeTrackingRet>"
           "<TimeTrackingRet><TxnID>TT-2</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-02</TxnDate>"
           "<EntityRef><FullName>Ed Worker</FullName></EntityRef><Duration>PT1H30M0S</Duration></TimeTrackingRet>");
    Import("ChargeQueryRs",
           "<ChargeRet><TxnID>CH-1</TxnID><EditSequence>1</EditSequence><CustomerRef><FullName>Abel</FullName>"
           "</CustomerRef><TxnDate>2023-11-01</TxnDate><ItemRef><FullName>Delivery</FullName></ItemRef>"
           "<Quantity>1</Quantity><Rate>25.00</Rate><Amount>25.00</Amount></ChargeRet>");
    // The single line, L1, is what gives the line table a row to be counted.
    Import("InventoryAdjustmentQueryRs",
           "<InventoryAdjustmentRet><TxnID>IA-1</TxnID><EditSequence>1</EditSequence><AccountRef><FullName>"
           "Cost of Goods Sold</FullName></AccountRef><TxnDate>2023-11-01</TxnDate><InventoryAdjustmentLineRet>"
           "<TxnLineID>L1</TxnLineID><ItemRef><FullName>Part 101</FullName></ItemRef><QuantityDifference>4"
           "</QuantityDifference></InventoryAdjustmentLineRet></InventoryAdjustmentRet>");
  }
  // The name in rs both opens and closes the response element, so it is passed bare; records goes
  // in unescaped and must already be well-formed XML.
  void Import(const std::string& rs, const std::string& records) {
    QbSim::ImportResponse(company_, "<QBXML><QBXMLMsgsRs><" + rs +
                                        " statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" + records +
                                        "</" + rs + "></QBXMLMsgsRs></QBXML>");
  }
};

TEST_F(TimeChargeTablesTest, GetByDateLoadsEachTableThroughItsCollection) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  struct Table {
    const char* name;
    const char* type;
    const char* table;
  };
  const Table tables[] = {{"TimeTracking", "TimeTracking", "timetracking"},
                          {"Charge", "Charge", "charge"},
                          {"InventoryAdjustment", "InventoryAdjustment", "inventoryadjustment"}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.name);
    const std::string dump = QbSim::Dump(company_, t.type);
    // The leading "<" keeps closing tags out of the count: TT-1 and TT-2 count as 2, not 4.
    const long stored = Occurrences(dump, std::string("<") + t.type + "Ret>");
    // Without a record, an empty table would match a count of 0 and prove nothing.
    ASSERT_GT(stored, 0);
    // The second argument is one comma-separated string, and its date range takes in the November
    // 2023 records.
    ProcResult r = RunProgram({"/GETBYDATE", std::string("1999-01-01,2100-12-31,") + db_ + ",OVERWRITE," + t.name});
    ASSERT_EQ(r.status, 0) << r.err;
    // The program names the table in its own spelling.
    EXPECT_TRUE(platform::IEquals(r.out, std::string(t.name) + "\tPopulated\n")) << r.out;
    EXPECT_EQ(Count(t.table), stored);
    // Compared as std::string, since == on two char pointers would compare addresses.
    if (std::string(t.type) == "InventoryAdjustment") {
      EXPECT_EQ(Count("inventoryadjustmentlinedetail"), Occurrences(dump, "<InventoryAdjustmentLineRet>"));
    }
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
