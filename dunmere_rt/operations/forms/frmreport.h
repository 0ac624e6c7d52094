#pragma once
// The report export's dialog "Reports": the report picker on the session the
// "Get Report Data" click opened, joined through the connection control. When the picker hands a run report over,
// the dialog asks for a table name (proposing the report's name, made unique
// in the database) and has the database library store the rows in the sync
// database. QuickBooks below qbXML 2.0 gets a notice and a Close button only.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Event.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace Fennick6 {
class uxConnection;
class uxReportSelect;
}  // namespace Fennick6
namespace Pavimo60 {
class QBConnection;
class Report;
}  // namespace Pavimo60
namespace PavimoDB60 {
class PvDatabase;
}

namespace dunmere_rt {

class MainOperations;

class frmreport : public QDialog {
  Q_OBJECT
 public:
  explicit frmreport(MainOperations& ops, QWidget* parent = nullptr);
  ~frmreport() override;

  // The load: joins the session and fills the picker. False when the
  // dialog is to close at once (a message told why); other errors are
  // raised to the caller.
  bool Load();
  // Shows the dialog modally once it loaded.
  void ShowModal();

  // An Access file's connection string.
  static std::string MakeConnectString(const std::string& path);
  // The server settings of the registry, as the program reads them.
  void ReadConnectionSettings();

  QGroupBox* Frame1;
  Fennick6::uxReportSelect* uxReportSelect1;
  // The invisible connection control: it joins the thread's session.
  Fennick6::uxConnection* uxConnection1;
  QWidget* pic2003;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* Command1;
  QPushButton* Command2;

 private:
  std::int32_t ConnectSession();
  void HaveReport(std::shared_ptr<Pavimo60::Report>& report);
  void Export(std::shared_ptr<Pavimo60::Report>& report);

  MainOperations& ops_;
  std::shared_ptr<PavimoDB60::PvDatabase> mReportLibrary;
  std::shared_ptr<Pavimo60::QBConnection> mReportQBConnection;
  bool mFirstNamePrompt = false;
  std::string mRptConnection, mRptDatabaseKind, mRptDatabaseName, mRptNewConnection;
  bool mRptOverwrite = false;
  platform::Connection haveReport_, cancel_;
};

}  // namespace dunmere_rt
