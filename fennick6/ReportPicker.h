#pragma once
// The report picker's decisions, apart from its widgets: what the choices on
// its tabs put into a Report (BuildReport), how the tabs and frames are laid
// out for the chosen report (LayoutForReport), which controls a filter
// option enables, the selection checks of OK and their fallbacks, the rows
// of the filter lists, and the message shown for a refused run. The widget
// (forms/uxReportSelect) reads its controls into PickerChoices and applies
// what comes back, so every rule here is tested without a window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/OleDate.h"

namespace Pavimo60 {
class PVEnum;
class Report;
class rptDescriptor;
}  // namespace Pavimo60

namespace Fennick6 {

// The tabs of the picker, by index.
enum PickerTab : int {
  kTabReport = 0,
  kTabAccounts = 1,
  kTabNames = 2,
  kTabItems = 3,
  kTabClasses = 4,
  kTabTransactions = 5,
  kTabRowsCols = 6,
};

// How a filter tab filters: everything, one type, or chosen names. On the
// columns tab ByName stands for "Selected" columns and All for "Default".
enum class FilterMode { All, ByType, ByName };

// One filter tab as the user left it: its mode and what is selected in its
// lists (the type rows' texts; the full names behind the name rows).
struct FilterChoice {
  FilterMode mode = FilterMode::All;
  std::vector<std::string> typeRows;
  std::vector<std::string> names;
  bool withChildren = false;
};

// Everything BuildReport reads from the controls. A frame's "shown" flag is
// whether the layout shows it (a hidden option stays out of the request).
struct PickerChoices {
  std::string baseReportName;  // the catalogue report's display name
  // Budget parameters.
  std::string fiscalYearText;
  std::int32_t budgetCriterion = 0, budgetColumnsBy = 0, budgetRowsBy = 0;
  // Filter tabs; classes know no type, transactions no names.
  FilterChoice accounts, names, items, classes;
  bool txnByType = false;
  std::vector<std::string> txnTypeRows;
  bool columnsSelected = false;
  std::vector<std::string> columnRows;
  // Report tab.
  std::int32_t dateMacro = 0;
  platform::OleDate fromDate, toDate;
  bool openBalanceShown = false, openBalanceAtReportEnd = false;
  bool inUseShown = false, inUseOnly = false;
  bool calendarShown = false;
  int calendarIndex = 0;
  std::string basisText;
  std::int32_t detailLevel = 0, postingStatus = 0;
  // Rows and columns tab (combo indexes; -1 for no entry).
  bool rowsToIncludeShown = false;
  int rowsToInclude = -1;
  bool columnsFrameShown = false;
  int columnsToInclude = -1, summarizeColumnsBy = -1;
  bool includeSubColumns = false;
  bool summarizeRowsShown = false;
  int summarizeRowsBy = -1;
  // The session's qbXML version text ("" before a connection counts as 0).
  std::string qbxmlVersion;
};

// The session's version text read as a number; anything unreadable is 0.
double VersionNumber(const std::string& qbxmlVersion);

// Copies the choices into the report; properties no step sets keep their
// values. A hidden open-balance frame or in-use box leaves its property as
// it was; a shown one sets it either way, so a reused report never keeps a
// True the user turned off. "Default" columns empty ColumnHeaders. Errors of
// the report (a refused basis) end the build at that step.
void BuildReport(const PickerChoices& c, Pavimo60::Report& report);

// The picker's layout for one catalogue report. Frames of tab 0 and tab 6,
// the filter tabs, the "Rows" frame's geometry (twips) and the two filters
// a report can insist on. `known` is false for a report type outside 1 to
// 10: then only the date frame, the calendar flag and the forced filters
// apply, and everything else keeps the previous report's state.
struct PickerLayout {
  bool known = false;
  std::array<bool, 7> tabEnabled{};  // 1 to 6 used
  bool frameDate = true, frameBudget = false, frameCalendar = false;
  bool frameOpenBalance = false, checkInUse = false;
  std::array<bool, 6> rowCol{};  // frameRowCol(0) to (5)
  bool summarizeRowsEnabled = false;  // frameRowCol(5), Combo2 and its label re-enabled
  int rowsFrameHeight = 0;            // 0: unchanged
  int rowsToIncludeTop = 0;           // 0: unchanged
  bool calendarForcedOff = false;
  bool nameFilterForced = false, accountFilterForced = false;
};
PickerLayout LayoutForReport(const Pavimo60::rptDescriptor& d);

// What one option button of the filter tabs stands for.
struct FilterOption {
  int tab = 0;  // 1 to 6
  FilterMode mode = FilterMode::All;
  bool needsCompanyFile = false;  // the "Filter by Name" options
};
// Option indexes 0 to 13 and 15; nullopt for any other.
std::optional<FilterOption> OptionOf(int index);
// The option index of a tab's mode; -1 where the tab has no such option.
int OptionIndex(int tab, FilterMode mode);
// Which side of a tab a mode enables: the type list (with its frame and
// clear button) and the name list (with its frame, clear button and the
// box that includes sub-records).
struct SideStates {
  bool typeSide = false, nameSide = false;
};
SideStates SidesFor(FilterMode mode);

// The selection check of one filter tab when OK is pressed. `required` is
// the descriptor's NeedAccount or NeedEntity (false for items and
// transactions). A refusal names its message and the tab to show; a
// fallback is the "All" option chosen in place of an empty filter.
struct SelectionCheck {
  bool refuse = false;
  std::string message;
  int showTab = 0;
  bool fallBackToAll = false;
};
SelectionCheck CheckSelection(int tab, bool required, FilterMode mode, int typeSelected, int nameSelected);

// The message for an error of a report run.
std::string RunErrorMessage(std::int32_t number, const std::string& description);

// The report groups of the first list and the catalogue's reports in each,
// in table and catalogue order; a report whose group is in no row is left out.
struct ReportGroupRow {
  std::string Name;
  std::int16_t Code = 0;
  std::vector<std::string> Reports;
};
std::vector<ReportGroupRow> ReportGroupRows(const Pavimo60::PVEnum& groups, const Pavimo60::PVEnum& catalogue);

// One row of a filter list: the text shown and the full name behind it.
struct FilterRow {
  std::string text;
  std::string key;
};
// Accounts and classes: four blanks per sublevel before the shown name.
FilterRow TreeRow(std::int16_t sublevel, const std::string& shownName, const std::string& fullName);
// Names and items from a field-selective query's values (full name, kind,
// name): indented by the full name's depth, then the name, a tab and the
// kind ("Job" for a name below its customer).
FilterRow EntryRow(const std::string& fullName, const std::string& kind, const std::string& name, bool forItems);
// The text a selected name is matched against: an account's "number · name"
// gives the name.
std::string NameForMatch(const std::string& value);

// The request log of a run from the picker: "Report.xml" in the Kelvaro
// folder of the common data folder.
std::string ReportLogPath();

// Fixed texts of the picker.
inline constexpr const char* kMemorizedGroup = "Memorized Reports";
inline constexpr const char* kBudgetGroup = "budgets & forecasts";
inline constexpr const char* kReportLogFile = "Report.xml";
inline constexpr const char* kCompanyFileNeeded = "You must have your comapny file open in order to use this feature.";

}  // namespace Fennick6
