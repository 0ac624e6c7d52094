// The sales-order tables through the program: /GETBYDATE loads them through
// the sales-order collection (by name, with the database path, links asked
// for) and gives the rows that the block populate of /GETALL gives, one row
// per sales order of the company file; on a Canadian company into a database
// of the Canadian layout as well. A Premier company: a US Pro edition keeps
// no sales orders.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

long Occurrences(const std::string& text, const std::string& what) {
  long n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class SalesOrderTablesTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    platform::Clock::UseReal();  // the program runs on the real clock
  }
  SalesOrderTablesTest() { host_.productName = "QuickBooks Premier 2013"; }
  std::vector<Rows> Snapshot() {
    auto c = OpenDb(db_);
    std::vector<Rows> out;
    for (const char* t : kTables) out.push_back(TableRows(*c, t));
    return out;
  }
  void LoadBothWays();
  // Whether the sales-order table has the column.
  bool HasColumn(const std::string& name) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT * FROM salesorder", OpenDb(db_));
    for (auto& f : rs->Fields())
      if (platform::IEquals(f.Name(), name)) return true;
    return false;
  }
  static constexpr const char* kTables[] = {"salesorder", "salesorderlinedetail", "salesorderlinegroupdetail",
                                            "linkedtxndetail"};
};

// The same on a Canadian company file, whose sales orders come in the
// Canadian layout (provinces, tax codes, GST and PST totals).
class CanadianSalesOrderTablesTest : public SalesOrderTablesTest {
 protected:
  CanadianSalesOrderTablesTest() { host_.country = "CA"; }
};

TEST_F(SalesOrderTablesTest, GetByDateThroughTheCollectionGivesTheRowsOfTheBlockPopulate) {
  LoadBothWays();
  EXPECT_TRUE(HasColumn("SalesTaxTotal"));
}
TEST_F(CanadianSalesOrderTablesTest, GetByDateThroughTheCollectionGivesTheRowsOfTheBlockPopulate) {
  LoadBothWays();
  EXPECT_TRUE(HasColumn("Tax1Total"));
  EXPECT_FALSE(HasColumn("SalesTaxTotal"));
}

void SalesOrderTablesTest::LoadBothWays() {
  if (host_.country == "CA") {
    ops_->gCountryCode = "CN";  // the Canadian database layout
    CreateDatabase();
  } else {
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  }
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE,SalesOrder"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto blocks = Snapshot();
  const std::string dump = QbSim::Dump(company_, "SalesOrder");
  ASSERT_GT(Occurrences(dump, "<SalesOrderRet>"), 0);
  EXPECT_EQ(long(blocks[0].size()), Occurrences(dump, "<SalesOrderRet>"));
  EXPECT_EQ(long(blocks[1].size()), Occurrences(dump, "<SalesOrderLineRet>"));
  // The invoices made from them.
  EXPECT_EQ(long(blocks[3].size()), Occurrences(dump, "<LinkedTxn>"));

  r = RunProgram({"/GETBYDATE", "1999-01-01,2100-12-31," + db_ + ",OVERWRITE,SalesOrder"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Salesorder\tPopulated\n");
  const auto byDate = Snapshot();
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(byDate[i], blocks[i]) << kTables[i];
}

}  // namespace
}  // namespace dunmere_rt::testing
