// Every report of the catalogue, memorized as the report picker saves it and
// exported through the program into a table of the sync database, over one
// generated company: the columns and row types of its family, data rows, and
// for one report of each family a total that agrees with the company's own
// records read without the simulator's report engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/Report.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "fennick6/MemorizedReports.h"
#include "platform/runtime/Currency.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;
using platform::Currency;

struct Case {
  int code;
  const char* columns;  // columns the table must have, comma-separated
  const char* rows;     // row types it must have: T text, D data, S subtotal, O total
};

// Titles become column names as the export writes them: blanks and symbols
// dropped, "%" as "PER_", ">" as "GT_", an "F" in front.
const Case kCases[] = {
    {1, "FTYPE,FAMOUNT", "TDSO"},          {2, "FTRANS,FLASTMODIFIEDBY", "DO"}, {3, "FBALANCE", "TDSO"},
    {4, "FITEM,FAMOUNT", "DO"},            {5, "FBALANCE", "TDSO"},             {6, "FACCOUNT", "DO"},
    {7, "FACTIVEESTIMATE", "TDSO"},        {8, "FSPLIT", "TDSO"},               {9, "FDEBIT,FCREDIT,FBALANCE", "TDSO"},
    {10, "FAMOUNT", "TDSO"},               {11, "FAMOUNT", "TDSO"},             {12, "FQTY", "TDSO"},
    {13, "FACTIVEESTIMATE", "TDSO"},       {14, "FTRANS,FDEBIT,FCREDIT", "DO"}, {15, "FNUM", "DO"},
    {16, "FDUEDATE,FAGING,FOPENBALANCE", "TDSO"}, {17, "FAMOUNT", "DO"},        {18, "FITEM,FQTY", "TDSO"},
    {19, "FAMOUNT", "DO"},                 {20, "FBALANCE", "TDSO"},            {21, "FQTY", "TDSO"},
    {22, "FAMOUNT", "TDSO"},               {23, "FSALESPRICE", "TDSO"},         {24, "FQTY", "TDSO"},
    {25, "FBALANCE", "TDSO"},              {26, "FSPLIT", "TDSO"},              {27, "FSPLIT", "TDSO"},
    {28, "FTYPE,FSPLIT", "D"},             {29, "FAMOUNT", "TDSO"},             {30, "FOPENBALANCE", "TDSO"},
    {31, "FBILLINGSTATUS", "TDSO"},        {32, "FBALANCE", "TDSO"},            {33, "FAGING,FOPENBALANCE", "TDSO"},
    {34, "FCURRENT,F130,FTOTAL", "DO"},    {35, "FAGING", "TDSO"},              {36, "FCURRENT,FGT_90,FTOTAL", "DO"},
    {37, "FAGING", "TDSO"},                {38, "FCHANGE,FPER_CHANGE", "TDSO"}, {39, "FTOTAL", "TDSO"},
    {40, "FTOTAL", "TDSO"},                {41, "FTOTAL", "DO"},                {42, "FTOTAL", "DO"},
    {43, "FTOTAL", "DO"},                  {44, "FONHAND,FONPO,FREORDERPT", "TDO"}, {45, "FONHAND", "TDSO"},
    {46, "FTOTAL", "TDSO"},                {47, "FASSETVALUE,FPER_OFTOTASSET", "TDO"}, {48, "FPHYSICALCOUNT", "TDO"},
    {49, "FOFFICE,FUNCLASSIFIED,FTOTAL", "TDSO"}, {50, "FNONAME,FTOTAL", "TDSO"}, {51, "FCHANGE,FPER_CHANGE", "TDSO"},
    {52, "FTOTAL", "TDSO"},                {53, "FPER_OFYTD", "TDSO"},          {54, "FQTY,FAVGCOST", "TDSO"},
    {55, "FTOTAL", "DO"},                  {56, "FTOTAL", "DO"},                {57, "FQTY,FPER_OFSALES,FAVGPRICE", "TDSO"},
    {58, "FTOTAL", "DO"},                  {59, "FTAXCOLLECTED,FSALESTAXPAYABLE", "DO"}, {60, "FNONTAXABLESALES", "DO"},
    {61, "FDEBIT,FCREDIT", "DO"},          {62, "FTOTAL", "DO"},                {63, "FESTCOST,FACTREVENUE,FDIFF,FDIFF0", "TDSO"},
    {64, "FESTCOST", "DO"},                {65, "FACTCOST,FDIFF", "TDSO"},      {66, "FACTREVENUE", "DO"},
    {67, "FESTREVENUE", "DO"},             {68, "FACTCOST", "DO"},              {69, "FTOTAL", "DO"},
    {70, "FSERVICEITEM,FDURATION", "TDSO"}, {71, "FTOTAL", "DO"},               {72, "FTOTAL", "DO"},
    {73, "FJAN11,FTOTAL", "TDSO"},         {74, "FACTUAL,FBUDGET,FOVERBUDGET,FPER_OFBUDGET", "TDSO"},
    {75, "FJAN11,FTOTAL", "TDSO"},         {76, "FANNUALBUDGET", "TDSO"},       {77, "FPER_OFBUDGET", "TDSO"},
    {78, "FPAYROLLITEM", "TDSO"},          {79, "FPAYROLLITEM,FHOURS", "TDSO"}, {80, "FAMOUNT", "TDSO"},
    {81, "FAMOUNT", "TDSO"},               {82, "FAMOUNT", "TDSO"},             {83, "FTOTAL", "TDSO"},
    {84, "FBALANCE", "TDSO"},              {85, "FTOTAL", "TDSO"},              {86, "FAMOUNT", "TDSO"},
    {87, "FQTY", "TDSO"},                  {88, "FTYPE,FTRANS,FCLR,FDEBIT,FOPENBALANCE", "D"}, {89, "FTOTAL", "TDSO"},
};
static_assert(std::size(kCases) == 89);

class ReportCatalogueTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    // A company with every kind of record: bills, checks, time, sales
    // orders (not kept by a Pro edition), payroll, budgets.
    company_ = (platform::testing::TestDir() / "all.qbw").string();
    QbSim::HostInfo host = host_;
    host.productName = "QuickBooks Premier 2013";
    QbSim::GenerateOptions o;
    o.scale = 40;
    QbSim::Generate(company_, host, o);
    ::setenv("QBSIM_COMPANY", company_.c_str(), 1);
    platform::Clock::UseReal();
  }

  std::shared_ptr<platform::ado::Connection> Company() {
    auto c = platform::ado::Connection::Create();
    c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + company_);
    return c;
  }
  Currency CompanySum(const std::string& sql) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT round((" + sql + "), 2)", Company());
    return Currency::Parse(rs->Fields().Item(0L).Value().ToString()).value_or(Currency());
  }
  // One cell of an exported report: the column of the row whose label (its
  // first column) and row type are given.
  Currency Cell(const std::string& table, const std::string& column, const std::string& rowType, const std::string& label) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("select " + column + " from " + table + " where RowType = '" + rowType + "' and FHEADER = '" + label + "'", Db());
    EXPECT_FALSE(rs->Eof()) << table << " has no " << rowType << " row " << label;
    if (rs->Eof()) return {};
    return Currency::Parse(rs->Fields().Item(0L).Value().ToString()).value_or(Currency::FromInt(-999999));
  }
  std::set<std::string> Columns(const std::string& table) {
    std::set<std::string> out;
    auto rs = platform::ado::Recordset::Create();
    rs->Open("select name from pragma_table_info('" + table + "')", Db());
    for (; !rs->Eof(); rs->MoveNext()) out.insert(platform::ToUpper(rs->Fields().Item(0L).Value().ToString()));
    return out;
  }

  // The company's records, summed by plain reading of their elements.
  // Income: the lines of the posted invoices, sales receipts and charges,
  // less those of the credit memos; and the purchases of items bought and
  // sold through one account (an income account), which QuickBooks posts to it.
  Currency IncomeLines(bool withPurchases) {
    std::set<std::string> oneAccount;
    {
      pugi::xml_document d;
      platform::xml::Parse(d, QbSim::Dump(company_));
      for (auto it : d.select_nodes("//*[SalesOrPurchase]"))
        oneAccount.insert(platform::xml::ChildText(it.node(), "FullName"));
    }
    Currency sum;
    auto lines = [&](const char* type, int sign, bool onlyOneAccount) {
      pugi::xml_document d;
      platform::xml::Parse(d, QbSim::Dump(company_, type));
      for (auto t : platform::xml::Descendants(d.document_element(), std::string(type) + "Ret")) {
        if (platform::xml::ChildText(t, "IsPending") == "true") continue;
        if (std::string_view(type) == "Charge") {
          sum += Currency::FromRaw(sign * Currency::Parse(platform::xml::ChildText(t, "Amount"))->Raw());
          continue;
        }
        // Lines, also those inside a group of lines.
        for (auto line : t.select_nodes(".//*[substring(name(), string-length(name()) - 6) = 'LineRet']")) {
          auto amount = platform::xml::Child(line.node(), "Amount");
          std::string item = platform::xml::ChildText(platform::xml::Child(line.node(), "ItemRef"), "FullName");
          if (amount && (!onlyOneAccount || oneAccount.count(item)))
            sum += Currency::FromRaw(sign * Currency::Parse(platform::xml::Text(amount))->Raw());
        }
      }
    };
    for (const char* type : {"Invoice", "SalesReceipt", "Charge"}) lines(type, 1, false);
    lines("CreditMemo", -1, false);
    if (withPurchases) {
      for (const char* type : {"Bill", "ItemReceipt", "Check", "CreditCardCharge"}) lines(type, -1, true);
      for (const char* type : {"VendorCredit", "CreditCardCredit"}) lines(type, 1, true);
    }
    return sum;
  }
};

TEST_F(ReportCatalogueTest, EveryReportExportsInTheShapeOfItsFamilyWithTotalsThatAgreeWithTheCompany) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  // Every report memorized as the picker saves it: the company's whole span,
  // the budgets of its year.
  const std::string folder = modRegistry::GetCommonMakerFolder();
  fs::create_directories(platform::shell::NativePath(folder));
  auto list = Fennick6::MemorizedReports::Create();
  for (const auto& c : kCases) {
    auto r = Pavimo60::Report::Create();
    r->SetBaseReport(c.code);
    r->SetSTartDate(platform::OleDate::FromParts(1990, 1, 1));
    r->SetEndDate(platform::OleDate::FromParts(2100, 12, 31));
    r->SetDateMacro(Pavimo60::DateMacroCustom);
    r->SetBudgetFiscalYear(2011);
    list->Add("R" + std::to_string(c.code), r->SaveToXml());
  }
  list->SaveDefinitions(folder + "/" + Fennick6::kMemorizedReportsFile);

  for (const auto& c : kCases) {
    const std::string table = "r" + std::to_string(c.code);
    SCOPED_TRACE(table);
    ProcResult r = RunProgram({"/REFRESHREPORT", "R" + std::to_string(c.code) + "," + db_ + "," + table});
    ASSERT_EQ(r.status, 0) << r.err;
    auto cols = Columns(table);
    for (const auto& want : platform::Split(c.columns, ",")) EXPECT_TRUE(cols.count(want)) << want;
    EXPECT_GE(Count(table, "RowType = 'DATA'"), 1);
    for (char kind : std::string_view(c.rows)) {
      const char* type = kind == 'T' ? "TEXT" : kind == 'D' ? "DATA" : kind == 'S' ? "SUBTOTAL" : "TOTAL";
      EXPECT_GE(Count(table, std::string("RowType = '") + type + "'"), 1) << type;
    }
    EXPECT_EQ(Count(table, "RowType NOT IN ('TEXT', 'DATA', 'SUBTOTAL', 'TOTAL')"), 0);
  }

  // Totals against the company's records, one report of each family.
  const Currency income = IncomeLines(true), sales = IncomeLines(false);
  ASSERT_GT(income.Raw(), 0);
  EXPECT_EQ(Cell("r52", "FTOTAL", "SUBTOTAL", "Total Income"), income);             // profit and loss
  EXPECT_EQ(Cell("r89", "FTOTAL", "SUBTOTAL", "Total Income"), income);             // custom summary
  EXPECT_EQ(Cell("r66", "FACTREVENUE", "TOTAL", "TOTAL"), sales);  // job profitability: the jobs' sales
  EXPECT_EQ(Cell("r61", "FDEBIT", "TOTAL", "TOTAL"), Cell("r61", "FCREDIT", "TOTAL", "TOTAL"));  // trial balance
  EXPECT_GT(Cell("r61", "FDEBIT", "TOTAL", "TOTAL").Raw(), 0);
  const std::string posted = " WHERE xml NOT LIKE '%<IsPending>true</IsPending>%'";
  EXPECT_EQ(Cell("r36", "FTOTAL", "TOTAL", "TOTAL"),  // receivables aging: what the invoices and charges leave open
            CompanySum("SELECT (SELECT total(CAST(substr(xml, instr(xml, '<BalanceRemaining>') + 18) AS REAL)) FROM records" +
                       posted + " AND type IN ('Invoice', 'Charge') AND paid = 0) - (SELECT total(CAST(substr(xml, "
                       "instr(xml, '<CreditRemaining>') + 17) AS REAL)) FROM records WHERE type = 'CreditMemo')"));
  EXPECT_EQ(Cell("r30", "FOPENBALANCE", "TOTAL", "TOTAL"),  // unpaid bills
            CompanySum("SELECT total(CAST(substr(xml, instr(xml, '<OpenAmount>') + 12) AS REAL)) FROM records WHERE type = "
                       "'Bill' AND paid = 0"));
  EXPECT_EQ(Cell("r71", "FTOTAL", "TOTAL", "TOTAL"),  // time by job: the hours of the time records
            CompanySum("SELECT total(CAST(substr(xml, instr(xml, '<Duration>PT') + 12) AS INTEGER)) FROM records WHERE type = "
                       "'TimeTracking'"));
  EXPECT_EQ(Cell("r75", "FTOTAL", "SUBTOTAL", "Total Income"),  // the year's budget of the income accounts
            CompanySum("SELECT total(CAST(amount AS REAL)) FROM budgets WHERE fiscal_year = 2011 AND account LIKE 'Sales:%'"));
  EXPECT_EQ(Cell("r85", "FTOTAL", "SUBTOTAL", "Total Gross Pay"),  // payroll: the wages of the paychecks
            CompanySum("SELECT total(CAST(amount AS REAL)) FROM paychecks WHERE kind = 'Wage'"));
}

}  // namespace
}  // namespace dunmere_rt::testing

namespace dunmere_rt::testing {
namespace {

// Headers made of the longest full names QuickBooks takes (classes of 159,
// jobs of 209) become column names every kind takes: cut, and kept apart.
TEST_F(OperationsTest, ReportsByClassAndByJobExportWithNamesAtQuickBooksLimits) {
  QbSim::GenerateOptions o;
  o.scale = 20;
  o.namesAtLimits = true;
  company_ = (platform::testing::TestDir() / "limits.qbw").string();
  QbSim::Generate(company_, host_, o);
  ::setenv("QBSIM_COMPANY", company_.c_str(), 1);
  platform::Clock::UseReal();
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::string folder = modRegistry::GetCommonMakerFolder();
  fs::create_directories(platform::shell::NativePath(folder));
  auto list = Fennick6::MemorizedReports::Create();
  for (int code : {49, 50}) {
    auto r = Pavimo60::Report::Create();
    r->SetBaseReport(code);
    r->SetSTartDate(platform::OleDate::FromParts(1990, 1, 1));
    r->SetEndDate(platform::OleDate::FromParts(2100, 12, 31));
    r->SetDateMacro(Pavimo60::DateMacroCustom);
    list->Add("R" + std::to_string(code), r->SaveToXml());
  }
  list->SaveDefinitions(folder + "/" + Fennick6::kMemorizedReportsFile);
  for (int code : {49, 50}) {
    const std::string table = "r" + std::to_string(code);
    ProcResult r = RunProgram({"/REFRESHREPORT", "R" + std::to_string(code) + "," + db_ + "," + table});
    ASSERT_EQ(r.status, 0) << table << ": " << r.err;
    auto rs = platform::ado::Recordset::Create();
    rs->Open("select name from pragma_table_info('" + table + "')", Db());
    std::set<std::string> names;
    std::size_t longest = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string n = platform::ToUpper(rs->Fields().Item(0L).Value().ToString());
      EXPECT_TRUE(names.insert(n).second) << n;
      longest = std::max(longest, platform::Utf8Length(n));
    }
    EXPECT_EQ(longest, 64u) << table << ": a header at the limits is cut to 64";
    EXPECT_GE(Count(table, "RowType = 'DATA'"), 1) << table;
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
