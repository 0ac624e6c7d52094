// Running a report: the answer read into headers and rows, the indent pass,
// and runs against the simulated QuickBooks over a generated company.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptFilters.h"
#include "Pavimo60/reports/rptResults.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvIdList.h"
#include "Pavimo60/session/xmlBldr.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

namespace xml = platform::xml;

// Reads an answer element given as text, as a run does.
void Read(Report& r, const std::string& answer) {
  // The document is passed along with its root because pugixml nodes are only handles into the
  // document that owns them. The ASSERT leaves this helper only, so after a parse failure the
  // calling test carries on with a report that was never filled.
  auto doc = std::make_shared<pugi::xml_document>();
  ASSERT_TRUE(xml::Parse(*doc, answer).ok);
  r.FromDom(doc->document_element(), doc);
  // The levels and full names that the indent tests check are looked at only after this pass,
  // which needs the rows that FromDom has read.
  r.IndentRows();
}

// Escaping keeps a label holding an ampersand or a quote from breaking the attribute it is written
// into.
std::string Cell(const std::string& text) { return "<ColData colID=\"1\" value=\"" + xml::EscapeText(text) + "\"/>"; }

// The expected full names are the upper-cased labels joined by colons down to the row's level. A
// subtotal keeps the path of the group it closes, so "Total Income" has the same name as "Income".
// After the level 1 row "Gross Profit" the path starts again: "Expense" is at level 2, yet its
// name is just "EXPENSE".
TEST(ReportIndent, TotalsMethodGivesLevelsAndFullNames) {
  struct R {
    const char* kind;
    const char* text;
    int level;
    const char* fullName;
  } rows[] = {
      {"TextRow", "Ordinary Income/Expense", 1, "ORDINARY INCOME/EXPENSE"},
      {"TextRow", "Income", 2, "ORDINARY INCOME/EXPENSE:INCOME"},
      {"DataRow", "Sales", 3, "ORDINARY INCOME/EXPENSE:INCOME:SALES"},
      {"SubtotalRow", "Total Income", 2, "ORDINARY INCOME/EXPENSE:INCOME"},
      {"TextRow", "Cost of Goods Sold", 2, "ORDINARY INCOME/EXPENSE:COST OF GOODS SOLD"},
      {"DataRow", "Purchases", 3, "ORDINARY INCOME/EXPENSE:COST OF GOODS SOLD:PURCHASES"},
      {"SubtotalRow", "Total COGS", 2, "ORDINARY INCOME/EXPENSE:COST OF GOODS SOLD"},
      {"SubtotalRow", "Gross Profit", 1, "ORDINARY INCOME/EXPENSE"},
      {"TextRow", "Expense", 2, "EXPENSE"},
      {"DataRow", "Rent", 3, "EXPENSE:RENT"},
      {"SubtotalRow", "Total Expense", 2, "EXPENSE"},
      {"SubtotalRow", "Net Ordinary Income", 1, "EXPENSE"},
      {"TotalRow", "Net Income", 0, "EXPENSE"},
  };
  std::string data;
  // A text row carries its label in its own value attribute, while the other kinds carry it in a
  // cell of column 1. Both forms must end up as the row's label.
  for (const auto& r : rows)
    data += std::string_view(r.kind) == "TextRow"
                ? std::string("<TextRow value=\"") + r.text + "\"/>"
                : std::string("<") + r.kind + ">" + Cell(r.text) + "</" + r.kind + ">";
  auto rep = Report::Create();
  rep->SetBaseReport(52);
  // The basis is sent in lower case and must be read back as "Accrual", and the NumRows element is
  // what MaxRows reports.
  Read(*rep, "<Rs><ReportRet><ReportBasis>accrual</ReportBasis><NumRows>13</NumRows><ReportData>" + data +
                 "</ReportData></ReportRet></Rs>");
  EXPECT_EQ(rep->Basis(), "Accrual");
  EXPECT_EQ(rep->MaxRows(), 13);
  ASSERT_EQ(rep->ReportRows()->Count(), 13);
  // Report collections count from 1 and the table from 0, so table entry i belongs to row i + 1,
  // which is also the row's CollectionIndex.
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(rows[i].text);
    auto& r = *rep->ReportRows()->At(i + 1);
    EXPECT_EQ(r.IndentLevel, rows[i].level);
    EXPECT_EQ(r.FullName, rows[i].fullName);
    EXPECT_EQ(r.CollectionIndex, i + 1);
  }
  // A gross profit at the outermost level gets -1.
  auto outer = Report::Create();
  outer->SetBaseReport(52);
  // In the table above the same label stood at 1, after a subtotal at 2. Here no row comes before
  // it, and the level is not held at zero, so code using IndentLevel must accept a negative value.
  Read(*outer, "<Rs><ReportRet><ReportData><SubtotalRow>" + Cell("Gross Profit") + "</SubtotalRow></ReportData></ReportRet></Rs>");
  EXPECT_EQ(outer->ReportRows()->At(1)->IndentLevel, -1);
}

// This method takes its levels from the path in the row data, not from the totals.
// "Checking:Payroll" has two parts and its row is expected at 2, with the text row above it at 1.
TEST(ReportIndent, RowDataMethodStopsAtATextRowBelowTheLastDataRow) {
  const std::string body =
      "<TextRow value=\"Payroll\"/>"
      "<DataRow><RowData rowType=\"account\" value=\"Checking:Payroll\"/>" + Cell("x") + "</DataRow>"
      "<TotalRow>" + Cell("Total") + "</TotalRow>"
      "<DataRow>" + Cell("no row data") + "</DataRow>";
  // Both passes use the same four rows and differ only in the last one, so a changed level can
  // come only from the trailing text row. With it, rows 1 and 2 stay at 0, because the pass stops
  // before it reaches them.
  for (bool trailer : {false, true}) {
    SCOPED_TRACE(trailer ? "with a text row at the end" : "without");
    auto rep = Report::Create();
    rep->SetBaseReport(qbRptCheckDetail);
    Read(*rep, "<Rs><ReportRet><ReportData>" + body + (trailer ? "<TextRow value=\"Trailer\"/>" : "") +
                   "</ReportData></ReportRet></Rs>");
    auto level = [&](int i) { return rep->ReportRows()->At(i)->IndentLevel; };
    EXPECT_EQ(level(4), 0);  // a data row without row data
    EXPECT_EQ(level(3), 0);  // a total takes the level of the row below it
    EXPECT_EQ(level(2), trailer ? 0 : 2);
    EXPECT_EQ(level(1), trailer ? 0 : 1);
    // The full name stays empty even though the row data holds a path; only the totals method is
    // expected to build names.
    EXPECT_EQ(rep->ReportRows()->At(2)->FullName, "");
  }
}

TEST(ReportRead, TitleLinesAndAnUnsupportedColumnThatASecondRunPassesOver) {
  auto rep = Report::Create();
  rep->SetBaseReport(88);
  // Adding a column by hand marks the headers as set by the user. The answer then replaces this
  // date column with its own two, and the mark must survive that, since the next request depends
  // on it.
  rep->ColumnHeaders()->Add(qbFldDate);
  Read(*rep,
       "<Rs><ReportRet><NumColumns>2</NumColumns>"
       "<ColDesc colID=\"1\" dataType=\"AMTTYPE\"><ColTitle titleRow=\"1\" value=\"Jan\"/><ColTitle titleRow=\"2\" value=\"2024\"/>"
       "<ColType>Amount</ColType></ColDesc>"
       "<ColDesc colID=\"2\" dataType=\"STRTYPE\"><ColTitle titleRow=\"1\" value=\"Odd\"/><ColType>UnsupportedThing</ColType></ColDesc>"
       "</ReportRet></Rs>");
  auto& h = *rep->ColumnHeaders();
  ASSERT_EQ(h.Count(), 2);
  EXPECT_TRUE(h.UserSet());
  EXPECT_EQ(h.At(1)->TitleLines(), 2);
  EXPECT_EQ(h.At(1)->TitleText(1), "Jan");
  EXPECT_EQ(h.At(1)->TitleText(2), "2024");
  // With several title lines the plain Title is the last one, here "2024" and not "Jan"; the full
  // heading is available only through TitleText.
  EXPECT_EQ(h.At(1)->Title, "2024");
  EXPECT_EQ(h.At(1)->DataType, 6);
  EXPECT_EQ(h.At(1)->Field, qbFldAmount);
  // A column type the library does not know gives field 0 and no error. The column stays in the
  // headers, so positions still match the answer.
  EXPECT_EQ(h.At(2)->Field, 0);
  // The next request asks for the columns QuickBooks returned, without the unsupported one.
  std::string xml = rep->SaveToXml();
  EXPECT_NE(xml.find("<IncludeColumn>Amount</IncludeColumn>"), std::string::npos);
  EXPECT_EQ(xml.find("<IncludeColumn></IncludeColumn>"), std::string::npos);
  // The answer has no ReportData element, and the row collection is then empty but still usable.
  EXPECT_EQ(rep->ReportRows()->Count(), 0);
}

// A session on a generated company.
class ReportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixing the clock first gives every run the same current time for whatever the setup reads
    // from it.
    platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
    path_ = (platform::testing::TestDir() / "reports.qbw").string();
    QbSim::GenerateOptions o;
    o.scale = 160;
    // Order matters here: the company is generated, the environment variable is pointed at it,
    // replacing a value left by an earlier test, and only then is the connection opened on that
    // path.
    QbSim::Generate(path_, {}, o);
    ::setenv("QBSIM_COMPANY", path_.c_str(), 1);
    qb_ = QBConnection::Create();
    qb_->Connect("", "App", qbEnumFileOpenMode::DontCare, path_);
  }
  void TearDown() override { qb_->CloseConnection(); }

  // The company's transactions between two dates, as TransactionQueryRq lists them.
  std::vector<std::map<std::string, std::string>> Transactions(const std::string& from, const std::string& to) {
    // The expected values come from a query written by hand as raw XML, so they do not depend on
    // the report code under test.
    auto b = xmlBldr::Create();
    b->NewClear();
    b->InsertRawXML("<TransactionQueryRq><TransactionDateRangeFilter><FromTxnDate>" + from + "</FromTxnDate><ToTxnDate>" + to +
                    "</ToTxnDate></TransactionDateRangeFilter></TransactionQueryRq>");
    auto doc = b->NewSendRequest();
    std::vector<std::map<std::string, std::string>> out;
    for (auto t : xml::Descendants(doc->document_element(), "TransactionRet")) {
      std::map<std::string, std::string> m;
      m["type"] = xml::ChildText(t, "TxnType");
      // Time records are dropped here, so they are not expected in the report rows and do not
      // count towards the date range.
      if (m["type"] == "TimeTracking") continue;
      m["id"] = xml::ChildText(t, "TxnID");
      m["date"] = xml::ChildText(t, "TxnDate");
      // The name can be empty, and callers that group by name have to skip such entries.
      m["name"] = xml::ChildText(xml::Child(t, "EntityRef"), "FullName");
      out.push_back(m);
    }
    return out;
  }
  // Cells are found by column ID and not by position, so a row that lacks some cells is still read
  // correctly. A missing cell and an empty one both give an empty string.
  static std::string Value(rptRow& r, std::int32_t colId) {
    for (const auto& c : r.Columns())
      if (c->ID == colId) return c->Text;
    return {};
  }

  std::string path_;
  std::shared_ptr<QBConnection> qb_;
};

TEST_F(ReportRun, TransactionListOfAPeriodAndACustomerEqualsTheCompanysTransactions) {
  // A period holding the middle half of the company's transactions.
  std::vector<std::string> dates;
  for (auto& t : Transactions("1990-01-01", "2100-12-31")) dates.push_back(t["date"]);
  // The quarter positions below index into this list, so an empty one must stop the test here;
  // more than 100 entries also make the period large enough to mean something.
  ASSERT_GT(dates.size(), 100u);
  std::sort(dates.begin(), dates.end());
  // ISO dates sort in date order as plain text. With 200 dates these are entries 50 and 150, so
  // transactions exist both before and after the period and the date filter has something to
  // exclude.
  const std::string from = dates[dates.size() / 4], to = dates[dates.size() * 3 / 4];
  auto all = Transactions(from, to);
  std::map<std::string, int> perCustomer;
  for (auto& t : all) if (!t["name"].empty()) ++perCustomer[t["name"]];
  ASSERT_FALSE(perCustomer.empty());
  // The name with the most transactions is taken so that the filtered report is sure to have rows.
  // On a tie max_element returns the first, which in a map is the alphabetically first name. An
  // empty map would make the dereference invalid, hence the check before it.
  std::string customer = std::max_element(perCustomer.begin(), perCustomer.end(),
                                          [](auto& a, auto& b) { return a.second < b.second; })->first;

  auto rep = Report::Create();
  rep->SetBaseReport(qbRptTxnListByDate);
  rep->SetSTartDate(*platform::OleDate::ParseIso(from));
  rep->SetEndDate(*platform::OleDate::ParseIso(to));
  // The period is given by the two explicit dates, so the macro is set to custom to go with them.
  rep->SetDateMacro(DateMacroCustom);
  rep->Filters()->EntityFilter()->FullNames()->Add(customer);
  rep->Refresh();
  // Multisets ignore the order of the rows but still count repeats: two invoices on one day must
  // appear twice on both sides.
  std::multiset<std::string> expected, got;
  for (auto& t : all) if (t["name"] == customer) expected.insert(t["type"] + " " + t["date"]);
  for (const auto& r : *rep->ReportRows()) {
    EXPECT_EQ(r->RowType, qbrptRowTypeData);
    EXPECT_EQ(r->RowDataValue, customer);
    got.insert(Value(*r, 2) + " " + Value(*r, 3));
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(rep->MaxRows(), std::int32_t(expected.size()));
  EXPECT_EQ(rep->ColumnHeaders()->At(2)->Title, "Type");

  // The custom detail with the columns in the order asked, by transaction type.
  auto custom = Report::Create();
  custom->SetBaseReport(88);
  custom->SetSTartDate(*platform::OleDate::ParseIso(from));
  custom->SetEndDate(*platform::OleDate::ParseIso(to));
  custom->SetDateMacro(DateMacroCustom);
  // The two requested columns arrive as columns 2 and 3, behind one the answer puts first. That is
  // why the values are read with IDs 2 and 3 and the header count is 3.
  custom->ColumnHeaders()->Add(qbFldTxnId);
  custom->ColumnHeaders()->Add(qbFldTxnType);
  custom->Filters()->TxnTypes()->Add(qbTxnInvoice);
  custom->Refresh();
  std::vector<std::string> ids, want;
  // This report has no entity filter, so the wanted IDs are all invoices of the period and not
  // just those of the chosen customer.
  for (auto& t : all) if (t["type"] == "Invoice") want.push_back(t["id"]);
  for (const auto& r : *custom->ReportRows()) {
    ids.push_back(Value(*r, 2));
    EXPECT_EQ(Value(*r, 3), "Invoice");
  }
  std::sort(ids.begin(), ids.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ids, want);
  ASSERT_EQ(custom->ColumnHeaders()->Count(), 3);
  EXPECT_EQ(custom->ColumnHeaders()->At(2)->Field, qbFldTxnId);
}

TEST_F(ReportRun, A3151IsRetriedOnceWithoutTheRefusedElementThenRaised) {
  auto rep = Report::Create();
  rep->SetBaseReport(52);
  rep->SetReturnRows(2);
  rep->SetBasis("Cash");
  // The fault plan refuses request 1 with a message that names ReturnRows. The retry goes out
  // without the row limit, which stays 0 on the report afterwards, while the basis is left alone.
  QbSim::SetFaultPlan(path_, {{1, QbSim::Fault::Kind::Status, 3151, "ReturnRows is not allowed", 0}});
  rep->Refresh();
  EXPECT_EQ(rep->ReturnRows(), 0);
  EXPECT_EQ(rep->Basis(), "Cash");
  // The report had asked for 2 rows, so more than 5 shows that the limit really was absent from
  // the request that succeeded.
  EXPECT_GT(rep->ReportRows()->Count(), 5);  // the profit and loss of the company

  // Now the first message names no element and the basis is what gets dropped. The second refusal
  // is not retried but raised, with its own number and text.
  QbSim::SetFaultPlan(path_, {{1, QbSim::Fault::Kind::Status, 3151, "first", 0},
                              {2, QbSim::Fault::Kind::Status, 3151, "second refusal", 0}});
  try {
    rep->Refresh();
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, 3151);
    EXPECT_EQ(e.Source, "Pavimo:Reports");
    EXPECT_EQ(e.Description, "second refusal");
  }
  EXPECT_EQ(rep->Basis(), "");  // the first retry dropped it

  // The simulator's own refusal names the element; the retry drops it.
  auto list = Report::Create();
  list->SetBaseReport(qbRptTxnListByDate);
  // The basis set here is dropped for the retry and then filled again from the answer. The check
  // below therefore does not show that the requested value was kept.
  list->SetBasis("Accrual");
  list->Refresh();
  EXPECT_EQ(list->Basis(), "Accrual");  // the answer's basis
  EXPECT_GT(list->ReportRows()->Count(), 100);

  // An unknown column: 3110 from QuickBooks, raised as such.
  QbSim::ClearFaultPlan(path_);
  auto bad = Report::Create();
  bad->SetBaseReport(88);
  bad->ColumnHeaders()->Add(qbFldWageBase);
  try {
    bad->Refresh();
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, 3110);
  }
}

}  // namespace
}  // namespace Pavimo60

namespace Pavimo60 {
namespace {

TEST_F(ReportRun, SummariesAreGroupedAndTotalledFromTheCompanysRecords) {
  // Profit and loss by month over the company's year: the grouped shape,
  // one column per month and a total.
  std::vector<std::string> dates;
  for (auto& t : Transactions("1990-01-01", "2100-12-31")) dates.push_back(t["date"]);
  ASSERT_FALSE(dates.empty());
  // The earliest date is found by comparing ISO text; its month decides where the three-month
  // period starts.
  auto first = platform::OleDate::ParseIso(*std::min_element(dates.begin(), dates.end()))->Parts();
  // The period starts in the month after the first transaction and must stay within one year. A
  // first month of April gives May to July; September gives October to December; October or later
  // moves on to January of the next year.
  const int y = first.month <= 9 ? first.year : first.year + 1, m = first.month <= 9 ? first.month + 1 : 1;
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  auto pl = Report::Create();
  pl->SetBaseReport(52);
  pl->SetSTartDate(platform::OleDate::FromParts(y, m, 1));
  // The end is the day before the first of the month three later: with m = 5 that is the day
  // before 1 August. With m = 10 the month passed is 13, so this relies on FromParts carrying over
  // into January.
  pl->SetEndDate(platform::OleDate::FromParts(y, m + 3, 1).AddDays(-1));
  pl->SetDateMacro(DateMacroCustom);
  pl->SetSummarizeColumnsBy(qbRptColSortmonth);
  pl->Refresh();
  ASSERT_EQ(pl->ColumnHeaders()->Count(), 5);  // label, three months, total
  EXPECT_EQ(pl->ColumnHeaders()->At(2)->Title, std::string(kMonths[m - 1]) + " " + std::to_string(y));
  auto& rows = *pl->ReportRows();
  ASSERT_GT(rows.Count(), 8);
  EXPECT_EQ(rows.At(1)->Text, "Ordinary Income/Expense");
  EXPECT_EQ(rows.At(1)->IndentLevel, 1);
  EXPECT_EQ(rows.At(2)->Text, "Income");
  EXPECT_EQ(rows.At(2)->IndentLevel, 2);
  EXPECT_EQ(rows.At(rows.Count())->RowType, qbRptRowTypeTotal);
  EXPECT_EQ(rows.At(rows.Count())->IndentLevel, 0);

  // Customer balances: jobs under their customer, the total the sum of every row.
  auto cb = Report::Create();
  cb->SetBaseReport(qbRptCustomerBalanceSummary);
  cb->Refresh();
  platform::Currency sum, total;
  bool jobSeen = false;
  for (const auto& r : *cb->ReportRows()) {
    // Rows without cells have no last column to take an amount from.
    if (!r->HasCells()) continue;
    auto amount = platform::Currency::Parse(r->Columns().At(r->Columns().Count())->Text);
    ASSERT_TRUE(amount);
    // Customer and job rows are both added, so a customer's row must hold only its own balance.
    // With 100 on the customer and 50 on its job the total is 150; if the customer's row already
    // included the job, the sum would be 200.
    if (r->RowType == qbrptRowTypeData) sum += *amount;
    if (r->RowType == qbRptRowTypeTotal) total = *amount;
    if (r->RowType == qbrptRowTypeData && r->RowDataValue.find(':') != std::string::npos) {
      jobSeen = true;
      EXPECT_EQ(r->IndentLevel, 2) << r->RowDataValue;  // inside its customer, inside the total
    }
  }
  // Without this check the level test above would pass unnoticed on a company that has no jobs in
  // the report.
  EXPECT_TRUE(jobSeen);
  EXPECT_EQ(sum, total);
}

}  // namespace
}  // namespace Pavimo60
