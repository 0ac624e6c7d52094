/*
 * Runs a report chooser: a group and a report are picked, dates, filters and columns are set, and
 * the choices are written into one Report that goes to the host, is refreshed first, or is
 * memorized under a name. Init fills the groups and must run before the user chooses. Choosing a
 * report leads to ConfigureForReport, which resets the filters and lays out the tabs the report
 * supports; reading a report back goes through the same step before its filters are restored.
 * report_, descriptor_ and baseReportName_ describe the current choice and must change together.
 * The name lists run parallel to key lists that hold the names to match.
 */
#include "fennick6/forms/uxReportSelect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/rptDescriptor.h"
#include "Pavimo60/namelists/Class.h"
#include "Pavimo60/reports/ListEntries.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptFilters.h"
#include "Pavimo60/reports/rptResults.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/pvIdList.h"
#include "fennick6/MemorizedReports.h"
#include "fennick6/forms/frmMemReport.h"
#include "platform/controlhost/FormKit.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "tamsin6/uxDate.h"
#include "tamsin6/uxEnumCombo.h"

namespace Fennick6 {

using controlhost::Q;
using controlhost::S;
using Pavimo60::PavimoGlobals;
namespace mb = controlhost::mb;

namespace {

// The hourglass for one step; the default pointer comes back however it ends.
struct BusyPointer {
  BusyPointer() { controlhost::ScreenHourglass(true); }
  ~BusyPointer() { controlhost::ScreenHourglass(false); }
};

// The grid lists' text colour follows their enabled state.
void SetGridEnabled(QTreeWidget* t, bool on) {
  t->setEnabled(on);
  QPalette p = t->palette();
  p.setColor(QPalette::Text, on ? controlhost::ToQColor(0x80000008u, QPalette::Text) : QColor(0xC0, 0xC0, 0xC0));
  t->setPalette(p);
}

}  // namespace

// Creates the report on first use. Methods that go on to use report_ directly rely on having
// called this first.
const std::shared_ptr<Pavimo60::Report>& uxReportSelect::CurrentReport() {
  if (!report_) report_ = Pavimo60::Report::Create();
  return report_;
}

void uxReportSelect::Init() {
  // Filled before a group is chosen, because ClearSelections sets current rows in these combos and
  // needs their entries.
  FillColumnLists();
  auto qb = PavimoGlobals::QBConnection();
  reportGroups_ = ReportGroupRows(*qb->ReportGroups(), *qb->AvailableReports());
  {
    QSignalBlocker block(Combo1);
    for (const auto& g : reportGroups_) Combo1->addItem(Q(g.Name));
    // Adding to an empty combo makes its first row current. Going back to -1 while signals are
    // blocked makes the later setCurrentIndex(0) a real change, which is signalled.
    Combo1->setCurrentIndex(-1);
  }
  Combo1->setCurrentIndex(0);
  uxEnumCombo1->SetText("This Month To Date");
  {
    QSignalBlocker block(Combo1);
    // The memorized group must stay the last entry: LoadReportIntoControls finds it as count() -
    // 1, and the other indexes match reportGroups_ one for one.
    Combo1->addItem(Q(kMemorizedGroup));
  }
  memorizedGroupIndex_ = Combo1->count() - 1;
  gMemorizedReports()->LoadDefinitions(SharedMemorizedReportsPath());
  CurrentReport()->SetDateMacro(Pavimo60::DateMacroThisMonthToDate);
  uxEnumCombo1->SetEnumValue(Pavimo60::DateMacroThisMonthToDate);
  uxDate1[0]->SetValue(report_->STartDate());
  uxDate1[1]->SetValue(report_->EndDate());
  cboFiscalYear->clear();
  const int year = platform::Clock::NowDate().Parts().year;
  // Ten years, newest first: with 2020 as the current year the list runs from 2020 down to 2011.
  for (int y = year; y > year - 10; --y) cboFiscalYear->addItem(QString::number(y));
  cboFiscalYear->setCurrentIndex(0);
  Frame10->setVisible(VersionNumber(qb->qbxmlVersion()) >= 3.0);
  // A report handed over by ModifyReport beforehand is read into the controls once the lists
  // exist.
  if (modifyMode_) LoadReportIntoControls();
}

// ---- Choosing a report -----------------------------------------------------

bool uxReportSelect::MemorizedGroupShown() const {
  // Case is ignored because the combo can be typed into.
  return platform::ToLower(S(Combo1->currentText())) == platform::ToLower(kMemorizedGroup);
}

// Fills List1 for the chosen group. The list's signals are blocked while it is cleared and filled,
// so no report counts as picked halfway through.
void uxReportSelect::Combo1_Click() {
  {
    QSignalBlocker block(List1);
    List1->clear();
  }
  frameBudget->hide();
  if (MemorizedGroupShown()) {
    std::error_code ec;
    // Without a file yet, the list simply stays empty; the error_code overload reports a failed
    // check as false instead of throwing.
    if (std::filesystem::exists(platform::shell::NativePath(SharedMemorizedReportsPath()), ec)) {
      FillReportList();
      Command1[0]->setEnabled(false);
    }
    Command1[3]->setEnabled(true);
    cmdDelete->show();
    return;
  }
  const int p = Combo1->currentIndex();
  if (p < 0) return;
  if (p < int(reportGroups_.size())) {
    QSignalBlocker block(List1);
    for (const auto& r : reportGroups_[std::size_t(p)].Reports) List1->addItem(Q(r));
  }
  // List1 has no selection at this point, so this call clears the filters and disables the tabs
  // and OK until a report is picked.
  ConfigureForReport();
  Command1[3]->setEnabled(true);
  cmdDelete->hide();
  // Only the combo's text is folded here, so kBudgetGroup itself has to be lower case.
  if (platform::ToLower(S(Combo1->currentText())) == kBudgetGroup) frameBudget->show();
}

// Completes a typed group name. Typing "com" where a group is called "Company" shows "company"
// with the last four letters selected, so the next key replaces the proposed part.
void uxReportSelect::Combo1_Change(const QString& typed) {
  // Only typing reaches here (the completion below is no edit of the user's),
  // so a Delete or Backspace key alone keeps the next change uncompleted.
  if (skipAutoComplete_) {
    skipAutoComplete_ = false;
    return;
  }
  const int i = typed.isEmpty() ? -1 : Combo1->findText(typed, Qt::MatchStartsWith);
  auto* edit = Combo1->lineEdit();
  // Changing the index overwrites the edit's text, and -1 empties it; that is why both branches
  // below put the typed text back.
  Combo1->setCurrentIndex(i);
  if (i >= 0) {
    const QString full = Combo1->itemText(i);
    edit->setText(typed + full.mid(typed.size()));
    if (full.size() > typed.size()) edit->setSelection(int(typed.size()), int(full.size() - typed.size()));
  } else {
    edit->setText(typed);
  }
  cmdDelete->setVisible(i >= 0 && i == memorizedGroupIndex_);
}

void uxReportSelect::FillReportList() {
  QSignalBlocker block(List1);
  List1->clear();
  for (const auto& m : *gMemorizedReports()) List1->addItem(Q(m->Name));
}

void uxReportSelect::SaveMemorizedReports() { gMemorizedReports()->SaveDefinitions(SharedMemorizedReportsPath()); }

void uxReportSelect::cmdDelete_Click() {
  const std::string name = List1->currentItem() ? S(List1->currentItem()->text()) : std::string();
  if (name.empty()) {
    controlhost::ShowMessageBox(this, "Please select report to delete.", mb::kExclamation, "Warning");
    return;
  }
  // Removed in memory first, since SaveDefinitions writes out the collection as it stands; a
  // failed save is undone by loading the file again.
  gMemorizedReports()->Remove(name);
  try {
    SaveMemorizedReports();
  } catch (const platform::ComponentError& e) {
    // The file keeps its reports: the list shows what it holds.
    gMemorizedReports()->LoadDefinitions(SharedMemorizedReportsPath());
    FillReportList();
    controlhost::ShowMessageBox(this, e.Description, mb::kExclamation, "Warning");
    return;
  }
  FillReportList();
}

// Prepares for editing an existing report. The host's own object becomes report_, so the choices
// are later written into it and not into a copy. Both choosers are then disabled, which keeps the
// user on that report.
void uxReportSelect::ModifyReport(const std::shared_ptr<Pavimo60::Report>& report, const std::string& sMemorizedName) {
  modifyMode_ = true;
  if (!sMemorizedName.empty()) {
    memorizedName_ = sMemorizedName;
    isMemorized_ = true;
    Combo1->setEditText(Q(kMemorizedGroup));
    Combo1_Click();
  }
  report_ = report;
  Combo1->setEnabled(false);
  List1->setEnabled(false);
}

// A standard report takes its name from the row and goes straight to ConfigureForReport. A
// memorized one is loaded from its saved XML, and its base report is worked out from that. With no
// row selected in the memorized group, only the entry is dropped and OK disabled.
void uxReportSelect::List1_Click() {
  const auto selected = List1->selectedItems();
  const std::string text = selected.isEmpty() ? std::string() : S(selected.front()->text());
  if (!MemorizedGroupShown()) {
    memReport_.reset();
    Command1[3]->setEnabled(!text.empty());
    baseReportName_ = text;
    isMemorized_ = false;
    ConfigureForReport();
  } else if (!text.empty()) {
    lblconfig->show();
    memorizedName_ = text;
    memReport_ = gMemorizedReports()->Item(platform::Variant(memorizedName_));
    // Into a new report: what the saved request leaves out must not come
    // from the report shown before. A report the host gave for editing is
    // the one it gets back.
    if (!modifyMode_) report_ = Pavimo60::Report::Create();
    CurrentReport()->LoadFromXml(memReport_->XML);
    const auto code = report_->BaseReport();
    descriptor_ = std::dynamic_pointer_cast<Pavimo60::rptDescriptor>(
        PavimoGlobals::QBConnection()->AvailableReports()->ItemAt(code));
    // Has to be set before LoadReportIntoControls, whose ConfigureForReport turns this name back
    // into the report code.
    baseReportName_ = PavimoGlobals::EStr(code, Pavimo60::voeReport);
    memReport_->BaseReportName = baseReportName_;
    isMemorized_ = true;
    LoadReportIntoControls();
    Command1[0]->setEnabled(true);
  } else {
    memReport_.reset();
    Command1[0]->setEnabled(false);
  }
  lblconfig->hide();
}

// ---- Reading a report back -------------------------------------------------

void uxReportSelect::LoadReportIntoControls() {
  // Choosing the group comes before selecting the report, because the group decides which rows
  // List1 holds.
  auto& r = *CurrentReport();
  auto entry = std::dynamic_pointer_cast<Pavimo60::rptDescriptor>(
      PavimoGlobals::QBConnection()->AvailableReports()->ItemAt(r.BaseReport()));
  if (isMemorized_) {
    Combo1->setCurrentIndex(Combo1->count() - 1);
    SelectListItem(List1, memorizedName_);
  } else {
    // Report groups count from 1 and combo rows from 0, so group 3 is row 2; a report without a
    // descriptor selects no group.
    Combo1->setCurrentIndex(entry ? int(entry->ReportGroup()) - 1 : -1);
    SelectListItem(List1, PavimoGlobals::EStr(r.BaseReport(), Pavimo60::voeReport));
  }
  uxEnumCombo1->SetEnumValue(r.DateMacro());
  // The dates follow the macro, since a macro change lets DateRangeChanged write into the same two
  // boxes.
  uxDate1[0]->SetValue(r.STartDate());
  uxDate1[1]->SetValue(r.EndDate());
  // A basis the combo does not list gives -1, which is raised to the first entry.
  Combo7->setCurrentIndex(std::max(0, Combo7->findText(r.Basis().empty() ? QStringLiteral("Default") : Q(r.Basis()))));
  // Must come before the options and filters below: it calls ClearSelections, which would wipe
  // them out again.
  ConfigureForReport();
  Option1[r.BalanceAsOfReportEndDate() ? 1 : 0]->setChecked(true);
  if (r.ReportCalendar() != 0)
    Combo6->setCurrentIndex(Combo6->findText(Q(PavimoGlobals::EStr(r.ReportCalendar(), Pavimo60::voeReportCalendar))));
  // The detail level and the budget parameters come back too, so OK or
  // Memorize on a read-back report keeps them.
  uxEnumCombo3->SetEnumValue(r.DetailLevelFilter());
  if (r.BudgetFiscalYear() != 0) {
    const QString year = QString::number(r.BudgetFiscalYear());
    // A saved year outside the ten offered is added, so that it is kept and not replaced by the
    // current one.
    if (cboFiscalYear->findText(year) < 0) cboFiscalYear->addItem(year);
    cboFiscalYear->setCurrentIndex(cboFiscalYear->findText(year));
    uxBudgetEnum[0]->SetEnumValue(r.BudgetCriterion());
    uxBudgetEnum[1]->SetEnumValue(r.BudgetSummarizeColumnsBy());
    uxBudgetEnum[2]->SetEnumValue(r.BudgetSummarizeRowsBy());
  }
  auto& f = *r.Filters();
  LoadFilter(kTabAccounts, f.AccountFilter().get(), *f.AccountFilter());
  LoadFilter(kTabNames, f.EntityFilter().get(), *f.EntityFilter());
  LoadFilter(kTabItems, f.ItemFilter().get(), *f.ItemFilter());
  // Classes have no type filter, so no typed filter is passed and LoadFilter takes their type as
  // 0.
  LoadFilter(kTabClasses, nullptr, *f.ClassFilter());
  LoadTxnTypeFilter();
  LoadRowsColumns();
}

// Restores one filter tab: the old selection goes first, then the filter is shown as all, by type
// or by name. A type takes precedence over names when both are present. For classes, `typed` and
// the type list are null, and the type stays 0, so the type branch is not entered.
void uxReportSelect::LoadFilter(int tab, Pavimo60::rptTypedFilter* typed, Pavimo60::rptNameFilter& filter) {
  struct Parts {
    QCheckBox* box;
    QListWidget* typeList;
    QWidget* nameList;
    std::int32_t table;
  };
  const Parts p = tab == kTabAccounts ? Parts{Check1, List2[0], List2[1], Pavimo60::voeReportAccountFilters}
                  : tab == kTabNames  ? Parts{Check3, List2[3], fpList1, Pavimo60::voeEntityType}
                  : tab == kTabItems  ? Parts{Check4[0], List2[5], fpList2, Pavimo60::voeItemType}
                                      : Parts{Check4[1], nullptr, List2[9], 0};
  p.box->setChecked(false);
  if (p.typeList) UnselectAll(p.typeList);
  UnselectAll(p.nameList);
  if (tab == kTabAccounts) Check2->setChecked(CurrentReport()->InUseAccountsOnly());
  const std::int32_t type = typed ? typed->TypeFilter() : 0;
  if (filter.FullNames()->Count() == 0 && filter.ListIds()->Count() == 0 && type == 0) {
    ChooseOption(OptionIndex(tab, FilterMode::All));
    return;
  }
  // The lists are filled on first need; selecting before that would search empty lists and find
  // nothing.
  FillTab(tab);
  if (type != 0) {
    ChooseOption(OptionIndex(tab, FilterMode::ByType));
    SelectListItem(p.typeList, PavimoGlobals::EStr(type, p.table));
  } else if (filter.FullNames()->Count() > 0) {
    ChooseOption(OptionIndex(tab, FilterMode::ByName));
    SelectListItems(p.nameList, *filter.FullNames());
    if (filter.WithChildren()) p.box->setChecked(true);
  }
}

void uxReportSelect::LoadTxnTypeFilter() {
  auto& r = *CurrentReport();
  auto& types = *r.Filters()->TxnTypes();
  if (types.Count() > 0) {
    FillTxnTypeList();
    ChooseOption(10);
    // The collection counts from 1. Each call adds its type to the selection if the list allows
    // several.
    for (int i = 1; i <= types.Count(); ++i)
      SelectListItem(List2[6], PavimoGlobals::EStr(types.Item(platform::Variant(i)), Pavimo60::voeTxnType));
  } else {
    ChooseOption(9);
    UnselectAll(List2[6]);
  }
  uxEnumCombo2->SetEnumValue(r.PostingStatusFilter());
}

void uxReportSelect::LoadRowsColumns() {
  auto& r = *CurrentReport();
  auto& headers = *r.ColumnHeaders();
  ChooseOption(headers.UserSet() ? 11 : 12);
  // Needed before the headers are selected; it does nothing when the lists are already filled.
  FillColumnLists();
  for (const auto& h : headers) SelectListItem(List2[7], PavimoGlobals::EStr(h->Field, Pavimo60::voeReportField));
  // The report's value is used directly as the row number. That works because FillColumnLists puts
  // "Default" at row 0, so the first sort field is row 1. An entry added ahead of it would shift
  // the meaning.
  Combo2->setCurrentIndex(r.SummarizeRowsBy());
  Combo4->setCurrentIndex(r.ReturnRows());
  Combo5->setCurrentIndex(r.ReturnColumns());
  Combo3->setCurrentIndex(r.SummarizeColumnsBy());
  Check5->setChecked(r.IncludeSubColumns());
}

// Selects the first row whose text matches exactly. A list with extended selection keeps its other
// rows selected, so repeated calls build up a set. In another list the match becomes the current
// row, and a miss leaves none.
void uxReportSelect::SelectListItem(QListWidget* list, const std::string& text) {
  const QString t = Q(text);
  int found = -1;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == t) {
      found = i;
      break;
    }
  // setCurrentRow is avoided here because it would drop the rows selected by earlier calls.
  if (list->selectionMode() == QAbstractItemView::ExtendedSelection) {
    if (found >= 0) list->item(found)->setSelected(true);
  } else {
    list->setCurrentRow(found);
    if (found >= 0) list->item(found)->setSelected(true);
  }
}

// Matches on the key lists, since the rows show indented or shortened text. Row j belongs to key
// j, so rows must not be sorted or inserted without their keys. A list with no key list falls back
// on its row text and must therefore be a QListWidget. Only the row's side passes through
// NameForMatch; the filter's name is compared as it is.
void uxReportSelect::SelectListItems(QWidget* list, const Pavimo60::pvIdList& ids) {
  const std::vector<std::string>* keys = list == fpList2    ? &itemNames_
                                         : list == List2[1] ? &accountNames_
                                         : list == fpList1  ? &entityNames_
                                         : list == List2[9] ? &classNames_
                                                            : nullptr;
  auto* tree = qobject_cast<QTreeWidget*>(list);
  auto* box = qobject_cast<QListWidget*>(list);
  const int count = tree ? tree->topLevelItemCount() : box->count();
  for (int n = 1; n <= ids.Count(); ++n) {
    const std::string name = ids.Item(platform::Variant(n));
    for (int j = 0; j < count; ++j) {
      std::string value = keys ? (std::size_t(j) < keys->size() ? (*keys)[std::size_t(j)] : std::string())
                               : S(box->item(j)->text());
      if (NameForMatch(value) != name) continue;
      if (tree) tree->topLevelItem(j)->setSelected(true);
      else box->item(j)->setSelected(true);
    }
  }
}

void uxReportSelect::UnselectAll(QWidget* list) {
  if (auto* tree = qobject_cast<QTreeWidget*>(list)) tree->clearSelection();
  else if (auto* box = qobject_cast<QListWidget*>(list)) box->clearSelection();
}

int uxReportSelect::SelCount(QWidget* list) const {
  if (auto* tree = qobject_cast<QTreeWidget*>(list)) return int(tree->selectedItems().size());
  if (auto* box = qobject_cast<QListWidget*>(list)) return int(box->selectedItems().size());
  return 0;
}

// Sub-records can be included for a single name only: with one row selected the box stays checked,
// with two it is unchecked after the message.
void uxReportSelect::SubRecordsChecked(QCheckBox* box, int selected, const char* message) {
  if (selected < 2) return;
  controlhost::ShowMessageBox(this, message, mb::kOkOnly);
  box->setChecked(false);
}

// Works out the dates of the chosen range on a scratch report, so the current report keeps its own
// dates until the choices are built into it. The scratch starts from the current dates.
void uxReportSelect::DateRangeChanged(std::int32_t value) {
  if (settingMacro_) return;
  auto scratch = Pavimo60::Report::Create();
  scratch->SetSTartDate(CurrentReport()->STartDate());
  scratch->SetEndDate(report_->EndDate());
  scratch->SetDateMacro(value);
  uxDate1[0]->SetValue(scratch->STartDate());
  uxDate1[1]->SetValue(scratch->EndDate());
  uxDate1[0]->SetEnabled(true);
  uxDate1[1]->SetEnabled(true);
}

// Dates that differ from the report's turn the range to custom. settingMacro_ is raised meanwhile,
// so that DateRangeChanged returns at once and does not overwrite the dates just entered.
void uxReportSelect::DateValidated() {
  auto& r = *CurrentReport();
  if (uxDate1[0]->Value() == r.STartDate() && uxDate1[1]->Value() == r.EndDate()) return;
  settingMacro_ = true;
  uxEnumCombo1->SetEnumValue(Pavimo60::DateMacroCustom);
  settingMacro_ = false;
}

// ---- Configuration and the filter tabs -------------------------------------

void uxReportSelect::ConfigureForReport() {
  // Starts from cleared filters, so choices made for the report before do not carry over. A caller
  // that restores filters must do so after this method.
  ClearSelections();
  if (List1->selectedItems().isEmpty()) {
    for (int t = kTabAccounts; t <= kTabRowsCols; ++t) SSTab1->setTabEnabled(t, false);
    Command1[0]->setEnabled(false);
    return;
  }
  const auto code = std::int16_t(PavimoGlobals::eVal(baseReportName_, Pavimo60::voeReport));
  CurrentReport()->SetBaseReport(code);
  descriptor_ = std::dynamic_pointer_cast<Pavimo60::rptDescriptor>(
      PavimoGlobals::QBConnection()->AvailableReports()->ItemAt(code));
  frameDate->show();
  // A former report may have disabled these options through a forced filter; they are enabled
  // again before the forced cases below are applied.
  for (int i : {4, 3, 1, 0}) Option2[i]->setEnabled(true);
  Command1[0]->setEnabled(true);
  frameBudget->hide();
  const PickerLayout l = LayoutForReport(*descriptor_);
  // For a report without a known layout, the row and column frames and the tabs keep the state
  // they had.
  if (l.known) {
    frameBudget->setVisible(l.frameBudget);
    frameCalendar->setVisible(l.frameCalendar);
    for (int i = 0; i < 6; ++i) frameRowCol[i]->setVisible(l.rowCol[i]);
    if (l.summarizeRowsEnabled) frameRowCol[5]->setEnabled(true);
    if (l.rowsToIncludeTop != 0)
      frameRowCol[4]->move(frameRowCol[4]->x(), controlhost::TwipsToPixelsY(l.rowsToIncludeTop, this));
    Frame1->setVisible(l.frameOpenBalance);
    Check2->setVisible(l.checkInUse);
    for (int t = kTabAccounts; t <= kTabRowsCols; ++t) SSTab1->setTabEnabled(t, l.tabEnabled[std::size_t(t)]);
    if (l.summarizeRowsEnabled) {
      Combo2->setEnabled(true);
      Label2_0->setEnabled(true);
    }
  }
  if (l.calendarForcedOff) frameCalendar->hide();
  if (!l.frameDate) frameDate->hide();
  // A report that needs a name gets the by-name option and loses the other two on that tab. The
  // account filter below works the same way.
  if (l.nameFilterForced) {
    ChooseOption(5);
    Option2[4]->setEnabled(false);
    Option2[3]->setEnabled(false);
  }
  if (l.accountFilterForced) {
    ChooseOption(2);
    Option2[1]->setEnabled(false);
    Option2[0]->setEnabled(false);
  }
}

// Checks an option from code. setChecked emits no clicked signal, so the handler is called here to
// bring the lists into line. A negative index, meaning the tab has no such option, is ignored.
void uxReportSelect::ChooseOption(int index) {
  if (index < 0 || !Option2[std::size_t(index)]) return;
  Option2[std::size_t(index)]->setChecked(true);
  Option2_Click(index);
}

void uxReportSelect::Option2_Click(int index) {
  auto o = OptionOf(index);
  if (!o) return;
  // Without an open company file the user gets a message and the sides keep their former state.
  if (o->needsCompanyFile && !CheckCompanyOpen()) return;
  const SideStates s = SidesFor(o->mode);
  SetSide(o->tab, s.typeSide, s.nameSide);
}

// Enables or disables the controls of a tab's two sides. Classes have just a name side and
// transactions just a type side, so the other flag has no effect there. The two grids go through
// SetGridEnabled because their text colour has to follow.
void uxReportSelect::SetSide(int tab, bool typeSide, bool nameSide) {
  auto on = [](bool v, std::initializer_list<QWidget*> ws) {
    for (auto* w : ws) w->setEnabled(v);
  };
  switch (tab) {
    case kTabAccounts:
      on(typeSide, {Frame2, List2[0], Command2[0]});
      on(nameSide, {Frame3, List2[1], Command2[1], Check1});
      break;
    case kTabNames:
      on(typeSide, {Frame5, List2[3], Command2[3]});
      on(nameSide, {Frame4, Command2[2], Check3});
      SetGridEnabled(fpList1, nameSide);
      break;
    case kTabItems:
      on(typeSide, {Frame8[0], List2[5], Command2[5]});
      on(nameSide, {Frame7[0], Command2[4], Check4[0]});
      SetGridEnabled(fpList2, nameSide);
      break;
    case kTabClasses:
      on(nameSide, {Frame7[1], List2[9], Command2[9], Check4[1]});
      break;
    case kTabTransactions:
      on(typeSide, {Frame9, List2[6], Command2[6]});
      break;
    case kTabRowsCols:
      // "Selected" columns: the column list and the rows summary.
      on(nameSide, {frameRowCol[0], List2[7], Command2[7], Combo2, Label2_0});
      frameRowCol[2]->setEnabled(true);
      break;
    default:
      break;
  }
}

FilterMode uxReportSelect::ModeOf(int tab) const {
  // With neither option checked, or on a tab that has neither, the answer is All.
  for (auto mode : {FilterMode::ByType, FilterMode::ByName}) {
    const int i = OptionIndex(tab, mode);
    if (i >= 0 && Option2[std::size_t(i)]->isChecked()) return mode;
  }
  return FilterMode::All;
}

void uxReportSelect::FillTab(int tab) {
  switch (tab) {
    case kTabAccounts: FillAccountTypeList(); break;
    case kTabNames: FillEntityLists(); break;
    case kTabItems: FillItemLists(); break;
    case kTabClasses: FillClassList(); break;
    case kTabTransactions: FillTxnTypeList(); break;
    case kTabRowsCols: FillColumnLists(); break;
    default: break;
  }
}

namespace {
// The values of an enumeration table, in its order, as rows of a list.
void AddDescriptions(QListWidget* list, const Pavimo60::PVEnum& table) {
  for (const auto& v : table) list->addItem(Q(v->Description()));
}
// A company list cached by the session: queried when it has no members.
template <class Collection, class Row>
void FillTree(QWidget* owner, Collection& c, QListWidget* list, std::vector<std::string>& keys, Row row) {
  // The collection belongs to the session, so a later picker finds it loaded and skips the query.
  // The pointer shows busy during the query alone.
  if (c.Count() == 0) {
    BusyPointer busy;
    c.GetActive(0, std::string());
  }
  (void)owner;
  // The keys start afresh while the rows are appended, so a second fill of the same list would
  // break their pairing. The callers' tabFilled_ flags prevent that.
  keys.clear();
  for (std::int32_t i = 1; i <= c.Count(); ++i) {
    const FilterRow r = row(*c.Member(platform::Variant(i)));
    list->addItem(Q(r.text));
    keys.push_back(r.key);
  }
}
}  // namespace

void uxReportSelect::FillAccountTypeList() {
  if (tabFilled_[kTabAccounts]) return;
  tabFilled_[kTabAccounts] = true;
  auto qb = PavimoGlobals::QBConnection();
  AddDescriptions(List2[0], *qb->ReportAccountFilters());
  if (qb->CompanyPath().empty()) return;
  FillTree(this, *PavimoGlobals::Accounts(), List2[1], accountNames_, [](Pavimo60::ListObject& o) {
    // Accounts show their number with the name; the full name is the key by which a saved filter
    // finds the row.
    auto* a = dynamic_cast<Pavimo60::Account*>(&o);
    return TreeRow(o.Sublevel(), a ? a->NameWithNumber() : o.Name(), o.FullName());
  });
}

void uxReportSelect::FillClassList() {
  if (tabFilled_[kTabClasses]) return;
  tabFilled_[kTabClasses] = true;
  if (PavimoGlobals::QBConnection()->CompanyPath().empty()) return;
  FillTree(this, *PavimoGlobals::Classes(), List2[9], classNames_,
           [](Pavimo60::ListObject& o) { return TreeRow(o.Sublevel(), o.Name(), o.FullName()); });
}

void uxReportSelect::FillEntityLists() {
  if (tabFilled_[kTabNames]) return;
  tabFilled_[kTabNames] = true;
  AddDescriptions(List2[3], *PavimoGlobals::QBConnection()->EntityTypes());
  FillEntries(false);
}

void uxReportSelect::FillItemLists() {
  if (tabFilled_[kTabItems]) return;
  tabFilled_[kTabItems] = true;
  AddDescriptions(List2[5], *PavimoGlobals::QBConnection()->ItemTypes());
  FillEntries(true);
}

void uxReportSelect::FillEntries(bool items) {
  if (PavimoGlobals::QBConnection()->CompanyPath().empty()) return;
  auto entries = Pavimo60::ListEntries::Create();
  entries->SetListType(items ? Pavimo60::voListItems : Pavimo60::voListEntity);
  // The order of the fields fixes the indexes below: v[0] is the full name, v[1] the type and v[2]
  // the short name.
  entries->SetFields({Pavimo60::voFldFullName, items ? Pavimo60::voFldItemType : Pavimo60::voFldEntityType,
                      Pavimo60::voFldName});
  entries->GetByActiveStatus(Pavimo60::qbStatusActive, 0);
  const auto& v = entries->Values();
  auto* grid = items ? fpList2 : fpList1;
  auto& keys = items ? itemNames_ : entityNames_;
  // Sized up front so that each key can be stored at its row number.
  keys.assign(std::size_t(entries->Count()), std::string());
  for (std::int32_t r = 0; r < entries->Count() && v.size() >= 3; ++r) {
    const auto row = std::size_t(r);
    const FilterRow f = EntryRow(v[0][row], v[1][row], v[2][row], items);
    // The row text carries both grid columns, split at the first tab: "A", a tab and "B" become
    // the cells "A" and "B".
    const auto tab = f.text.find('\t');
    grid->addTopLevelItem(new QTreeWidgetItem({Q(f.text.substr(0, tab)), Q(f.text.substr(tab + 1))}));
    keys[row] = f.key;
  }
}

void uxReportSelect::FillTxnTypeList() {
  if (tabFilled_[kTabTransactions]) return;
  tabFilled_[kTabTransactions] = true;
  if (auto types = PavimoGlobals::QBConnection()->TxnTypes().As<Pavimo60::PVEnum>()) AddDescriptions(List2[6], *types);
}

void uxReportSelect::FillColumnLists() {
  if (tabFilled_[kTabRowsCols]) return;
  tabFilled_[kTabRowsCols] = true;
  auto qb = PavimoGlobals::QBConnection();
  AddDescriptions(List2[7], *qb->AvailableFields());
  // "Default" has to be the first entry of both combos; LoadRowsColumns uses the report's values
  // as row numbers and counts on it.
  Combo3->addItem(QStringLiteral("Default"));
  Combo2->addItem(QStringLiteral("Default"));
  for (const auto& v : *qb->ReportColumnSortFields()) {
    Combo3->addItem(Q(v->Description()));
    Combo2->addItem(Q(v->Description()));
  }
  Combo3->setCurrentIndex(0);
  Combo4->setCurrentIndex(defaultAllRows_ ? 3 : 0);
  Combo5->setCurrentIndex(0);
  Combo2->setCurrentIndex(-1);
}

// Returns true when the caller must stop. A refusal brings the tab concerned to the front before
// its message; an acceptable but empty choice is set back to the "all" option instead. Tabs
// outside the three named cases are checked against the transaction type list alone.
bool uxReportSelect::CheckFilter(int tab, bool required) {
  QWidget *types = nullptr, *names = nullptr;
  switch (tab) {
    case kTabAccounts: types = List2[0], names = List2[1]; break;
    case kTabNames: types = List2[3], names = fpList1; break;
    case kTabItems: types = List2[5], names = fpList2; break;
    default: types = List2[6]; break;
  }
  const auto check = CheckSelection(tab, required, ModeOf(tab), SelCount(types), names ? SelCount(names) : 0);
  if (check.refuse) {
    SSTab1->setCurrentIndex(check.showTab);
    controlhost::ShowMessageBox(this, check.message, mb::kOkOnly);
    return true;
  }
  if (check.fallBackToAll) ChooseOption(OptionIndex(tab, FilterMode::All));
  return false;
}

// An empty company path counts as no open file.
bool uxReportSelect::CheckCompanyOpen() {
  if (!PavimoGlobals::QBConnection()->CompanyPath().empty()) return true;
  controlhost::ShowMessageBox(this, kCompanyFileNeeded, mb::kOkOnly);
  return false;
}

// ---- The buttons -----------------------------------------------------------

void uxReportSelect::Command1_Click(int index) {
  switch (index) {
    case 0: Ok(); break;
    case 1:
      modifyMode_ = false;
      Cancel.Raise();
      break;
    case 2: ClearSelections(); break;
    case 3: Memorize(); break;
    default: break;
  }
}

// Checks the choices, writes them into the current report, then either runs it or passes it to the
// host unrefreshed.
void uxReportSelect::Ok() {
  auto selected = List1->selectedItems();
  baseReportName_ = selected.isEmpty() ? std::string() : S(selected.front()->text());
  if (baseReportName_.empty()) {
    controlhost::ShowMessageBox(this, "Please select a report.", mb::kExclamation, "Warning");
    return;
  }
  if (S(Combo1->currentText()) == kMemorizedGroup) {
    auto memorized = gMemorizedReports()->Item(platform::Variant(baseReportName_));
    isMemorized_ = true;
    // For a memorized report the row holds the user's own name, so the base report's name is taken
    // from the saved entry.
    baseReportName_ = memorized->BaseReportName;
  } else {
    isMemorized_ = false;
  }
  const bool needAccount = descriptor_ && descriptor_->NeedAccount();
  const bool needEntity = descriptor_ && descriptor_->NeedEntity();
  // The first refusal ends the chain, so the user sees one message at a time. Accounts and names
  // are required only where the report's descriptor says so; items and transactions are not.
  if (CheckFilter(kTabAccounts, needAccount) || CheckFilter(kTabNames, needEntity) || CheckFilter(kTabItems, false) ||
      CheckFilter(kTabTransactions, false))
    return;
  if (List1->selectedItems().isEmpty()) {
    controlhost::ShowMessageBox(this, "Please select a report", mb::kExclamation);
    return;
  }
  BusyPointer busy;
  BuildReport(ReadChoices(), *CurrentReport());
  if (getReportOnOK_) {
    RunReport();
  } else {
    modifyMode_ = false;
    auto report = report_;
    HaveReport.Raise(report);
    // The event works on a local pointer, and whatever that holds afterwards becomes the current
    // report.
    report_ = report;
  }
}

// Refreshes the report with logging on, then hands it to the host. The log path is cleared on
// success and in both catches, so logging does not outlast the run. modifyMode_ ends only after a
// successful refresh, so a failed one can be corrected and tried again.
void uxReportSelect::RunReport() {
  controlhost::ScreenHourglass(true);
  auto qb = PavimoGlobals::QBConnection();
  try {
    qb->SetDebugLogPath(ReportLogPath());
    report_->Refresh();
    qb->SetDebugLogPath("");
    controlhost::ScreenHourglass(false);
    modifyMode_ = false;
    auto report = report_;
    // Still inside the try, so an error raised by the host's handler is shown in the same way as a
    // failed refresh.
    HaveReport.Raise(report);
    report_ = report;
  } catch (const platform::ComponentError& e) {
    qb->SetDebugLogPath("");
    // The pointer goes back to normal before the box, which waits for the user.
    controlhost::ScreenHourglass(false);
    controlhost::ShowMessageBox(this, RunErrorMessage(e.Number, e.Description), mb::kOkOnly);
  } catch (const std::exception& e) {
    qb->SetDebugLogPath("");
    controlhost::ScreenHourglass(false);
    // A standard exception carries no error number, so a fixed one stands in for it.
    controlhost::ShowMessageBox(this, RunErrorMessage(platform::vb::kInvalidProcedureCall, e.what()), mb::kOkOnly);
  }
}

// Options are set through ChooseOption and not just checked, so the lists and buttons beside them
// are enabled or disabled to match.
void uxReportSelect::ClearSelections() {
  for (int i : {0, 1, 3, 5, 6, 7}) UnselectAll(List2[std::size_t(i)]);
  Combo6->setCurrentIndex(0);
  Option1[0]->setChecked(true);
  ChooseOption(0);
  Check2->setChecked(false);
  Check1->setChecked(false);
  ChooseOption(3);
  Check3->setChecked(false);
  ChooseOption(8);
  Check4[0]->setChecked(false);
  ChooseOption(13);
  Check4[1]->setChecked(false);
  ChooseOption(9);
  ChooseOption(12);
  Combo5->setCurrentIndex(0);
  Combo3->setCurrentIndex(0);
  Combo2->setCurrentIndex(0);
  // Row 3 is the starting choice when defaultAllRows_ is set; FillColumnLists uses the same rule,
  // and the two must stay alike.
  Combo4->setCurrentIndex(defaultAllRows_ ? 3 : 0);
}

// The button numbers match List2 except for 2 and 4, which clear the name grid and the item grid.
void uxReportSelect::Command2_Click(int index) {
  if (index == 2) UnselectAll(fpList1);
  else if (index == 4) UnselectAll(fpList2);
  else if (List2[std::size_t(index)]) UnselectAll(List2[std::size_t(index)]);
}

void uxReportSelect::Memorize() {
  if (Combo1->currentText().isEmpty() || !List1->currentItem() || List1->currentItem()->text().isEmpty()) {
    controlhost::ShowMessageBox(this, "Please select a Report Name and a Report type.", mb::kExclamation, "Warning");
    return;
  }
  // The choices go into the current report before a name is asked for, so they stay there even if
  // the dialog returns no name.
  BuildReport(ReadChoices(), *CurrentReport());
  const std::string name = frmMemReport::GetName(this, *report_);
  if (name.empty()) return;
  auto& list = *gMemorizedReports();
  std::shared_ptr<MemorizedReport> entry;
  try {
    // An error from Add is taken to mean that the name is in use: entry stays null and the
    // overwrite question follows.
    entry = list.Add(name, report_->SaveToXml());
  } catch (const platform::ComponentError&) {
  }
  if (!entry) {
    if (controlhost::ShowMessageBox(this, "Overwrite existing report named: " + name + "?", mb::kOkCancel, "Warning") !=
        controlhost::MsgResult::Ok)
      return;
    entry = list.Item(platform::Variant(name));
  }
  // Needed for an overwritten entry, which still holds its former XML; for a new one it stores the
  // same report again.
  entry->XML = report_->SaveToXml();
  try {
    SaveMemorizedReports();
  } catch (const platform::ComponentError& e) {
    // The file keeps what it held; so does the list.
    list.LoadDefinitions(SharedMemorizedReportsPath());
    if (MemorizedGroupShown()) FillReportList();
    controlhost::ShowMessageBox(this, e.Description, mb::kExclamation, "Warning");
    return;
  }
  // Read back from the file, so that the list shows what was really saved.
  list.LoadDefinitions(SharedMemorizedReportsPath());
  FillReportList();
  if (Combo1->currentIndex() != memorizedGroupIndex_) Combo1->setCurrentIndex(memorizedGroupIndex_);
}

}  // namespace Fennick6
