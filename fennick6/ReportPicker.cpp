/*
 * Turns what a user picks in the report picker into a report request and works out what the picker
 * may offer for a given report. LayoutForReport derives the usable tabs and frames from a report's
 * descriptor, CheckSelection judges the selection on a filter tab, and BuildReport writes the
 * choices into the report, clearing old filters before it sets new ones. OptionOf is the one table
 * that links option numbers to tabs and modes, and OptionIndex searches it in reverse. The other
 * functions shape list rows, names and error texts.
 */
#include "fennick6/ReportPicker.h"

#include <algorithm>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/rptDescriptor.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptFilters.h"
#include "Pavimo60/reports/rptResults.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/pvIdList.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Fennick6 {

using Pavimo60::PavimoGlobals;

namespace {

// A middle dot in UTF-8 with a space on each side, four bytes in all; NameForMatch skips it by
// that byte length.
constexpr const char* kMiddleDotSeparator = " \xC2\xB7 ";

// The list is emptied first, so names from an earlier build do not mix with the new ones.
void ApplyNames(const FilterChoice& c, Pavimo60::rptNameFilter& f) {
  f.FullNames()->Clear();
  for (const auto& n : c.names) f.FullNames()->Add(n);
  f.SetWithChildren(c.withChildren);
}

// Mode All writes nothing, so the caller has to clear the filters beforehand or an old choice
// would stay in force.
void ApplyTyped(const FilterChoice& c, Pavimo60::rptTypedFilter& f, std::int32_t typeTable) {
  if (c.mode == FilterMode::ByType) {
    for (const auto& row : c.typeRows) f.SetTypeFilter(PavimoGlobals::eVal(row, typeTable));
  } else if (c.mode == FilterMode::ByName) {
    ApplyNames(c, f);
  }
}

}  // namespace

std::string ReportLogPath() {
  return PavimoGlobals::GetDataPath().ToString() + "/Kelvaro/" + kReportLogFile;
}

// Compared as a number, so "13.0" ranks above 3.0, which a text comparison would get wrong. Text
// that does not parse counts as 0.0, below every version BuildReport asks for.
double VersionNumber(const std::string& qbxmlVersion) {
  return platform::ParseDouble(platform::Trim(qbxmlVersion)).value_or(0.0);
}

void BuildReport(const PickerChoices& c, Pavimo60::Report& report) {
  using namespace Pavimo60;
  const std::int32_t code = PavimoGlobals::eVal(c.baseReportName, voeReport);
  report.SetBaseReport(code);
  auto entry = PavimoGlobals::QBConnection()->AvailableReports()->ItemAt(code);
  // An entry that is no rptDescriptor gives null here and is handled as an ordinary, non-budget
  // report.
  auto descriptor = std::dynamic_pointer_cast<rptDescriptor>(entry);
  auto& filters = *report.Filters();
  if (descriptor && descriptor->ReportGroup() == qbRptGrpBudgetsAndForecasts) {
    filters.Clear();
    auto year = platform::ParseInt(platform::Trim(c.fiscalYearText));
    // The report stores a 16-bit year, so "40000" is refused just like text that is no number. The
    // base report is already set and the filters are already cleared when this raises.
    if (!year || *year < INT16_MIN || *year > INT16_MAX) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
    report.SetBudgetFiscalYear(std::int16_t(*year));
    report.SetBudgetCriterion(c.budgetCriterion);
    report.SetBudgetSummarizeColumnsBy(c.budgetColumnsBy);
    report.SetBudgetSummarizeRowsBy(c.budgetRowsBy);
    // A budget report takes only the four settings above; columns, dates, basis and detail level
    // are not written for it.
    return;
  }
  filters.Clear();
  ApplyTyped(c.accounts, *filters.AccountFilter(), voeReportAccountFilters);
  ApplyTyped(c.names, *filters.EntityFilter(), voeEntityType);
  ApplyTyped(c.items, *filters.ItemFilter(), voeItemType);
  // Classes have no type table, so a choice by name is the only one that sets anything.
  if (c.classes.mode == FilterMode::ByName) ApplyNames(c.classes, *filters.ClassFilter());
  if (c.txnByType) {
    filters.TxnTypes()->Clear();
    for (const auto& row : c.txnTypeRows) filters.TxnTypes()->Add(PavimoGlobals::eVal(row, voeTxnType));
  }
  // "Default" columns ask for none, whatever an earlier build or run left.
  auto& headers = *report.ColumnHeaders();
  headers.Clear();
  if (c.columnsSelected)
    for (const auto& row : c.columnRows) headers.Add(PavimoGlobals::eVal(row, voeReportField));

  report.SetDateMacro(c.dateMacro);
  // From and to dates are written only for a custom range; with any other macro the report's dates
  // are not touched here.
  if (report.DateMacro() == DateMacroCustom) {
    report.SetSTartDate(c.fromDate);
    report.SetEndDate(c.toDate);
  }
  // From here on a setting whose control is not shown is left as the report has it.
  if (c.openBalanceShown) report.SetBalanceAsOfReportEndDate(c.openBalanceAtReportEnd);
  if (c.inUseShown) report.SetInUseAccountsOnly(c.inUseOnly);
  if (c.calendarShown && c.calendarIndex >= 1) report.SetReportCalendar(c.calendarIndex);
  // A negative index means no choice and is passed over, while 0 is a real choice. The calendar
  // above differs: there the choices start at 1.
  if (c.rowsToIncludeShown && c.rowsToInclude >= 0) report.SetReturnRows(c.rowsToInclude);
  if (c.columnsFrameShown) {
    if (c.columnsToInclude >= 0) report.SetReturnColumns(c.columnsToInclude);
    if (c.summarizeColumnsBy >= 0) report.SetSummarizeColumnsBy(c.summarizeColumnsBy);
    report.SetIncludeSubColumns(c.includeSubColumns);
  }
  if (c.summarizeRowsShown && c.summarizeRowsBy >= 0) report.SetSummarizeRowsBy(c.summarizeRowsBy);
  // Only these two exact spellings go through; anything else, even "cash", sets an empty basis,
  // which also replaces one left by an earlier build.
  report.SetBasis(c.basisText == "Cash" || c.basisText == "Accrual" ? c.basisText : std::string());
  if (VersionNumber(c.qbxmlVersion) >= 3.0) {
    report.SetDetailLevelFilter(c.detailLevel);
    report.SetPostingStatusFilter(c.postingStatus);
  }
}

// Works in two steps: the report type picks a base layout, then the descriptor's own flags adjust
// it. The flags have to come last because they overrule the type.
PickerLayout LayoutForReport(const Pavimo60::rptDescriptor& d) {
  using namespace Pavimo60;
  PickerLayout l;
  l.known = true;
  // Entry 0 is off in either case; only the six entries after it follow the argument.
  auto tabs = [&](bool on) { l.tabEnabled = {false, on, on, on, on, on, on}; };
  auto rows = [&](std::array<bool, 6> r, int height, int top) {
    l.rowCol = r;
    l.rowsFrameHeight = height;
    l.rowsToIncludeTop = top;
  };
  switch (d.ReportType()) {
    case ReportTypeAging:
    case ReportTypeCustomDetail:
    case ReportTypeGeneralDetail:
    case ReportTypePayrollDetail:
      tabs(true);
      l.frameOpenBalance = l.checkInUse = true;
      rows({true, false, true, true, false, true}, 1325, 1320);
      break;
    // All tabs are off, in keeping with BuildReport, which clears the filters for budgets. The
    // tests differ, though: this one goes by report type, that one by report group.
    case ReportTypeBudget:
      tabs(false);
      l.frameBudget = true;
      l.frameOpenBalance = l.checkInUse = true;
      rows({}, 1325, 1320);
      break;
    case ReportTypeCustomSummary:
      tabs(true);
      l.frameOpenBalance = l.checkInUse = true;
      rows({false, true, true, false, false, true}, 1325, 1320);
      // Custom summaries are the only type that switches this on.
      l.summarizeRowsEnabled = true;
      break;
    case ReportTypeGeneralSummary:
    case ReportTypePayrollSummary:
      tabs(true);
      l.frameCalendar = true;
      rows({false, true, true, false, true, false}, 1325, 240);
      break;
    case ReportTypeJob:
      tabs(true);
      rows({false, true, false, false, false, false}, 0, 0);
      break;
    case ReportTypeTime:
      tabs(true);
      // Has to follow tabs(true), which would switch the accounts tab on again.
      l.tabEnabled[kTabAccounts] = false;
      l.frameOpenBalance = true;
      rows({false, true, true, false, true, false}, 1325, 240);
      break;
    default:
      // For an unlisted type the frames keep their defaults, but the date and filter flags below
      // are still set.
      l.known = false;
      break;
  }
  // Takes back the calendar frame that a summary type may have switched on above.
  if (d.NoCalendarAllowed()) {
    l.frameCalendar = false;
    l.calendarForcedOff = true;
  }
  l.frameDate = !d.NoDateAllowed();
  l.nameFilterForced = d.NeedEntity();
  l.accountFilterForced = d.NeedAccount();
  return l;
}

// The numbers follow no pattern that could be computed: accounts run All, ByType, ByName, while
// items run the other way round, and 14 has no option. The last value is true for the ByName
// options except that of rows and columns.
std::optional<FilterOption> OptionOf(int index) {
  using M = FilterMode;
  switch (index) {
    case 0: return FilterOption{kTabAccounts, M::All, false};
    case 1: return FilterOption{kTabAccounts, M::ByType, false};
    case 2: return FilterOption{kTabAccounts, M::ByName, true};
    case 3: return FilterOption{kTabNames, M::All, false};
    case 4: return FilterOption{kTabNames, M::ByType, false};
    case 5: return FilterOption{kTabNames, M::ByName, true};
    case 6: return FilterOption{kTabItems, M::ByName, true};
    case 7: return FilterOption{kTabItems, M::ByType, false};
    case 8: return FilterOption{kTabItems, M::All, false};
    case 9: return FilterOption{kTabTransactions, M::All, false};
    case 10: return FilterOption{kTabTransactions, M::ByType, false};
    case 11: return FilterOption{kTabRowsCols, M::ByName, false};
    case 12: return FilterOption{kTabRowsCols, M::All, false};
    case 13: return FilterOption{kTabClasses, M::All, false};
    case 15: return FilterOption{kTabClasses, M::ByName, true};
    default: return std::nullopt;
  }
}

// Each pair of tab and mode occurs once in OptionOf, so the first hit is the answer: classes with
// ByName give 15. A pair with no option, such as classes with ByType, gives -1. The loop bound has
// to grow with the table.
int OptionIndex(int tab, FilterMode mode) {
  for (int i = 0; i <= 15; ++i) {
    auto o = OptionOf(i);
    if (o && o->tab == tab && o->mode == mode) return i;
  }
  return -1;
}

SideStates SidesFor(FilterMode mode) {
  return SideStates{mode == FilterMode::ByType, mode == FilterMode::ByName};
}

SelectionCheck CheckSelection(int tab, bool required, FilterMode mode, int typeSelected, int nameSelected) {
  SelectionCheck r;
  if (tab == kTabAccounts || tab == kTabNames) {
    // A required filter counts selected names only, whatever the mode: three account types and no
    // account name are still refused. It never falls back to All.
    if (required) {
      if (nameSelected == 0) {
        r.refuse = true;
        r.showTab = tab;
        r.message = tab == kTabAccounts ? "This report requires an account selection."
                                        : "This report requires an entity selection.";
      }
      return r;
    }
  } else if (tab != kTabItems && tab != kTabTransactions) {
    return r;
  }
  // An empty choice would filter by nothing, so the caller is told to use All instead.
  // Transactions have no choice by name, hence the extra test on the tab.
  if (mode == FilterMode::ByType && typeSelected == 0) r.fallBackToAll = true;
  else if (tab != kTabTransactions && mode == FilterMode::ByName && nameSelected == 0) r.fallBackToAll = true;
  return r;
}

std::string RunErrorMessage(std::int32_t number, const std::string& description) {
  if (number == 3110) {
    // The column's name stands from the 23rd character up to the next quote;
    // a description without one names the rest.
    std::u32string d = platform::Utf8Decode(description);
    std::u32string column;
    // Decoding first makes each character count as one, even where UTF-8 needs several bytes. A
    // description of 22 characters or fewer leaves the column name empty.
    if (d.size() > 22) {
      auto quote = d.find(U'"', 22);
      column = d.substr(22, quote == std::u32string::npos ? std::u32string::npos : quote - 22);
    }
    return "The column: " + platform::Utf8Encode(column) + " is not valid for this report.";
  }
  if (number == 3261)
    return "A column you selected requires permission to access personal data which you are not entitled for.";
  if (number == platform::kComponentErrorBase + 1024) return "Your filter combinations are invalid for this request.";
  if (number == 3151) {
    // The refused setting is recognised by four characters at a fixed place in the description, so
    // the keys depend on its exact wording and letter case. "izeR" comes from inside a word like
    // SummarizeRows, unlike "Summ", which starts one.
    const std::string key = platform::Utf8Mid(description, 30, 4);
    static const struct {
      const char* key;
      const char* message;
    } kRefusals[] = {
        {"Acco", "Account filters are not valid for this report."},
        {"Enti", "Entity filters are not valid for this report."},
        {"Item", "Item filters are not valid for this report."},
        {"Clas", "Class filters are not valid for this report."},
        {"TxnT", "Transaction filters are not valid for this report."},
        {"Summ", "Summarize columns by selection is invalid for this report."},
        {"Rows", "Rows to include selection is invalid for this report."},
        {"izeR", "Summarize rows by selection is invalid for this report."},
    };
    for (const auto& r : kRefusals)
      if (key == r.key) return r.message;
    // An unrecognised refusal keeps its own text, without the number that other errors get
    // appended.
    return description;
  }
  return description + " " + platform::IntToText(number);
}

// Groups keep their given order and reports that of the catalogue. A group without reports stays
// with an empty list; a report whose group is not listed is left out.
std::vector<ReportGroupRow> ReportGroupRows(const Pavimo60::PVEnum& groups, const Pavimo60::PVEnum& catalogue) {
  std::vector<ReportGroupRow> rows;
  for (const auto& g : groups) rows.push_back(ReportGroupRow{g->Description(), g->Code(), {}});
  for (const auto& v : catalogue) {
    auto d = std::dynamic_pointer_cast<Pavimo60::rptDescriptor>(v);
    if (!d) continue;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.Code == d->ReportGroup(); });
    if (row != rows.end()) row->Reports.push_back(d->Description());
  }
  return rows;
}

// Four spaces per level, so level 2 indents by eight. A negative level is raised to 0 first, since
// as an unsigned size it would become a huge length.
FilterRow TreeRow(std::int16_t sublevel, const std::string& shownName, const std::string& fullName) {
  return FilterRow{std::string(std::size_t(std::max<int>(0, sublevel)) * 4, ' ') + shownName, fullName};
}

// Depth is the number of colons in the key: "Garden:Shed" with the name "Shed" is shown as four
// spaces, "Shed", a tab and "Job", and keeps "Garden:Shed" as its full name. Items show their own
// kind at any depth.
FilterRow EntryRow(const std::string& fullName, const std::string& kind, const std::string& name, bool forItems) {
  const std::string key = fullName.empty() ? name : fullName;
  const auto depth = std::size_t(std::count(key.begin(), key.end(), ':'));
  const std::string shownKind = !forItems && depth > 0 ? "Job" : kind;
  return FilterRow{std::string(depth * 4, ' ') + name + "\t" + shownKind, key};
}

// Cuts at the last separator, so "1000 · Checking" gives "Checking". A value without one comes
// back whole.
std::string NameForMatch(const std::string& value) {
  auto at = value.rfind(kMiddleDotSeparator);
  if (at == std::string::npos) return value;
  return value.substr(at + std::char_traits<char>::length(kMiddleDotSeparator));
}

}  // namespace Fennick6
