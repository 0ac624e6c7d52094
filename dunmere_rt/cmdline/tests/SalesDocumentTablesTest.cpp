// The tables of the sales documents loaded through their collections by the
// program: /GETBYDATE loads a type's tables through its collection (by name,
// with the database path, links asked for where the type has them) and
// gives the rows that the block populate of /GETALL gives, one row per
// document of the company file; on a Canadian company into a database of the
// Canadian layout as well.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

struct DocumentCase {
  const char* name;    // the program's table name and the qbXML type
  const char* table;   // its header table in the sync database
  const char* answer;  // the program's line for the table
  const char* product;  // the edition that keeps the type (none: the default)
  // The link rows are the ones the invoices made from the documents give.
  bool countsLinks;
  const char* country;
};

class SalesDocumentTablesTest : public ProgramRunTest, public ::testing::WithParamInterface<DocumentCase> {
 protected:
  SalesDocumentTablesTest() {
    if (GetParam().product) host_.productName = GetParam().product;
    host_.country = GetParam().country;
  }
  std::vector<std::string> Tables() const {
    const std::string t = GetParam().table;
    return {t, t + "linedetail", t + "linegroupdetail", "linkedtxndetail"};
  }
  std::vector<Rows> Snapshot() {
    auto c = OpenDb(db_);
    std::vector<Rows> out;
    for (const auto& t : Tables()) out.push_back(TableRows(*c, t));
    return out;
  }
  bool HasColumn(const std::string& name) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open(std::string("SELECT * FROM ") + GetParam().table, OpenDb(db_));
    for (auto& f : rs->Fields())
      if (platform::IEquals(f.Name(), name)) return true;
    return false;
  }
};

TEST_P(SalesDocumentTablesTest, GetByDateThroughTheCollectionGivesTheRowsOfTheBlockPopulate) {
  const DocumentCase& c = GetParam();
  const bool canadian = std::string(c.country) == "CA";
  if (canadian) {
    ops_->gCountryCode = "CN";  // the Canadian database layout
    CreateDatabase();
  } else {
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  }
  ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE," + c.name});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto blocks = Snapshot();
  const std::string dump = QbSim::Dump(company_, c.name);
  const std::string ret = std::string("<") + c.name + "Ret>";
  ASSERT_GT(Occurrences(dump, ret), 0);
  EXPECT_EQ(long(blocks[0].size()), Occurrences(dump, ret));
  EXPECT_EQ(long(blocks[1].size()), Occurrences(dump, std::string("<") + c.name + "LineRet>"));
  if (c.countsLinks) {
    EXPECT_EQ(long(blocks[3].size()), Occurrences(dump, "<LinkedTxn>"));
  }

  r = RunProgram({"/GETBYDATE", "1999-01-01,2100-12-31," + db_ + ",OVERWRITE," + c.name});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(c.answer) + "\tPopulated\n");
  const auto byDate = Snapshot();
  const auto tables = Tables();
  for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(byDate[i], blocks[i]) << tables[i];

  // The layout of the country: the GST and PST totals, no US sales tax.
  if (canadian) {
    EXPECT_TRUE(HasColumn("Tax1Total"));
    EXPECT_FALSE(HasColumn("SalesTaxTotal"));
  } else {
    EXPECT_TRUE(HasColumn("SalesTaxTotal"));
  }
}

// A US Pro edition keeps no sales orders: theirs is a Premier company.
constexpr const char* kPremier = "QuickBooks Premier 2013";

INSTANTIATE_TEST_SUITE_P(
    Types, SalesDocumentTablesTest,
    ::testing::Values(DocumentCase{"Estimate", "estimate", "Estimate", nullptr, false, "US"},
                      DocumentCase{"Estimate", "estimate", "Estimate", nullptr, false, "CA"},
                      DocumentCase{"CreditMemo", "creditmemo", "Creditmemo", nullptr, false, "US"},
                      DocumentCase{"CreditMemo", "creditmemo", "Creditmemo", nullptr, false, "CA"},
                      DocumentCase{"SalesOrder", "salesorder", "Salesorder", kPremier, true, "US"},
                      DocumentCase{"SalesOrder", "salesorder", "Salesorder", kPremier, true, "CA"}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) {
      return std::string(info.param.name) + (std::string(info.param.country) == "CA" ? "Canadian" : "");
    });

}  // namespace
}  // namespace dunmere_rt::testing
