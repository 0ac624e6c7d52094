#pragma once
// uxReportSelect: the report picker. The user picks a report on its first
// tab, sets its period and options, filters it on the other six tabs and
// presses OK; the picker builds the Report, runs it (unless GetReportOnOK is
// off) with the session's request log in "Report.xml" of the data folder, and
// hands it to the host with HaveReport. Reports can be memorized under a
// name in the shared memorized-reports file and read back into every tab.
//
// The decisions stand in fennick6/ReportPicker (Qt-free); this control maps
// the named controls onto Qt ones: the tab strip, list boxes with single or
// extended selection, two-column lists for names and items, the Tamsin6
// enumeration combos and date boxes. Child widgets carry the names the
// rules use as their object names (an array member as "Name(i)").
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fennick6/ReportPicker.h"
#include "platform/controlhost/UserControl.h"
#include "platform/runtime/Event.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace Pavimo60 {
class Report;
class rptDescriptor;
class rptNameFilter;
class rptTypedFilter;
class pvIdList;
}  // namespace Pavimo60

namespace Tamsin6 {
class uxEnumCombo;
class uxDate;
}  // namespace Tamsin6

namespace Fennick6 {

class MemorizedReport;

class uxReportSelect : public controlhost::UserControl {
  Q_OBJECT
 public:
  explicit uxReportSelect(QWidget* parent = nullptr);
  ~uxReportSelect() override;

  std::string MemorizedReportName() const { return isMemorized_ ? memorizedName_ : std::string(); }
  // Fills the control once the session is open; called once by the host.
  void Init();
  void SetDefaultAllRows(bool v);
  // Shows the report for editing; called before Init, which reads it back.
  void ModifyReport(const std::shared_ptr<Pavimo60::Report>& report, const std::string& sMemorizedName);
  bool GetReportOnOK() const { return getReportOnOK_; }
  void SetGetReportOnOK(bool v);

  void InitProperties() override;
  void ReadProperties(const controlhost::PropertyBag& bag) override;
  void WriteProperties(controlhost::PropertyBag& bag) const override;

  platform::Event<> Cancel;
  // The report built (and run); the handler may replace or empty it.
  platform::Event<std::shared_ptr<Pavimo60::Report>&> HaveReport;

  // The report being built (made on first use).
  const std::shared_ptr<Pavimo60::Report>& CurrentReport();

  // Child controls, for the host's layout and for tests.
  QTabWidget* SSTab1 = nullptr;
  QComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo3 = nullptr, *Combo4 = nullptr, *Combo5 = nullptr,
            *Combo6 = nullptr, *Combo7 = nullptr, *cboFiscalYear = nullptr;
  QListWidget* List1 = nullptr;
  std::array<QListWidget*, 10> List2{};  // 0, 1, 3, 5, 6, 7 and 9 exist
  QTreeWidget *fpList1 = nullptr, *fpList2 = nullptr;
  QPushButton* cmdDelete = nullptr;
  std::array<QPushButton*, 4> Command1{};
  std::array<QPushButton*, 10> Command2{};  // 0 to 7 and 9
  std::array<QRadioButton*, 16> Option2{};  // no 14
  std::array<QRadioButton*, 2> Option1{};
  QCheckBox *Check1 = nullptr, *Check2 = nullptr, *Check3 = nullptr, *Check5 = nullptr;
  std::array<QCheckBox*, 2> Check4{};
  QGroupBox *Frame1 = nullptr, *frameDate = nullptr, *frameCalendar = nullptr, *frameBudget = nullptr,
            *Frame2 = nullptr, *Frame3 = nullptr, *Frame4 = nullptr, *Frame5 = nullptr, *Frame9 = nullptr,
            *Frame10 = nullptr;
  std::array<QGroupBox*, 2> Frame7{}, Frame8{};
  std::array<QGroupBox*, 6> frameRowCol{};
  QLabel *lblconfig = nullptr, *Label2_0 = nullptr;
  Tamsin6::uxEnumCombo *uxEnumCombo1 = nullptr, *uxEnumCombo2 = nullptr, *uxEnumCombo3 = nullptr;
  std::array<Tamsin6::uxEnumCombo*, 3> uxBudgetEnum{};
  std::array<Tamsin6::uxDate*, 2> uxDate1{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  QWidget* BuildReportTab();
  QWidget* BuildAccountsTab();
  QWidget* BuildNamesTab();
  QWidget* BuildItemsTab();
  QWidget* BuildClassesTab();
  QWidget* BuildTransactionsTab();
  QWidget* BuildRowsColsTab();
  void Connect();

  // Choosing a report.
  void Combo1_Click();
  void Combo1_Change(const QString& typed);
  void FillReportList();
  void cmdDelete_Click();
  void List1_Click();
  bool MemorizedGroupShown() const;
  // Reading a report back.
  void LoadReportIntoControls();
  void LoadFilter(int tab, Pavimo60::rptTypedFilter* typed, Pavimo60::rptNameFilter& filter);
  void LoadTxnTypeFilter();
  void LoadRowsColumns();
  void SelectListItem(QListWidget* list, const std::string& text);
  void SelectListItems(QWidget* list, const Pavimo60::pvIdList& ids);
  void UnselectAll(QWidget* list);
  void SubRecordsChecked(QCheckBox* box, int selected, const char* message);
  void DateRangeChanged(std::int32_t value);
  void DateValidated();
  // Configuration and filters.
  void ConfigureForReport();
  void ChooseOption(int index);
  void Option2_Click(int index);
  void SetSide(int tab, bool typeSide, bool nameSide);
  void FillTab(int tab);
  void FillAccountTypeList();
  void FillEntityLists();
  void FillItemLists();
  void FillClassList();
  void FillTxnTypeList();
  void FillColumnLists();
  void FillEntries(bool items);
  bool CheckFilter(int tab, bool required);
  FilterMode ModeOf(int tab) const;
  // The buttons.
  void Command1_Click(int index);
  void Ok();
  void Memorize();
  void RunReport();
  void ClearSelections();
  void Command2_Click(int index);
  bool CheckCompanyOpen();
  // Reads the controls for the build.
  PickerChoices ReadChoices() const;
  std::vector<std::string> SelectedTexts(QListWidget* list) const;
  std::vector<std::string> SelectedKeys(QWidget* list, const std::vector<std::string>& keys) const;
  int SelCount(QWidget* list) const;
  void SaveMemorizedReports();

  std::shared_ptr<Pavimo60::Report> report_;
  std::shared_ptr<MemorizedReport> memReport_;
  int memorizedGroupIndex_ = -1;
  bool settingMacro_ = false;
  std::vector<ReportGroupRow> reportGroups_;
  std::vector<std::string> accountNames_, entityNames_, itemNames_, classNames_;
  std::shared_ptr<Pavimo60::rptDescriptor> descriptor_;
  bool defaultAllRows_ = false;
  std::string baseReportName_;
  bool isMemorized_ = false;
  std::string memorizedName_;
  bool modifyMode_ = false;
  bool skipAutoComplete_ = false;
  bool getReportOnOK_ = true;
  std::array<bool, 7> tabFilled_{};
  std::vector<platform::Connection> events_;
};

}  // namespace Fennick6
