// The report picker's rules without its window: the build of a report from
// the choices on the tabs, the layout per catalogue report, the selection
// checks of OK, the rows of the filter lists and the messages of a refused
// run. Builds run on a session with the simulated QuickBooks, since the
// report refuses some options below qbXML 3.0.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/rptDescriptor.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptFilters.h"
#include "Pavimo60/reports/rptResults.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/pvIdList.h"
#include "fennick6/ReportPicker.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/TestEnv.h"

namespace Fennick6 {
namespace {

using namespace Pavimo60;
using platform::OleDate;

// A session on a small generated company of the given qbXML versions.
class PickerSession : public ::testing::Test {
 protected:
  // The clock is fixed before the company is generated and connected, because the period checks
  // expect dates counted from that day. An empty version list leaves supportedVersions empty; a
  // filled one limits what the session can agree on.
  void Open(std::vector<std::string> versions = {}) {
    platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));  // 14 November 2023
    path_ = (platform::testing::TestDir() / "picker.qbw").string();
    QbSim::HostInfo host;
    host.supportedVersions = std::move(versions);
    QbSim::GenerateOptions o;
    o.scale = 20;
    QbSim::Generate(path_, host, o);
    PavimoGlobals::QBConnection()->Connect("", "Picker", qbEnumFileOpenMode::DontCare, path_);
  }
  // The connection is reached through PavimoGlobals and not owned by the fixture, so it has to be
  // closed here or the next test's Open would meet a session that is still connected.
  void TearDown() override { PavimoGlobals::QBConnection()->CloseConnection(); }
  std::string path_;
};

// Call this after Open: the qbXML version is read from the live connection, and BuildReport
// decides by it whether detail level and posting status are passed on. Every case starts from
// these choices and changes only what it is about.
PickerChoices ProfitAndLoss() {
  PickerChoices c;
  c.baseReportName = "Profit And Loss Standard";
  c.dateMacro = 6;
  c.basisText = "Default";
  c.qbxmlVersion = PavimoGlobals::QBConnection()->qbxmlVersion();
  return c;
}

// Positions in the list start at 1, so the loop runs up to and including Count. The result keeps
// the list's order, which lets a case compare order as well as content.
std::vector<std::string> Names(const std::shared_ptr<pvIdList>& l) {
  std::vector<std::string> out;
  for (int i = 1; i <= l->Count(); ++i) out.push_back(l->Item(platform::Variant(i)));
  return out;
}

using BuildReportTest = PickerSession;

// Each case has up to three steps around one build: before puts old values on the report, choose
// alters the default choices, and check reads the report afterwards. The old values matter because
// a build may clear a property, overwrite it or leave it alone, and a new report alone could not
// tell these apart.
TEST_F(BuildReportTest, EachTabReachesItsPropertyUnderItsCondition) {
  Open();
  struct Case {
    const char* what;
    std::function<void(Report&)> before;  // what an earlier build or read-back left
    std::function<void(PickerChoices&)> choose;
    std::function<void(Report&)> check;
  } cases[] = {
      {"a budget report takes the budget parameters and nothing else",
       [](Report& r) {
         // These three old values have different fates: macro 9 and basis "Cash" must survive the
         // budget build, while the account type filter must be cleared to 0.
         r.SetDateMacro(9);
         r.SetBasis("Cash");
         r.Filters()->AccountFilter()->SetTypeFilter(3);
       },
       [](PickerChoices& c) {
         c.baseReportName = "Profit And Loss Budget Overview";
         // The year arrives as the text of a box and is converted by the build, so "2011" becomes
         // the number 2011. Text that is no number raises a type mismatch, as a later test shows.
         c.fiscalYearText = "2011";
         c.budgetCriterion = 2;
         c.budgetColumnsBy = 1;
         c.budgetRowsBy = 3;
         c.basisText = "Accrual";
         // An account filter is chosen on purpose although the report is a budget report; the type
         // filter must still end at 0.
         c.accounts.mode = FilterMode::ByType;
         c.accounts.typeRows = {"Expense"};
       },
       [](Report& r) {
         EXPECT_EQ(r.BaseReport(), 75);
         EXPECT_EQ(r.BudgetFiscalYear(), 2011);
         EXPECT_EQ(r.BudgetCriterion(), 2);
         EXPECT_EQ(r.BudgetSummarizeColumnsBy(), 1);
         EXPECT_EQ(r.BudgetSummarizeRowsBy(), 3);
         EXPECT_EQ(r.Filters()->AccountFilter()->TypeFilter(), 0);
         // The choices say macro 6 and "Accrual", so reading 9 and "Cash" proves that the build
         // did not touch these two properties.
         EXPECT_EQ(r.DateMacro(), 9);
         EXPECT_EQ(r.Basis(), "Cash");
       }},
      {"accounts by name: the full names in row order, sub-accounts as checked",
       nullptr,
       [](PickerChoices& c) {
         c.accounts.mode = FilterMode::ByName;
         c.accounts.names = {"Checking", "Utilities:Gas"};
         c.accounts.withChildren = true;
         // A type row is still selected while the mode is ByName. The mode decides which side
         // counts, so the type filter must stay 0.
         c.accounts.typeRows = {"Bank"};
       },
       [](Report& r) {
         auto& f = *r.Filters()->AccountFilter();
         EXPECT_EQ(Names(f.FullNames()), (std::vector<std::string>{"Checking", "Utilities:Gas"}));
         EXPECT_TRUE(f.WithChildren());
         EXPECT_EQ(f.TypeFilter(), 0);
       }},
      {"\"All\" with rows still selected and an old filter: nothing",
       [](Report& r) { r.Filters()->EntityFilter()->FullNames()->Add("Old Customer"); },
       [](PickerChoices& c) {
         // No mode is set here, so the filters stay on their default. The selected rows must then
         // have no effect, and "Old Customer" from the earlier build must be removed.
         c.accounts.typeRows = {"Bank"};
         c.accounts.names = {"Checking"};
         c.names.names = {"Smith"};
       },
       [](Report& r) {
         EXPECT_EQ(r.Filters()->AccountFilter()->FullNames()->Count(), 0);
         EXPECT_EQ(r.Filters()->AccountFilter()->TypeFilter(), 0);
         EXPECT_EQ(r.Filters()->EntityFilter()->FullNames()->Count(), 0);
       }},
      {"names and items by type, classes by name",
       nullptr,
       [](PickerChoices& c) {
         c.names.mode = FilterMode::ByType;
         c.names.typeRows = {"Vendor"};
         c.items.mode = FilterMode::ByType;
         c.items.typeRows = {"Service"};
         c.classes.mode = FilterMode::ByName;
         c.classes.names = {"East"};
         c.classes.withChildren = true;
       },
       [](Report& r) {
         EXPECT_EQ(r.Filters()->EntityFilter()->TypeFilter(), PavimoGlobals::eVal("Vendor", voeEntityType));
         // If the lookup of "Vendor" gave 0, the line above would also pass with a filter that was
         // never set. This check rules that out.
         EXPECT_NE(r.Filters()->EntityFilter()->TypeFilter(), 0);
         EXPECT_EQ(r.Filters()->ItemFilter()->TypeFilter(), PavimoGlobals::eVal("Service", voeItemType));
         EXPECT_EQ(Names(r.Filters()->ClassFilter()->FullNames()), std::vector<std::string>{"East"});
         EXPECT_TRUE(r.Filters()->ClassFilter()->WithChildren());
       }},
      {"three transaction types in row order",
       nullptr,
       [](PickerChoices& c) {
         c.txnByType = true;
         c.txnTypeRows = {"Invoice", "Bill", "Time Tracking"};
       },
       [](Report& r) {
         auto& t = *r.Filters()->TxnTypes();
         ASSERT_EQ(t.Count(), 3);
         // The types must come out in the order of the selected rows, so each position is compared
         // separately: 1 is Invoice, 2 is Bill and 3 is Time Tracking.
         EXPECT_EQ(t.Item(platform::Variant(1)), PavimoGlobals::eVal("Invoice", voeTxnType));
         EXPECT_EQ(t.Item(platform::Variant(2)), PavimoGlobals::eVal("Bill", voeTxnType));
         EXPECT_EQ(t.Item(platform::Variant(3)), PavimoGlobals::eVal("Time Tracking", voeTxnType));
       }},
      {"selected columns",
       nullptr,
       [](PickerChoices& c) {
         c.columnsSelected = true;
         c.columnRows = {"Date", "Amount"};
       },
       [](Report& r) {
         auto& h = *r.ColumnHeaders();
         ASSERT_EQ(h.Count(), 2);
         // UserSet tells requested columns from columns that merely exist in the collection, so it
         // is checked together with the count.
         EXPECT_TRUE(h.UserSet());
         EXPECT_EQ(h.At(1)->Field, PavimoGlobals::eVal("Date", voeReportField));
         EXPECT_EQ(h.At(2)->Field, PavimoGlobals::eVal("Amount", voeReportField));
       }},
      {"\"Default\" columns empty what an earlier build asked for",
       [](Report& r) { r.ColumnHeaders()->Add(qbFldDate); },
       [](PickerChoices& c) { c.columnRows = {"Amount"}; },
       [](Report& r) {
         // The "Amount" row is selected but columnsSelected is not set, so the row is ignored. The
         // date column added beforehand must go as well, together with the UserSet mark.
         EXPECT_EQ(r.ColumnHeaders()->Count(), 0);
         EXPECT_FALSE(r.ColumnHeaders()->UserSet());
       }},
      {"custom dates come from the boxes",
       nullptr,
       [](PickerChoices& c) {
         // Only this macro value makes the build read the two date boxes; the next case fills the
         // same boxes under macro 6 and they are ignored.
         c.dateMacro = DateMacroCustom;
         c.fromDate = OleDate::FromParts(2022, 2, 3);
         c.toDate = OleDate::FromParts(2022, 5, 6);
       },
       [](Report& r) {
         EXPECT_EQ(r.STartDate(), OleDate::FromParts(2022, 2, 3));
         EXPECT_EQ(r.EndDate(), OleDate::FromParts(2022, 5, 6));
       }},
      {"another period takes the macro's dates, whatever the boxes show",
       nullptr,
       [](PickerChoices& c) {
         c.fromDate = OleDate::FromParts(2022, 2, 3);
         c.toDate = OleDate::FromParts(2022, 5, 6);
       },
       [](Report& r) {
         EXPECT_EQ(r.DateMacro(), 6);
         // With the clock at 14 November 2023, macro 6 gives 1 to 14 November. February or May
         // here would mean that the boxes had been read.
         EXPECT_EQ(r.STartDate().Parts().month, 11);
         EXPECT_EQ(r.STartDate().Parts().day, 1);
         EXPECT_EQ(r.EndDate().Parts().day, 14);
       }},
      {"basis Cash; calendar Tax Year; rows, columns and summaries by index",
       nullptr,
       [](PickerChoices& c) {
         c.basisText = "Cash";
         c.calendarShown = true;
         // The index is passed on unchanged, so 3 in the list becomes 3 on the report. The same
         // goes for rows 2, columns 3 and column summary 13 below.
         c.calendarIndex = 3;
         c.rowsToIncludeShown = true;
         c.rowsToInclude = 2;
         c.columnsFrameShown = true;
         c.columnsToInclude = 3;
         c.summarizeColumnsBy = 13;
         c.includeSubColumns = true;
       },
       [](Report& r) {
         EXPECT_EQ(r.Basis(), "Cash");
         EXPECT_EQ(r.ReportCalendar(), 3);
         EXPECT_EQ(r.ReturnRows(), 2);
         EXPECT_EQ(r.ReturnColumns(), 3);
         EXPECT_EQ(r.SummarizeColumnsBy(), 13);
         EXPECT_TRUE(r.IncludeSubColumns());
       }},
      {"basis Default is empty; calendar Default keeps the old one; hidden frames are not read",
       [](Report& r) {
         // The old values are set so that clearing and keeping can be told apart: "Default"
         // empties the basis, but index 0 of the calendar leaves the old 1 in place.
         r.SetBasis("Accrual");
         r.SetReportCalendar(1);
         r.SetSummarizeRowsBy(4);
       },
       [](PickerChoices& c) {
         c.calendarShown = true;
         c.calendarIndex = 0;
         // rowsToIncludeShown stays off, so this 3 must not reach the report and ReturnRows stays
         // 0. In the same way the 7 below must not replace the old row summary of 4.
         c.rowsToInclude = 3;
         c.summarizeRowsBy = 7;
       },
       [](Report& r) {
         EXPECT_EQ(r.Basis(), "");
         EXPECT_EQ(r.ReportCalendar(), 1);
         EXPECT_EQ(r.ReturnRows(), 0);
         EXPECT_EQ(r.SummarizeRowsBy(), 4);
       }},
      {"a hidden in-use box is not read",
       nullptr,
       [](PickerChoices& c) { c.inUseOnly = true; },
       [](Report& r) { EXPECT_FALSE(r.InUseAccountsOnly()); }},
      {"shown and turned off, open balance and in-use clear what a read-back set",
       [](Report& r) {
         // Both properties start as true, because on a new report a false result would not show
         // whether the build had written anything.
         r.SetBalanceAsOfReportEndDate(true);
         r.SetInUseAccountsOnly(true);
       },
       [](PickerChoices& c) {
         // Only the shown flags are set, and the two options themselves stay off. A visible box
         // that is off writes false, while a hidden one is not read at all.
         c.openBalanceShown = true;
         c.inUseShown = true;
       },
       [](Report& r) {
         EXPECT_FALSE(r.BalanceAsOfReportEndDate());
         EXPECT_FALSE(r.InUseAccountsOnly());
       }},
      {"detail level and posting status at 3.0 or more",
       nullptr,
       [](PickerChoices& c) {
         // This case relies on Open without a version list, which gives a session of at least 3.0.
         // On a 2.1 session both values would be left out.
         c.detailLevel = 2;
         c.postingStatus = 1;
       },
       [](Report& r) {
         EXPECT_EQ(r.DetailLevelFilter(), 2);
         EXPECT_EQ(r.PostingStatusFilter(), 1);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new report for each case keeps the settings of one case from reaching the next, so the
    // cases can be reordered or removed freely.
    auto report = Report::Create();
    // A nullptr in the table becomes an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (c.before) c.before(*report);
    auto choices = ProfitAndLoss();
    c.choose(choices);
    BuildReport(choices, *report);
    c.check(*report);
  }
}

TEST_F(BuildReportTest, ASessionBelowThreeLeavesOutDetailLevelAndPostingStatus) {
  // The highest version offered becomes the session's version, here 2.1, which is just below the
  // 3.0 that the two options need.
  Open({"1.0", "1.1", "2.0", "2.1"});
  ASSERT_EQ(PavimoGlobals::QBConnection()->qbxmlVersion(), "2.1");
  auto choices = ProfitAndLoss();
  choices.detailLevel = 2;
  choices.postingStatus = 1;
  auto report = Report::Create();
  BuildReport(choices, *report);
  // The choices hold 2 and 1, so zeros mean that the build skipped both. The base report checked
  // below shows that the rest of the build still ran.
  EXPECT_EQ(report->DetailLevelFilter(), 0);
  EXPECT_EQ(report->PostingStatusFilter(), 0);
  EXPECT_EQ(report->BaseReport(), qbRptProfitAndLossStandard);

  // A fiscal year that is not a number stops the build of a budget report.
  choices.baseReportName = "Balance Sheet Budget Overview";
  // The same choices are used again with a budget report, since only that kind of report reads the
  // fiscal year text.
  choices.fiscalYearText = "next";
  try {
    BuildReport(choices, *report);
    // Reached only when the build raises nothing; without this line a build that accepted "next"
    // would pass unnoticed.
    FAIL() << "built";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kTypeMismatch);
  }
}

// Fetches a catalogue entry by its report code. The dynamic cast gives null when the entry is not
// an rptDescriptor, so the codes in the table below must be those of catalogue reports.
std::shared_ptr<rptDescriptor> Catalogue(int code) {
  return std::dynamic_pointer_cast<rptDescriptor>(PavimoGlobals::QBConnection()->AvailableReports()->ItemAt(code));
}

// No company is opened here. The descriptors come from the connection's catalogue, and
// LayoutForReport works out tabs, frames and positions from the descriptor alone.
TEST(ReportLayout, SixLayoutsAndFourFlags) {
  using Rows = std::array<bool, 6>;
  struct Case {
    int code;
    bool accountsTab, otherTabs, budget, calendar, openBalance, inUse, date;
    // One flag for each frame of the rows and columns tab, by index. Rows{0, 1, 1, 0, 1, 0} shows
    // frames 1, 2 and 4, and Rows{} shows none.
    Rows rowCol;
    // The top goes with the flags: in this table 240 belongs to the rows where frame 4 is on, and
    // 1320 to those with frame 5 and to the budget report. The report with neither frame and no
    // budget has 0 for both numbers.
    int rowsHeight, rowsTop;
    bool summarizeRows, forceNames, forceAccounts;
  } cases[] = {
      // Budget: every filter tab off, the budget frame, no frame of tab 6.
      {qbRptProfitAndLossBudgetVsActual, false, false, true, false, true, true, true, Rows{}, 1325, 1320, false, false, false},
      // Time: the accounts tab off; "Rows to Include" in the place of "Summarize Rows By".
      {qbRptTimeByName, false, true, false, false, true, false, true, Rows{0, 1, 1, 0, 1, 0}, 1325, 240, false, false, false},
      {qbRptPhysicalInventoryWorksheet, true, true, false, false, false, false, false, Rows{0, 1, 1, 0, 1, 0}, 1325, 240, false, false, false},
      {qbRptInventoryValuationSummary, true, true, false, false, false, false, true, Rows{0, 1, 1, 0, 1, 0}, 1325, 240, false, false, false},
      {qbRptProfitAndLossStandard, true, true, false, true, false, false, true, Rows{0, 1, 1, 0, 1, 0}, 1325, 240, false, false, false},
      {qbRptMissingChecks, true, true, false, false, true, true, true, Rows{1, 0, 1, 1, 0, 1}, 1325, 1320, false, false, true},
      {qbRptJobProfitabilityDetail, true, true, false, false, false, false, true, Rows{0, 1, 0, 0, 0, 0}, 0, 0, false, true, false},
      {qbRptCustomSummary, true, true, false, false, true, true, true, Rows{0, 1, 1, 0, 0, 1}, 1325, 1320, true, false, false},
      {qbRptCustomDetail, true, true, false, false, true, true, true, Rows{1, 0, 1, 1, 0, 1}, 1325, 1320, false, false, false},
      {qbRptAPAgingSummary, true, true, false, false, true, true, true, Rows{1, 0, 1, 1, 0, 1}, 1325, 1320, false, false, false},
      {qbRptPayrollSummary, true, true, false, true, false, false, true, Rows{0, 1, 1, 0, 1, 0}, 1325, 240, false, false, false},
  };
  for (const auto& c : cases) {
    auto d = Catalogue(c.code);
    SCOPED_TRACE(d->Description());
    auto l = LayoutForReport(*d);
    EXPECT_TRUE(l.known);
    EXPECT_EQ(l.tabEnabled[kTabAccounts], c.accountsTab);
    // The names tab up to the rows and columns tab are switched together, so one flag in the table
    // covers them. The loop needs the tab constants to be consecutive.
    for (int t = kTabNames; t <= kTabRowsCols; ++t) EXPECT_EQ(l.tabEnabled[t], c.otherTabs) << t;
    EXPECT_EQ(l.frameBudget, c.budget);
    EXPECT_EQ(l.frameCalendar, c.calendar);
    EXPECT_EQ(l.frameOpenBalance, c.openBalance);
    EXPECT_EQ(l.checkInUse, c.inUse);
    EXPECT_EQ(l.frameDate, c.date);
    EXPECT_EQ(l.rowCol, c.rowCol);
    EXPECT_FALSE(l.rowCol[4] && l.rowCol[5]);  // "Rows" holds one of its two frames
    EXPECT_EQ(l.rowsFrameHeight, c.rowsHeight);
    EXPECT_EQ(l.rowsToIncludeTop, c.rowsTop);
    EXPECT_EQ(l.summarizeRowsEnabled, c.summarizeRows);
    EXPECT_EQ(l.nameFilterForced, c.forceNames);
    EXPECT_EQ(l.accountFilterForced, c.forceAccounts);
  }
  // A report type the picker does not know keeps the previous layout; its
  // flags still apply.
  auto odd = rptDescriptor::Create();
  // Nothing but these two flags is set on the descriptor, so its type matches no layout. The
  // calendar and date results below can therefore come only from the flags.
  odd->SetNoCalendarAllowed(true);
  odd->SetNoDateAllowed(true);
  auto l = LayoutForReport(*odd);
  EXPECT_FALSE(l.known);
  EXPECT_TRUE(l.calendarForcedOff);
  EXPECT_FALSE(l.frameDate);
  EXPECT_FALSE(l.frameBudget);
}

// OptionOf turns the index of an option button into its tab and mode, and OptionIndex does the
// reverse. Each row checks both directions, so a change to one function must be matched in the
// other.
TEST(ReportFilterOptions, EachOptionItsTabModeAndSides) {
  struct Case {
    int index, tab;
    FilterMode mode;
    bool company;
  } cases[] = {
      {0, kTabAccounts, FilterMode::All, false},   {1, kTabAccounts, FilterMode::ByType, false},
      {2, kTabAccounts, FilterMode::ByName, true}, {3, kTabNames, FilterMode::All, false},
      {4, kTabNames, FilterMode::ByType, false},   {5, kTabNames, FilterMode::ByName, true},
      {6, kTabItems, FilterMode::ByName, true},    {7, kTabItems, FilterMode::ByType, false},
      {8, kTabItems, FilterMode::All, false},      {9, kTabTransactions, FilterMode::All, false},
      {10, kTabTransactions, FilterMode::ByType, false}, {11, kTabRowsCols, FilterMode::ByName, false},
      {12, kTabRowsCols, FilterMode::All, false},  {13, kTabClasses, FilterMode::All, false},
      {15, kTabClasses, FilterMode::ByName, true},
  };
  for (const auto& c : cases) {
    auto o = OptionOf(c.index);
    // Must be an ASSERT, because the result is dereferenced in the next lines.
    ASSERT_TRUE(o) << c.index;
    EXPECT_EQ(o->tab, c.tab) << c.index;
    EXPECT_EQ(o->mode, c.mode) << c.index;
    EXPECT_EQ(o->needsCompanyFile, c.company) << c.index;
    EXPECT_EQ(OptionIndex(c.tab, c.mode), c.index);
  }
  // Classes have "All" at 13 and "by name" at 15 but no choice by type. Index 14 therefore gives
  // no option, and the reverse lookup gives -1.
  EXPECT_FALSE(OptionOf(14));
  EXPECT_EQ(OptionIndex(kTabClasses, FilterMode::ByType), -1);
  // At most one side is open at a time: "All" opens neither, ByType only the types and ByName only
  // the names.
  EXPECT_FALSE(SidesFor(FilterMode::All).typeSide || SidesFor(FilterMode::All).nameSide);
  EXPECT_TRUE(SidesFor(FilterMode::ByType).typeSide && !SidesFor(FilterMode::ByType).nameSide);
  EXPECT_TRUE(!SidesFor(FilterMode::ByName).typeSide && SidesFor(FilterMode::ByName).nameSide);
}

TEST(ReportOkChecks, RequiredSelectionsRefuseEmptyFiltersFallBackToAll) {
  using M = FilterMode;
  struct Case {
    int tab;
    bool required;
    M mode;
    // The numbers of rows selected on the type side and on the name side. Only the side of the
    // current mode counts: accounts by type with 0 types and 3 names still fall back to "All".
    int types, names;
    // The two outcomes exclude each other in this table. A required but empty selection is refused
    // for accounts and names, while for items it falls back. Classes and the rows and columns tab
    // do neither, even when empty.
    bool refuse, fallBack;
    const char* message;
  } cases[] = {
      {kTabAccounts, true, M::ByName, 0, 0, true, false, "This report requires an account selection."},
      {kTabAccounts, true, M::ByName, 0, 1, false, false, ""},
      {kTabNames, true, M::ByName, 0, 0, true, false, "This report requires an entity selection."},
      {kTabAccounts, false, M::ByType, 0, 3, false, true, ""},
      {kTabAccounts, false, M::ByName, 1, 0, false, true, ""},
      {kTabAccounts, false, M::ByName, 0, 1, false, false, ""},
      {kTabNames, false, M::ByName, 0, 0, false, true, ""},
      {kTabNames, false, M::All, 0, 0, false, false, ""},
      {kTabItems, true, M::ByName, 0, 0, false, true, ""},
      {kTabItems, false, M::ByType, 0, 0, false, true, ""},
      {kTabItems, false, M::ByType, 1, 0, false, false, ""},
      {kTabTransactions, false, M::ByType, 0, 0, false, true, ""},
      {kTabTransactions, false, M::ByType, 2, 0, false, false, ""},
      {kTabClasses, false, M::ByName, 0, 0, false, false, ""},
      {kTabRowsCols, false, M::ByName, 0, 0, false, false, ""},
  };
  for (const auto& c : cases) {
    auto r = CheckSelection(c.tab, c.required, c.mode, c.types, c.names);
    SCOPED_TRACE(std::to_string(c.tab) + " " + std::to_string(int(c.mode)));
    EXPECT_EQ(r.refuse, c.refuse);
    EXPECT_EQ(r.fallBackToAll, c.fallBack);
    EXPECT_EQ(r.message, c.message);
    // showTab has a meaning only with a refusal, where it names the tab that lacks the selection,
    // so it is not compared in the other cases.
    if (c.refuse) {
      EXPECT_EQ(r.showTab, c.tab);
    }
  }
}

// For 3110 the column name starts after 22 characters, the length of the text up to and including
// the first quote, and ends at the next quote or at the end of the text. For 3151 the element
// follows 30 leading characters, and an unknown one returns the description as it is. Other
// numbers are appended to the description, so 500 gives "Something else 500".
TEST(ReportRunErrors, TheMessageChosenByNumberAndDescription) {
  struct Case {
    std::int32_t number;
    const char* description;
    const char* message;
  } cases[] = {
      {3110, "The IncludeColumn of \"WageBase\" is not valid", "The column: WageBase is not valid for this report."},
      {3110, "0123456789012345678901Amount\" was refused", "The column: Amount is not valid for this report."},
      {3110, "0123456789012345678901NoQuote", "The column: NoQuote is not valid for this report."},
      {3261, "x", "A column you selected requires permission to access personal data which you are not entitled for."},
      {platform::HResult(0x80040400u), "x", "Your filter combinations are invalid for this request."},
      {3151, "The query request has not beenEntityFilter element", "Entity filters are not valid for this report."},
      {3151, "012345678901234567890123456789AccountFilter", "Account filters are not valid for this report."},
      {3151, "012345678901234567890123456789TxnTypeFilter", "Transaction filters are not valid for this report."},
      {3151, "012345678901234567890123456789SummarizeColumnsBy", "Summarize columns by selection is invalid for this report."},
      {3151, "012345678901234567890123456789RowsToInclude", "Rows to include selection is invalid for this report."},
      {3151, "012345678901234567890123456789izeRowsBy", "Summarize rows by selection is invalid for this report."},
      {3151, "012345678901234567890123456789Other", "012345678901234567890123456789Other"},
      {500, "Something else", "Something else 500"},
      {platform::HResult(0x8004040Cu), "Lost", "Lost -2147220468"},
  };
  // Error numbers are signed 32-bit values, so 0x8004040C appears in the message as -2147220468.
  for (const auto& c : cases) EXPECT_EQ(RunErrorMessage(c.number, c.description), c.message) << c.description;
}

TEST(ReportGroups, CatalogueReportsUnderTheirGroupsInOrder) {
  auto qb = PavimoGlobals::QBConnection();
  auto rows = ReportGroupRows(*qb->ReportGroups(), *qb->AvailableReports());
  // An ASSERT, since rows[0] and rows[10] are read below and would be out of range in a shorter
  // result.
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0].Name, "Company & Financial");
  EXPECT_EQ(rows[0].Reports.front(), "Balance Sheet Detail");
  EXPECT_EQ(rows[10].Name, "Budgets & Forecasts");
  EXPECT_EQ(rows[10].Reports.size(), 5u);
  std::size_t listed = 0;
  // Adding up the lists guards against reports that are dropped or listed twice, which the checks
  // on single groups would not notice.
  for (const auto& r : rows) listed += r.Reports.size();
  EXPECT_EQ(listed, 89u);

  auto catalogue = PVEnum::Create();
  auto lost = rptDescriptor::Create();
  lost->SetCode(1);
  lost->SetDescription("Nowhere");
  // 40 matches none of the groups, so this report has no row to go to. The group rows are still
  // returned, each with an empty list.
  lost->SetReportGroup(qbEnumReportGroups(40));
  catalogue->AddObject(lost);
  auto none = ReportGroupRows(*qb->ReportGroups(), *catalogue);
  for (const auto& r : none) EXPECT_TRUE(r.Reports.empty()) << r.Name;
}

TEST(ReportFilterRows, IndentsKindsAndMatchTexts) {
  // Each level indents by four spaces, so depth 2 gives eight. The text shows the short name,
  // while the key holds the full name used for matching.
  EXPECT_EQ(TreeRow(2, "Gas", "Utilities:Heat:Gas").text, "        Gas");
  EXPECT_EQ(TreeRow(0, "1000 \xC2\xB7 Checking", "Checking").key, "Checking");
  struct Case {
    // The indent follows the colons in the full name: "Smith:Oak Street" has one and gets four
    // spaces. A customer below another is shown as "Job", while an item keeps its kind. Without a
    // full name, as for "Labor", the plain name becomes the key.
    const char *full, *kind, *name;
    bool items;
    const char *text, *key;
  } cases[] = {
      {"Smith", "Customer", "Smith", false, "Smith\tCustomer", "Smith"},
      {"Smith:Oak Street", "Customer", "Oak Street", false, "    Oak Street\tJob", "Smith:Oak Street"},
      {"Acme", "Vendor", "Acme", false, "Acme\tVendor", "Acme"},
      {"", "Service", "Labor", true, "Labor\tService", "Labor"},
      {"Parts:Bolt", "Inventory", "Bolt", true, "    Bolt\tInventory", "Parts:Bolt"},
  };
  for (const auto& c : cases) {
    auto r = EntryRow(c.full, c.kind, c.name, c.items);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.key, c.key);
  }
  // The account number and the middle dot, C2 B7 in UTF-8, are cut off because the full names used
  // as keys do not contain them. A name without that separator comes back unchanged.
  EXPECT_EQ(NameForMatch("1000 \xC2\xB7 Checking"), "Checking");
  EXPECT_EQ(NameForMatch("Utilities:Gas"), "Utilities:Gas");
}

}  // namespace
}  // namespace Fennick6
