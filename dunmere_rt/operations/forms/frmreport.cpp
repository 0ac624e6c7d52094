/*
 * Exports a QuickBooks report into a database table from a modal dialog. ShowModal runs Load,
 * which joins the QuickBooks session and fills the picker, and enters the modal loop only if that
 * succeeded. A report run by the picker arrives through an event in HaveReport, which wraps
 * Export: open the target connection, settle a table name, store the rows, close the dialog.
 * Connection, database path and table name are program-wide globals shared with modDB, so both a
 * finished export and the error path put a fresh connection in place.
 */
#include "dunmere_rt/operations/forms/frmreport.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/HelpTopics.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/DbAccess.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/forms/frmTableName.h"
#include "fennick6/forms/uxConnection.h"
#include "fennick6/forms/uxReportSelect.h"
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ComponentError.h"

namespace dunmere_rt {

using forms::Q;
using Pavimo60::PavimoGlobals;

namespace {

// Load gives errors with these numbers a message of its own and returns false; a ComponentError
// with another number is rethrown to its caller.
constexpr platform::ErrNum kQuickBooksNotRunning1 = platform::HResult(0x80040416u);
constexpr platform::ErrNum kQuickBooksNotRunning2 = platform::HResult(0x80040417u);
constexpr platform::ErrNum kQuickBooksEditing = platform::HResult(0x80040414u);
constexpr platform::ErrNum kQuickBooksPermission = platform::HResult(0x80040418u);
// HaveReport ends the export without a message on this number, after its clean-up.
constexpr platform::ErrNum kDialogCancelled = 32755;

// Gives the display text, such as "Profit And Loss Standard". Export builds the table name from it
// and uses it unchanged in the success message.
std::string BaseReportName(const Pavimo60::Report& r) {
  return PavimoGlobals::EStr(r.BaseReport(), Pavimo60::voeReport);
}

}  // namespace

// The dialog keeps only a reference to ops, which therefore has to outlive it.
frmreport::frmreport(MainOperations& ops, QWidget* parent) : QDialog(parent), ops_(ops) {
  setObjectName(QStringLiteral("frmreport"));
  setWindowTitle(QStringLiteral("Reports"));
  auto* v = new QVBoxLayout(this);
  Frame1 = new QGroupBox;
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto* f1 = new QVBoxLayout(Frame1);
  uxReportSelect1 = new Fennick6::uxReportSelect;
  uxReportSelect1->setObjectName(QStringLiteral("uxReportSelect1"));
  // The form stores no property: the picker runs its reports on OK.
  uxReportSelect1->InitProperties();
  f1->addWidget(uxReportSelect1);
  v->addWidget(Frame1, 1);
  uxConnection1 = new Fennick6::uxConnection(this);
  uxConnection1->setObjectName(QStringLiteral("uxConnection1"));
  // Its settings as the form places it: the program's name, and whatever
  // mode the company file is open in.
  uxConnection1->InitProperties();
  uxConnection1->SetAppName("Dunmere Real Time");
  uxConnection1->SetConnectMode(static_cast<std::int32_t>(Pavimo60::qbEnumFileOpenMode::DontCare));
  // The control sits in no layout but is a child of the dialog, so without this it would appear
  // together with the dialog, on top of the other widgets.
  uxConnection1->hide();
  pic2003 = new QWidget;
  pic2003->setObjectName(QStringLiteral("pic2003"));
  auto* notice = new QHBoxLayout(pic2003);
  Label2 = new QLabel(QStringLiteral("NOTE:"));
  Label2->setObjectName(QStringLiteral("Label2"));
  Label1 = new QLabel(QStringLiteral("To access report data you should have QuickBooks 2003 version running on your computer."));
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  notice->addWidget(Label2);
  notice->addWidget(Label1, 1);
  v->addWidget(pic2003);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Command1 = new QPushButton(QStringLiteral("Close"));
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("Help"));
  Command2->setObjectName(QStringLiteral("Command2"));
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  v->addLayout(buttons);
  resize(920, 680);
  forms::BoldButtonsWhileFocused(this);
  connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Command2, &QPushButton::clicked, this, [] { ShowHelpTopic(helpctx::kReportExport); });
  cancel_ = uxReportSelect1->Cancel.Connect([this] { reject(); });
  haveReport_ = uxReportSelect1->HaveReport.Connect([this](std::shared_ptr<Pavimo60::Report>& r) { HaveReport(r); });
}

frmreport::~frmreport() = default;

std::string frmreport::MakeConnectString(const std::string& path) {
  // Quoted where it holds a ';' or a quote, so the path cannot add attributes.
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + platform::ado::QuoteConnectionValue(path);
}

// LoadSqlConn goes first, because the copies take what it leaves in ops_. Export calls this only
// for a server database whose connection is not open yet, and then checks the name and the
// connection string for empty.
void frmreport::ReadConnectionSettings() {
  ops_.LoadSqlConn();
  mRptConnection = ops_.mConnection;
  mRptDatabaseKind = ops_.mDatabaseKind;
  mRptDatabaseName = ops_.mDatabaseName;
  mRptOverwrite = ops_.mOverwrite;
  mRptNewConnection = ops_.mNewConnection;
}

std::int32_t frmreport::ConnectSession() {
  // The control joins the thread's session, which the click opened. A
  // non-zero result (a file open in another mode) has been shown by the
  // control already; the dialog then closes before anything is picked or
  // exported.
  // The company file the program works on (/QBWFILE, the settings), as
  // populate and refresh use it; empty, the one QuickBooks has open.
  uxConnection1->SetCompanyPath(G().gCompanyPath);
  const std::int32_t result = uxConnection1->Connect();
  mReportQBConnection = uxConnection1->QBConnection();
  return result;
}

bool frmreport::Load() {
  const std::string& title = G().gAppTitle;
  try {
    Command1->hide();
    Frame1->show();
    if (ConnectSession() != 0) return false;
    // This branch still returns true, so the dialog opens with just the notice and the Close
    // button. Version 1.1 lands here, while 2.0 itself gets the picker.
    if (mReportQBConnection->qbXMLVersionNumber() < 2.0f) {
      pic2003->show();
      Command1->show();
      Frame1->hide();
    } else {
      pic2003->hide();
      uxReportSelect1->Init();
    }
    return true;
  } catch (const platform::ComponentError& e) {
    std::string text;
    if (e.Number == kQuickBooksNotRunning1 || e.Number == kQuickBooksNotRunning2) {
      text = title + " requires QuickBooks to be running in order to function. Please make sure QuickBooks is running and try again.";
    } else if (e.Number == kQuickBooksEditing) {
      text = title + " cannot get data from QuickBooks while QuickBooks data is being edited. Please close the QuickBooks data you are editing and try again.";
    } else if (e.Number == kQuickBooksPermission) {
      text = e.Description +
             "\r\n\r\nTo resolve this issue, log in as the administrator to export from QuickBooks for the first time. "
             "You can log in as another user or use the automatic login permission after the first use.\r\n\r\n"
             "The QuickBooks administrator sets preferences that govern the way integrated applications are allowed to "
             "access the current QuickBooks company file.\r\n\r\n"
             "To allow the Dunmere Real Time program to access the QuickBooks company file when exporting for the "
             "first time, start QuickBooks and log in as the administrator.\r\n\r\n"
             ">> QuickBooks will open a grant permission window.\r\n>> In response to this window, click 'Yes, Always.'\r\n";
    } else {
      throw;
    }
    forms::ShowMessageBox(this, text, mb::kExclamation, title);
    return false;
  }
}

void frmreport::ShowModal() {
  if (Load()) exec();
}

void frmreport::HaveReport(std::shared_ptr<Pavimo60::Report>& report) {
  try {
    Export(report);
  } catch (const platform::ComponentError& e) {
    // Export may have stopped halfway, with the library created, the connection open and the
    // hourglass on. All three are put back before the number is looked at, so that the silent
    // cancel below is cleaned up too. The dialog stays open, since accept was not reached.
    mReportLibrary.reset();
    G().gConnection = platform::ado::Connection::Create();
    controlhost::ScreenHourglass(false);
    if (e.Number == kDialogCancelled) return;
    const std::string text = "An error occured in Report Module. " + e.Description + " Source of the Error:" + e.Source;
    modMistrel::HandleError(text, e.Number, "Error in Report Module.", "");
    // Without error reports the handler only logs it; the user, whose table
    // name may be what was refused, still learns why nothing was exported.
    if (!G().gReportErrors) forms::ShowMessageBox(this, text, mb::kExclamation);
  }
}

void frmreport::Export(std::shared_ptr<Pavimo60::Report>& report) {
  auto& g = G();
  if (!g.gConnection) g.gConnection = platform::ado::Connection::Create();
  if (g.gIsAccess) {
    std::string path = g.gDatabasePath;
    if (path.empty()) {
      const auto answer = forms::ShowMessageBox(
          this,
          "No database is currently open. Do you want to select the database to export the report. \r\n"
          "-Click on YES to select a database.\r\n-Click on NO to cancel the operation.\r\n",
          mb::kYesNo | mb::kExclamation);
      if (answer != MsgResult::Yes) return;
      path = forms::RunFileDialog(this, "Open Database to export", "Data Files (*.mdb) |*.mdb|", false);
      // Kept for the whole program: the overwrite question below shows this path, and a later
      // export finds it set and does not ask again.
      g.gDatabasePath = path;
    }
    controlhost::ScreenHourglass(true);
    // A connection the program already holds open is used as it is; path matters only when a new
    // one has to be opened.
    if (g.gConnection->State() != platform::ado::adStateOpen) {
      g.gConnection = dbaccess::NewConnection(MakeConnectString(path));
      g.gConnection->Open();
    }
  } else if (g.gConnection->State() != platform::ado::adStateOpen) {
    ReadConnectionSettings();
    if (mRptDatabaseName.empty() || mRptConnection.empty()) {
      forms::ShowMessageBox(this, "Please configure your database and then try again.", mb::kCritical);
      return;
    }
    g.gConnection = dbaccess::NewConnection(mRptConnection);
    g.gConnection->Open();
  }
  std::string base = BaseReportName(*report);
  // "Profit And Loss Standard" becomes "ProfitAndLossStandard", the first name to be tried.
  g.gReportTableName = modDB::RemoveSpecialChars(base);
  mFirstNamePrompt = true;
  bool save = true;
  // Each pass checks the current name against the database, including one the user has just typed.
  // Suppose ProfitAndLossStandard exists: the first pass proposes ProfitAndLossStandard1. If the
  // user types ProfitAndLossStandard instead, the second pass finds it taken and asks. Yes
  // overwrites it, No prompts again with ProfitAndLossStandard1, and keeping that free name ends
  // the loop on the next pass.
  for (;;) {
    modDB::GetUniqueTableName(g.gReportTableName);
    bool prompt = false;
    // The first pass prompts even when the name is free, so the user gets to see and change the
    // proposal before anything is stored.
    if (mFirstNamePrompt) {
      mFirstNamePrompt = false;
      prompt = true;
    } else if (!g.gTableNameExisted) {
      break;
    } else {
      const auto answer = forms::ShowMessageBox(
          this,
          "The table name you chose already exists in " + g.gDatabasePath +
              ". Do you want to overwrite the existing table.\r\n\r\n--Click on Yes to overwrite the table\r\n"
              "--Click on No to specify a new name to the table.\r\n--Click on Cancel to cancel the operation.",
          mb::kYesNoCancel | mb::kExclamation, "WARNING");
      if (answer == MsgResult::Yes) {
        // The check has replaced the typed name with a free variant in gReportTableName, so the
        // typed one must be put back or the rows would go into a new table.
        g.gReportTableName = g.gTypedTableName;
        break;
      }
      // Cancel leaves at once, without accept: the dialog stays open and the connection is kept
      // for another try.
      if (answer != MsgResult::No) {
        controlhost::ScreenHourglass(false);
        return;
      }
      prompt = true;
    }
    if (prompt) {
      frmTableName(this).showForm(g.gReportTableName);
      // An empty name gives up the export but still runs the clean-up after the loop and closes
      // the dialog, unlike Cancel in the overwrite question.
      if (g.gReportTableName.empty()) {
        save = false;
        break;
      }
    }
  }
  if (save) {
    if (!mReportLibrary) mReportLibrary = PavimoDB60::PvDatabase::Create();
    // An error raised here goes to HaveReport and skips the success message and accept, so the
    // user can try again from the open dialog.
    mReportLibrary->SaveReportData(g.gReportTableName, *report, g.gConnection, true);
    forms::ShowMessageBox(this, BaseReportName(*report) + " has been exported sucessfully.", mb::kInformation);
  }
  mReportLibrary.reset();
  // Reached with or without a save. The new connection is not open, so the next export has to
  // connect again instead of reusing this one.
  g.gConnection = platform::ado::Connection::Create();
  // The event passes the pointer by reference, so this also clears it for the code that raised the
  // event.
  report.reset();
  controlhost::ScreenHourglass(false);
  accept();
}

}  // namespace dunmere_rt
