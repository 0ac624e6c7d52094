// The report request: the catalogue it names reports by, the text it writes
// by family and reads back, and the dates its macros set.
#include <gtest/gtest.h>

#include <chrono>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/enums/rptDescriptor.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptFilters.h"
#include "Pavimo60/reports/rptResults.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvIdList.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

using platform::OleDate;

// Sets the session's version directly, without a connection; SetVersion(2, 1) stands for 2.1. The
// value outlives the test that sets it, so tests that lower it put 13 back.
void SetVersion(std::int64_t major, std::int64_t minorTenths = 0) {
  SessionState::Current().SessionQBXMLVersionNumber = QbVersion(major, minorTenths);
}

TEST(ReportCatalogue, EightyNineEntriesInCodeOrderWithTwelveTags) {
  auto r = Report::Create();  // starts the library on the thread
  auto table = modQBObjLib::EnumTable(voeReport);
  // The loop below asks for positions 1 to 89, so a table of another size ends the test here.
  ASSERT_EQ(table->Count(), 89);
  int tags = 0;
  for (int code = 1; code <= 89; ++code) {
    auto d = std::dynamic_pointer_cast<rptDescriptor>(table->ItemAt(code));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Code(), code);
    EXPECT_GE(d->ReportType(), 1);
    EXPECT_LE(d->ReportType(), 10);
    if (!d->XMLTag().empty()) ++tags;
    // Finding each entry's own code from its tag also proves that no two of the 89 entries share a
    // tag: the second of a pair would come back with the first one's code, or the other way round.
    EXPECT_EQ(modQBObjLib::XMLTagToEnum(d->ReportTypeTag(), voeReport), code);
  }
  EXPECT_EQ(tags, 12);
  auto txnList = std::dynamic_pointer_cast<rptDescriptor>(table->ItemAt(qbRptTxnListByDate));
  EXPECT_EQ(txnList->ReportTypeTag(), "TxnListByDate");
  // Entry 52 is one of the 77 with an empty XMLTag and still answers ReportTypeTag, the name
  // written into the request.
  auto pl = std::dynamic_pointer_cast<rptDescriptor>(table->ItemAt(52));
  EXPECT_EQ(pl->XMLTag(), "");
  EXPECT_EQ(pl->ReportTypeTag(), "ProfitAndLossStandard");
}

// One request: the report code, the version it is written for, the settings and the complete
// expected text. The settings are a plain function pointer, so the lambdas in the table cannot
// capture anything. The text is compared whole, which makes the order of the elements part of what
// is checked.
struct RequestCase {
  const char* what;
  std::int32_t base;
  std::int64_t major, minorTenths;
  void (*set)(Report&);
  const char* xml;
};

const RequestCase kRequests[] = {
    {"general summary alone", 52, 13, 0, [](Report&) {},
     "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard</GeneralSummaryReportType>"
     "</GeneralSummaryReportQueryRq>"},
    {"macro and basis", 52, 13, 0,
     [](Report& r) {
       // Only the macro's name is written, not the dates SetDateMacro works out. The basis is
       // accepted in lower case and written as "Accrual".
       r.SetDateMacro(DateMacroThisMonth);
       r.SetBasis("accrual");
     },
     "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard</GeneralSummaryReportType>"
     "<ReportDateMacro>ThisMonth</ReportDateMacro><ReportBasis>Accrual</ReportBasis></GeneralSummaryReportQueryRq>"},
    {"basis below 2.1 and dates without a macro", 52, 2, 0,
     [](Report& r) {
       // Neither setting reaches the text: version 2.0 is too low for the basis, and a start date
       // without the Custom macro is not written as a period.
       r.SetBasis("Cash");
       r.SetSTartDate(OleDate::FromParts(2024, 1, 1));
     },
     "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard</GeneralSummaryReportType>"
     "</GeneralSummaryReportQueryRq>"},
    {"custom period, escaped name with children", 28, 13, 0,
     [](Report& r) {
       r.SetSTartDate(OleDate::FromParts(2024, 2, 1));
       r.SetEndDate(OleDate::FromParts(2024, 2, 29));
       // Custom leaves the two dates as they were set and is what has them written as a
       // ReportPeriod, in contrast to the case above.
       r.SetDateMacro(DateMacroCustom);
       r.Filters()->EntityFilter()->FullNames()->Add("Smith & Sons");
       // Changes the element for the one name from FullName to FullNameWithChildren. The ampersand
       // in the name is written escaped.
       r.Filters()->EntityFilter()->SetWithChildren(true);
       r.Filters()->TxnTypes()->Add(qbTxnInvoice);
       r.SetBasis("Cash");
     },
     "<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>"
     "<ReportPeriod><FromReportDate>2024-02-01</FromReportDate><ToReportDate>2024-02-29</ToReportDate></ReportPeriod>"
     "<ReportEntityFilter><FullNameWithChildren>Smith &amp; Sons</FullNameWithChildren></ReportEntityFilter>"
     "<ReportTxnTypeFilter><TxnTypeFilter>Invoice</TxnTypeFilter></ReportTxnTypeFilter>"
     "<ReportBasis>Cash</ReportBasis></GeneralDetailReportQueryRq>"},
    {"type wins over names", 28, 13, 0,
     [](Report& r) {
       // Type 1 is written as AccountsPayable, and the name "Checking" added next is left out of
       // the aggregate.
       r.Filters()->AccountFilter()->SetTypeFilter(1);
       r.Filters()->AccountFilter()->FullNames()->Add("Checking");
       // Names come out in the order added, B before A and not sorted, and the IDs follow the
       // names.
       r.Filters()->ClassFilter()->FullNames()->Add("B");
       r.Filters()->ClassFilter()->FullNames()->Add("A");
       r.Filters()->ClassFilter()->ListIds()->Add("1");
     },
     "<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>"
     "<ReportAccountFilter><AccountTypeFilter>AccountsPayable</AccountTypeFilter></ReportAccountFilter>"
     "<ReportClassFilter><FullName>B</FullName><FullName>A</FullName><ListID>1</ListID></ReportClassFilter>"
     "</GeneralDetailReportQueryRq>"},
    {"custom detail defaults its twelve columns", 88, 13, 0, [](Report&) {},
     "<CustomDetailReportQueryRq><CustomDetailReportType>CustomTxnDetail</CustomDetailReportType>"
     "<SummarizeRowsBy>TotalOnly</SummarizeRowsBy><IncludeColumn>TxnType</IncludeColumn><IncludeColumn>Date</IncludeColumn>"
     "<IncludeColumn>TxnNumber</IncludeColumn><IncludeColumn>Name</IncludeColumn><IncludeColumn>Memo</IncludeColumn>"
     "<IncludeColumn>Account</IncludeColumn><IncludeColumn>Class</IncludeColumn><IncludeColumn>ClearedStatus</IncludeColumn>"
     "<IncludeColumn>SplitAccount</IncludeColumn><IncludeColumn>Debit</IncludeColumn><IncludeColumn>Credit</IncludeColumn>"
     "<IncludeColumn>OpenBalance</IncludeColumn></CustomDetailReportQueryRq>"},
    {"detail options, gates at 3.0, blank and unsupported columns passed over", 88, 3, 0,
     [](Report& r) {
       // Three columns are asked for and only Amount is written: the blank field and field 0 are
       // passed over. Because the request named columns itself, the twelve defaults do not step
       // in.
       r.ColumnHeaders()->Add(qbFldBlank);
       r.ColumnHeaders()->Add(qbFldAmount);
       r.ColumnHeaders()->Add(0);
       // Code 2 is written as SummaryOnly and posting code 3 as Posting. The rows were not given a
       // summary, so TotalOnly appears as the default.
       r.SetDetailLevelFilter(2);
       r.SetPostingStatusFilter(3);
       r.SetInUseAccountsOnly(true);
       r.SetBalanceAsOfReportEndDate(true);
     },
     "<CustomDetailReportQueryRq><CustomDetailReportType>CustomTxnDetail</CustomDetailReportType>"
     "<ReportDetailLevelFilter>SummaryOnly</ReportDetailLevelFilter><ReportPostingStatusFilter>Posting</ReportPostingStatusFilter>"
     "<SummarizeRowsBy>TotalOnly</SummarizeRowsBy><IncludeColumn>Amount</IncludeColumn>"
     "<IncludeAccounts>InUse</IncludeAccounts><ReportOpenBalanceAsOf>ReportEndDate</ReportOpenBalanceAsOf>"
     "</CustomDetailReportQueryRq>"},
    {"summary family options", 52, 13, 0,
     [](Report& r) {
       // Calendar 1 is written as FiscalYear, rows 2 as NonZero and columns 3 as All. The elements
       // stand in the order the request needs, whatever the order of the setters.
       r.SetSummarizeColumnsBy(qbRptColSortTotalOnly);
       r.SetIncludeSubColumns(true);
       r.SetReportCalendar(1);
       r.SetReturnRows(2);
       r.SetReturnColumns(3);
     },
     "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard</GeneralSummaryReportType>"
     "<SummarizeColumnsBy>TotalOnly</SummarizeColumnsBy><IncludeSubcolumns>true</IncludeSubcolumns>"
     "<ReportCalendar>FiscalYear</ReportCalendar><ReturnRows>NonZero</ReturnRows><ReturnCols>All</ReturnCols>"
     "</GeneralSummaryReportQueryRq>"},
};

TEST(ReportRequest, WritesEachFamilyAsQuickBooksTakesIt) {
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  for (const auto& c : kRequests) {
    SCOPED_TRACE(c.what);
    // The settings are made at version 13 because a setter may refuse a value the session's
    // version does not know, as the detail level does at 2.1. The case's own version is set just
    // before writing, so only the writer's choices are tested. Without this line the 2.0 case
    // would carry over into the settings of the next one.
    SetVersion(13);
    auto r = Report::Create();
    r->SetBaseReport(c.base);
    c.set(*r);
    SetVersion(c.major, c.minorTenths);
    EXPECT_EQ(r->SaveToXml(), c.xml);
  }
  SetVersion(13);
}

TEST(ReportRequest, DefaultsStayAndTimeAndBudgetSkipWhatTheyRefuse) {
  SetVersion(13);
  auto r = Report::Create();
  r->SetBaseReport(88);
  r->SaveToXml();
  // Saving puts the defaults into the report itself, not only into the text: the twelve columns
  // now count as set by the request. The second save must therefore find them and not append
  // another twelve.
  EXPECT_TRUE(r->ColumnHeaders()->UserSet());
  EXPECT_EQ(r->ColumnHeaders()->Count(), 12);
  EXPECT_EQ(r->SummarizeRowsBy(), qbRptColSortTotalOnly);
  std::string again = r->SaveToXml();
  EXPECT_EQ(r->ColumnHeaders()->Count(), 12);

  auto summary = Report::Create();
  auto table = modQBObjLib::EnumTable(voeReport);
  int customSummary = 0, time = 0, budget = 0;
  for (int code = 1; code <= 89; ++code) {
    auto t = std::dynamic_pointer_cast<rptDescriptor>(table->ItemAt(code))->ReportType();
    // Takes the first code of each family by its type, so the test does not depend on particular
    // report numbers. 0 means not found yet.
    if (t == ReportTypeCustomSummary && !customSummary) customSummary = code;
    if (t == ReportTypeTime && !time) time = code;
    if (t == ReportTypeBudget && !budget) budget = code;
  }
  summary->SetBaseReport(customSummary);
  std::string xml = summary->SaveToXml();
  // With nothing set, a custom summary gets a default for both columns and rows, columns first.
  // The column default stays in the report after saving, as the check below shows.
  EXPECT_NE(xml.find("<SummarizeColumnsBy>TotalOnly</SummarizeColumnsBy><SummarizeRowsBy>IncomeStatement</SummarizeRowsBy>"),
            std::string::npos);
  EXPECT_EQ(summary->SummarizeColumnsBy(), qbRptColSortTotalOnly);

  auto t = Report::Create();
  t->SetBaseReport(time);
  // A time report accepts these settings without an error and leaves the row and detail-level ones
  // out when it writes. The basis is still written.
  t->SetReturnRows(1);
  t->SetDetailLevelFilter(1);
  t->SetBasis("Cash");
  xml = t->SaveToXml();
  EXPECT_EQ(xml.find("ReturnRows"), std::string::npos);
  EXPECT_EQ(xml.find("ReportDetailLevelFilter"), std::string::npos);
  EXPECT_NE(xml.find("<ReportBasis>Cash</ReportBasis>"), std::string::npos);

  auto b = Report::Create();
  b->SetBaseReport(budget);
  b->SetBasis("Cash");
  // A budget report drops the macro, the basis and the class filter, and writes a FiscalYear that
  // nothing here has set.
  b->SetDateMacro(DateMacroThisYear);
  b->Filters()->ClassFilter()->FullNames()->Add("A");
  xml = b->SaveToXml();
  EXPECT_NE(xml.find("<FiscalYear>2003</FiscalYear>"), std::string::npos);
  EXPECT_EQ(xml.find("ReportBasis"), std::string::npos);
  EXPECT_EQ(xml.find("ReportDateMacro"), std::string::npos);
  EXPECT_EQ(xml.find("ReportClassFilter"), std::string::npos);
}

TEST(ReportRequest, RefusalsKeepTheOldValue) {
  auto r = Report::Create();
  // Runs the call and gives the error's number, or 0 when it raises nothing. An exception of
  // another type is not caught and fails the test.
  auto number = [](auto f) {
    try {
      f();
    } catch (const platform::ComponentError& e) {
      return e.Number;
    }
    return 0;
  };
  // No base report has been chosen, so there is no report to name in the request and saving
  // raises.
  EXPECT_EQ(number([&] { r->SaveToXml(); }), platform::HResult(0x80040A29u));
  r->SetBasis("Cash");
  EXPECT_EQ(number([&] { r->SetBasis("Modified"); }), platform::HResult(0x80040A2Au));
  EXPECT_EQ(r->Basis(), "Cash");
  // "None" is a valid value that clears the basis; it is not kept as text. "Modified" above is
  // refused and leaves "Cash" in place.
  r->SetBasis("None");
  EXPECT_EQ(r->Basis(), "");
  // At 2.1 the setter refuses the detail level straight away and the old 0 stays. Version 13 is
  // put back before the checks that follow.
  SetVersion(2, 1);
  EXPECT_EQ(number([&] { r->SetDetailLevelFilter(1); }), platform::HResult(0x800403EDu));
  EXPECT_EQ(r->DetailLevelFilter(), 0);
  SetVersion(13);
  r->SetBaseReport(28);
  r->Filters()->ClassFilter()->SetWithChildren(true);
  r->Filters()->ClassFilter()->FullNames()->Add("A");
  r->Filters()->ClassFilter()->ListIds()->Add("1");
  // WithChildren allows one name and one ID side by side, since the limit applies to each list by
  // itself. The second name added below breaks it, and the error comes on saving, not on adding.
  EXPECT_EQ(number([&] { r->SaveToXml(); }), 0);  // one name and one ID
  r->Filters()->ClassFilter()->FullNames()->Add("B");
  EXPECT_EQ(number([&] { r->SaveToXml(); }), platform::HResult(0x80040640u));
}

TEST(ReportRequest, SavedTextReadsBackIntoTheSameRequest) {
  SetVersion(13);
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  // Both values are tried, so a reader that always gave the two flags the same value would fail in
  // one of the rounds.
  for (bool flags : {false, true}) {
    auto r = Report::Create();
    r->SetBaseReport(88);
    r->SetSTartDate(OleDate::FromParts(2023, 1, 1));
    r->SetEndDate(OleDate::FromParts(2023, 3, 31));
    r->SetDateMacro(DateMacroCustom);
    // The name holds an ampersand and angle brackets, so it comes back unchanged only if writing
    // escapes it and reading decodes it exactly once.
    r->Filters()->EntityFilter()->FullNames()->Add("A & <B>");
    r->Filters()->ItemFilter()->SetTypeFilter(2);
    r->Filters()->TxnTypes()->Add(qbTxnInvoice);
    r->Filters()->TxnTypes()->Add(qbTxnBill);
    r->SetInUseAccountsOnly(flags);
    r->SetBalanceAsOfReportEndDate(flags);
    r->SetDetailLevelFilter(3);
    r->SetBasis("Accrual");
    r->ColumnHeaders()->Add(qbFldDate);
    r->ColumnHeaders()->Add(qbFldAmount);
    std::string saved = r->SaveToXml();

    auto back = Report::Create();
    back->LoadFromXml(saved);
    // Equal text shows that nothing written was lost. The members are checked as well, because
    // callers read those: the Custom macro, for one, has to be recovered although the text holds
    // only a period with two dates.
    EXPECT_EQ(back->SaveToXml(), saved);
    EXPECT_EQ(back->BaseReport(), 88);
    EXPECT_EQ(back->DateMacro(), DateMacroCustom);
    EXPECT_EQ(back->STartDate(), OleDate::FromParts(2023, 1, 1));
    EXPECT_EQ(back->InUseAccountsOnly(), flags);
    EXPECT_EQ(back->BalanceAsOfReportEndDate(), flags);
    EXPECT_EQ(back->Filters()->EntityFilter()->FullNames()->Item(platform::Variant(1)), "A & <B>");
    EXPECT_EQ(back->Filters()->TxnTypes()->Count(), 2);
  }
  // A declaration in front: nothing is read; text that does not parse is an error.
  auto r = Report::Create();
  r->LoadFromXml("<?xml version=\"1.0\"?><GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard"
                 "</GeneralSummaryReportType></GeneralSummaryReportQueryRq>");
  EXPECT_EQ(r->BaseReport(), 0);
  EXPECT_THROW(r->LoadFromXml("<GeneralSummaryReportQueryRq>"), platform::ComponentError);
}

// The day the clock is set to, the macro, then the first and last day expected, both included.
struct MacroCase {
  int y, m, d;
  std::int32_t macro;
  int sy, sm, sd, ey, em, ed;
};

TEST(ReportDateMacros, PeriodsFromTheClock) {
  // The days are chosen where a period meets an edge. On 31 March the last month has no 31st, so
  // it ends on the 28th or, in 2024, the 29th. From February the last quarter falls in the year
  // before, and from November the next one falls in the year after. Weeks run Sunday to Saturday,
  // so both 10 and 16 March 2024 give the same week. The next four weeks begin tomorrow and end 28
  // days later: 17 March to 14 April.
  const MacroCase cases[] = {
      {2024, 2, 15, DateMacroThisQuarter, 2024, 1, 1, 2024, 3, 31},
      {2024, 2, 15, DateMacroLastQuarter, 2023, 10, 1, 2023, 12, 31},
      {2024, 2, 15, DateMacroNextQuarter, 2024, 4, 1, 2024, 6, 30},
      {2024, 11, 30, DateMacroThisQuarter, 2024, 10, 1, 2024, 12, 31},
      {2024, 11, 30, DateMacroLastQuarter, 2024, 7, 1, 2024, 9, 30},
      {2024, 11, 30, DateMacroNextQuarter, 2025, 1, 1, 2025, 3, 31},
      {2023, 3, 31, DateMacroLastMonth, 2023, 2, 1, 2023, 2, 28},
      {2024, 3, 31, DateMacroLastMonth, 2024, 2, 1, 2024, 2, 29},
      {2023, 1, 31, DateMacroNextMonth, 2023, 2, 1, 2023, 2, 28},
      {2024, 3, 10, DateMacroThisWeek, 2024, 3, 10, 2024, 3, 16},  // a Sunday
      {2024, 3, 16, DateMacroThisWeek, 2024, 3, 10, 2024, 3, 16},  // a Saturday
      {2024, 3, 16, DateMacroNextFourWeeks, 2024, 3, 17, 2024, 4, 14},
      {2024, 3, 16, DateMacroLastWeekToDate, 2024, 3, 3, 2024, 3, 16},
      {2024, 1, 31, DateMacroThisMonth, 2024, 1, 1, 2024, 1, 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.m) + "/" + std::to_string(c.d) + " macro " + std::to_string(c.macro));
    platform::Clock::SetDate(OleDate::FromParts(c.y, c.m, c.d, 14, 30));
    auto r = Report::Create();
    r->SetDateMacro(c.macro);
    // The clock stands at 14:30, so only the day parts are compared and a time carried along in
    // the dates does not matter.
    EXPECT_EQ(r->STartDate().DatePart(), OleDate::FromParts(c.sy, c.sm, c.sd));
    EXPECT_EQ(r->EndDate().DatePart(), OleDate::FromParts(c.ey, c.em, c.ed));
  }
  // All, Custom and values outside the table leave dates the client set.
  auto r = Report::Create();
  r->SetSTartDate(OleDate::FromParts(2020, 5, 5));
  // 0 and 26 lie on either side of the table. They are stored as the macro without an error, and
  // just the working out of dates is left undone.
  for (std::int32_t m : {int(DateMacroAll), int(DateMacroCustom), 0, 26}) {
    r->SetDateMacro(m);
    EXPECT_EQ(r->DateMacro(), m);
    EXPECT_EQ(r->STartDate(), OleDate::FromParts(2020, 5, 5));
  }
}

}  // namespace
}  // namespace Pavimo60
