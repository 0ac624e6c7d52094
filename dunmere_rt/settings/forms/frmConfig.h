#pragma once
// The settings window: the scheduled refresh, the data filters Populate
// uses, the kind of database and the write mode, the alerts, error reporting
// and the start-up and tray options, on four tabs.
//
// The values live in the program's SettingsModel, the live copy every
// operation reads; the window shows them and writes every edit straight
// into it. "Save and Close" and "Save" store them through the model's check
// and save; "Cancel" and the close box throw the edits away by loading the
// stored settings into the model again. Every control keeps its name as its
// object name, so the main window and the tests find it by that name.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;

namespace dunmere_rt {

class SettingsModel;
class frmSelectTables;

class frmConfig : public QDialog {
  Q_OBJECT
 public:
  explicit frmConfig(SettingsModel& settings, QWidget* parent = nullptr);
  ~frmConfig() override;

  // Loads the stored settings into the model (the tray values only with
  // loadTray), then shows the window modally when `show` is true and makes
  // "Scheduler" the current tab afterwards. The dialog result, or 0 when not shown.
  int LoadConfig(bool show, bool loadTray);
  // Shows the window modally on that tab (0 "Scheduler", 1 "Filters",
  // 2 "Database", 3 "Options"), with the values the model holds.
  int LoadTab(int tab);
  // Shows it without blocking (the tray menu's "Configure Dunmere RT").
  void ShowModeless();
  // The user ticked or unticked "Place Dunmere on my task bar tray" (also
  // called when Cancel brings back a stored value that differs).
  std::function<void(bool ticked)> onTaskbarChanged;

  // Validates and stores the settings (0 saved, 1 not), with every message
  // of the check shown over this window.
  int SaveConfig();
  // The controls again from the model, with the enabling rules applied.
  void Refresh();
  SettingsModel& Settings() { return settings_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void Build();
  void BuildScheduler(QWidget* page);
  void BuildFilters(QWidget* page);
  void BuildDatabase(QWidget* page);
  void BuildOptions(QWidget* page);
  void Wire();
  // The controls that show one setting each as it stands, listed once for
  // both ways: the clicks and edits write them into the model, Refresh
  // shows the model's values. A tick box may have the model's own rule for
  // its click; the schedule's kind options also open the server dialog.
  struct TickBox {
    QCheckBox* box;
    bool* field;
    void (SettingsModel::*click)() = nullptr;
  };
  struct OptionGroup {
    std::vector<std::pair<QRadioButton*, bool*>> options;
    void (frmConfig::*clicked)(QRadioButton*) = nullptr;
  };
  std::vector<TickBox> TickBoxes();
  std::vector<OptionGroup> OptionGroups();
  std::vector<std::pair<QLineEdit*, std::string*>> TextBoxes();
  void ApplyEnablingRules();
  void RefreshDatabaseGrid();
  // Clicks and edits, each writing into the model.
  void ScheduleKindClicked(QRadioButton* which);
  void OkClicked();
  void CancelClicked();
  void AdvancedClicked();
  void SelectTablesClicked();
  void AddDatabaseClicked();
  void RemoveDatabaseClicked();
  void CompanyPathClicked();
  void ViewLogClicked();
  void ShowStatus(bool shown);
  // The model's hook to the server dialog, set while this window runs a save
  // when nobody else has set it.
  void OpenConnection(const std::string& kind);

  SettingsModel& settings_;
  bool updating_ = false;
  std::unique_ptr<frmSelectTables> selectTables_;

 public:
  // The controls, under the names the rest of the program knows them by.
  QTabWidget* SSTab1 = nullptr;
  // Scheduler
  QGroupBox* frDBRefresh = nullptr;
  QCheckBox* chkDBRefresh = nullptr;
  QLabel *Label11 = nullptr, *Label5 = nullptr, *Label9 = nullptr;
  QComboBox* fpRefreshRate = nullptr;
  QTimeEdit* dtpStartTime = nullptr;
  QGroupBox* Frame8 = nullptr;
  QRadioButton *optScheduleAccessDb = nullptr, *optScheduleSqlDb = nullptr, *optScheduleMySqlDb = nullptr,
               *optScheduleOracleDb = nullptr;
  QTableWidget* vaSpread1 = nullptr;
  QPushButton *cmdAddDB = nullptr, *cmdRemoveDB = nullptr;
  QGroupBox* frSelectTable = nullptr;
  QRadioButton *optAllTable = nullptr, *OptSelectTable = nullptr;
  QPushButton* CmdSelectTable = nullptr;
  // Filters
  QGroupBox *Frame1 = nullptr, *Frame5 = nullptr, *Frame2 = nullptr, *frName = nullptr;
  QFrame* Frame10 = nullptr;
  QRadioButton *optGetall = nullptr, *optUseDateFilter = nullptr, *optTransDate = nullptr, *optModifiedDate = nullptr;
  QLabel *Label3 = nullptr, *Label4 = nullptr;
  QDateEdit *DTPsdate = nullptr, *DTPedate = nullptr;
  QCheckBox *chkUseItemNameFilter = nullptr, *chkUseNamefilter = nullptr;
  QLabel *lblItemFrom = nullptr, *lblItemTo = nullptr, *lblfrom = nullptr, *lblto = nullptr, *Label2 = nullptr;
  QLineEdit *txtItemfrom = nullptr, *txtItemto = nullptr, *txtFromName = nullptr, *txtToName = nullptr;
  // Database
  QGroupBox *Frame3 = nullptr, *frDB = nullptr, *Frame7 = nullptr;
  QRadioButton *optAccess = nullptr, *optSQLServer = nullptr, *optMySQL = nullptr, *optOracle = nullptr;
  QPushButton* cmdAdvanced = nullptr;
  QRadioButton *optOverwrite = nullptr, *optAppend = nullptr;
  QLabel* Label7 = nullptr;
  // Options
  QGroupBox *Frame12 = nullptr, *Frame11 = nullptr, *Frame9 = nullptr, *Frame4 = nullptr;
  QCheckBox *chkFileSizeAlert = nullptr, *chkShowTaskBarWin = nullptr, *chk2003 = nullptr, *chkDiagnostics = nullptr,
            *ckMistrel = nullptr, *chkAutoQB = nullptr, *chkTaskbar = nullptr, *chkAutoRun = nullptr;
  QPushButton *Command4 = nullptr, *cmdCompanyPath = nullptr;
  QLabel *Label6 = nullptr, *lblCompPath = nullptr, *Label8 = nullptr;
  // Below the tabs
  QPushButton *cmdOk = nullptr, *Command2 = nullptr, *Command1 = nullptr, *Command3 = nullptr;
  QLabel* picStatus = nullptr;
};

}  // namespace dunmere_rt
