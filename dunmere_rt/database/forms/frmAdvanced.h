#pragma once
// The server connection dialog: how the program reaches a SQL Server, MySQL
// or Oracle database (server, port, database or TNS name, authentication),
// and the connection string that follows from them or that the user types.
//
// Two modes. Settings mode (ShowConnection) loads the stored connection of
// the settings key, tests it on request and stores it with "Save & Close".
// New-database mode (ShowNewDatabase) asks for the server and the name of a
// database about to be created; "Create database" only checks the name.
//
// Passwords are never shown: the password box masks its characters, and the
// connection-string box shows every password value as asterisks while the
// dialog keeps the real string beside it (the one it tests, stores and hands
// back). Asterisks the user leaves in an edited string stand for the kept password.
#include <QDialog>
#include <string>

#include "dunmere_rt/operations/MainOperations.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dunmere_rt {

class SettingsModel;

class frmAdvanced : public QDialog {
  Q_OBJECT
 public:
  explicit frmAdvanced(QWidget* parent = nullptr);
  ~frmAdvanced() override;

  // Settings mode for "SQLSERVER", "MYSQL" or "ORACLE" (an empty kind does
  // nothing). True when the connection was stored.
  static bool ShowConnection(QWidget* parent, SettingsModel& settings, const std::string& kind);
  // New-database mode: the name and the connection string of the database to
  // create (the string reaches the server without naming the database, which
  // does not exist yet, except for Oracle); all empty when cancelled.
  static NewServerDatabase ShowNewDatabase(QWidget* parent, MainOperations& ops, const std::string& kind);

  // The stored custom string when there is one, else the string built from the fields.
  std::string GetConnString(const std::string& kind);
  // The string behind the connection-string box (unmasked).
  const std::string& ConnectionString() const { return connection_; }

  std::string mDatabaseKind;
  bool mNewDatabaseRequested = false;
  bool mNewDatabaseMode = false;
  bool mConnectionTested = false;

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int Run(const std::string& kind);
  void ApplyKindLayout();
  bool LoadConnectionSettings();
  bool SaveConnectionSettings();
  std::string BuildConnectString(const std::string& kind);
  void ApplyUseDefault();
  void SetConnection(const std::string& text);
  void ConnectionEdited();
  void CommitConnection();
  void FieldChanged();
  void WinClicked();
  void OverwriteClicked();
  void TestClicked();
  void SaveClicked();
  void CancelClicked();
  static void EnableTextBox(QLineEdit* box);
  static void DisableTextBox(QLineEdit* box);
  static std::string Text(const QLineEdit* box);

  SettingsModel* settings_ = nullptr;
  std::string connection_;  // what txtconn stands for, passwords in clear
  bool updating_ = false;
  bool saved_ = false, created_ = false;

  QFrame* banner_ = nullptr;
  QLabel *Label4 = nullptr, *Label5 = nullptr, *picnew = nullptr, *picSql = nullptr, *picMysql = nullptr,
         *picOracle = nullptr;
  QLabel *Label3 = nullptr, *Label1 = nullptr, *lblport = nullptr, *lblusername = nullptr, *lblpassword = nullptr,
         *Label2 = nullptr;
  QLineEdit *txtServerName = nullptr, *txtDBName = nullptr, *txtport = nullptr, *txtUserName = nullptr,
            *txtPassword = nullptr;
  QCheckBox *chkWin = nullptr, *chkDefault = nullptr, *chkOverwrite = nullptr, *chkUseExisting = nullptr;
  QPlainTextEdit* txtconn = nullptr;
  QPushButton *cmdTest = nullptr, *Command1 = nullptr, *Command2 = nullptr, *cmdHelp = nullptr;
};

}  // namespace dunmere_rt
