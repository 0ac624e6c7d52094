#pragma once
// Which database to work with: a new one (kind and QuickBooks format) or an
// existing one, picked from the recently used Access files and the
// configured server database, or found through a file dialog or the server
// connection dialog. The window creates and opens nothing: it leaves its
// answer in the program's globals (gNewDatabaseKind, gDatabasePath, the kind
// flags, gSelectionCancelled) and in the operations' gCountryCode and
// gNewAccessDatabase, and the caller acts on them after it has closed.
#include <QDialog>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace dunmere_rt {

class MainOperations;
class SettingsModel;

class frmSelectDB : public QDialog {
  Q_OBJECT
 public:
  frmSelectDB(MainOperations& ops, SettingsModel& settings, QWidget* parent = nullptr);
  ~frmSelectDB() override;

  // Selects "Create a new database" with what its click does.
  void SelectCreateNew();
  // The text with every digit removed ("Access12" gives "Access").
  static std::string RemoveDigits(const std::string& text);

  // Grid rows filled so far (the four fixed rows, then the recent databases).
  int mFixedRows = 0;
  // No row picked by the user yet: OK reads the header row.
  bool mNoRowPicked = true;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetupDatabaseList();
  void LoadRecentDatabases();
  void AddRow(const std::string& name, const std::string& type);
  void EnableDatabaseList(bool enable);
  void CreateNewClicked();
  void ExistingClicked();
  void AccessClicked();
  void MySqlClicked();
  void OkClicked();
  void OkSteps();
  void CancelClicked();
  // Opens the server dialog for the kind after this window has closed; a
  // stored connection becomes the chosen database.
  void OpenServerConnection(const std::string& kind);

  MainOperations& ops_;
  SettingsModel& settings_;
  // The row OK reads: 0 the header row, else 1-based.
  int currentRow_ = 0;

 public:
  QRadioButton *optCreateNew = nullptr, *optExistingDB = nullptr;
  QGroupBox* Frame2 = nullptr;
  QTableWidget* vaSpread1 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QRadioButton *optAccess = nullptr, *optSQL = nullptr, *optMySQL = nullptr, *optOracle = nullptr;
  QLabel *Label2 = nullptr, *Label3 = nullptr;
  QComboBox* cmbDbformat = nullptr;
  QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;
};

}  // namespace dunmere_rt
