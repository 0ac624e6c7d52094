// "Get Report Data" end to end by clicks, under the offscreen platform: the
// main window's button opens the dialog on a generated company in the
// simulated QuickBooks, the picker runs the report, the name prompt names
// the table and the rows land in a real sync database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "dunmere_rt/cmdline/CommandLine.h"
#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/main_window/frmMain.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/forms/frmTableName.h"
#include "dunmere_rt/operations/forms/frmreport.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "fennick6/forms/uxConnection.h"
#include "fennick6/forms/uxReportSelect.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ThreadContext.h"
#include "tamsin6/uxEnumCombo.h"

namespace dunmere_rt::testing {
namespace {

class ReportExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    company_ = OpenTestCompany();
    std::filesystem::create_directories(Pavimo60::PavimoGlobals::GetDataPath().ToString() + "/Kelvaro");
    db_ = (platform::testing::TestDir() / "sync.mdb").string();
    G().gIsAccess = true;
    modDB::LoadTableCatalog();
    program_ = std::make_unique<Program>();
    window_ = std::make_unique<frmMain>(*program_);
    platform::SetPumpHook([] { QApplication::processEvents(QEventLoop::AllEvents, 20); });
    ASSERT_EQ(window_->Operations().CreateAndOpenAccess(db_, false), 0);
    window_->CloseDatabase();
    G().gDatabasePath = db_;
    window_->StartUp(true);
  }
  void TearDown() override {
    platform::SetPumpHook({});
    ResetModalHandlers();
    window_.reset();
    program_.reset();
    ::unsetenv("QBSIM_COMPANY");
  }
  long Count(const std::string& table) {
    auto c = platform::ado::Connection::Create();
    c->Open(modGeneralInfo::GetAccessConnectString(db_));
    auto rs = platform::ado::Recordset::Create();
    rs->Open("select count(*) from " + table, c);
    return long(rs->Fields().Item(0L).Value().ToLong());
  }
  bool HasTable(const std::string& table) {
    auto& g = G();
    g.gConnection = platform::ado::Connection::Create();
    g.gConnection->Open(modGeneralInfo::GetAccessConnectString(db_));
    modDB::GetUniqueTableName(table);
    g.gConnection = platform::ado::Connection::Create();
    return g.gTableNameExisted;
  }
  // The user picks the profit and loss of every date in the dialog and presses OK.
  static void PickAndOk(QWidget* dialog) {
    auto* p = dialog->findChild<Fennick6::uxReportSelect*>("uxReportSelect1");
    ASSERT_TRUE(p);
    auto found = p->List1->findItems(QStringLiteral("Profit And Loss Standard"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    p->List1->scrollToItem(found.front());
    QTest::mouseClick(p->List1->viewport(), Qt::LeftButton, {}, p->List1->visualItemRect(found.front()).center());
    p->uxEnumCombo1->SetEnumValue(Pavimo60::DateMacroAll);
    QTest::mouseClick(p->Command1[0], Qt::LeftButton);
  }
  // The name prompt: shows `proposed`; the user types `typed` (or keeps it) and presses ok.
  static void Name(const std::string& proposed, const std::string& typed = {}) {
    OnNextWindowNamed("frmTableName", [proposed, typed](QWidget* w) {
      auto* text = w->findChild<QLineEdit*>("Text1");
      ASSERT_TRUE(text) << WindowText(w);
      EXPECT_EQ(text->text().toStdString(), proposed);
      EXPECT_EQ(text->selectedText(), text->text());
      if (!typed.empty()) text->setText(QString::fromStdString(typed));
      QTest::keyClick(text, Qt::Key_Return);
    });
  }
  void Export(const std::function<void()>& queueAnswers) {
    OnNextWindowNamed("frmreport", [](QWidget* d) { PickAndOk(d); });
    queueAnswers();
    QTest::mouseClick(window_->findChild<QPushButton*>("cmdGetReportData"), Qt::LeftButton);
    EXPECT_TRUE(RunUntil([] { return PendingModalHandlers() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(PendingModalHandlers(), 0);
  }

  // The first export of a profit and loss, under the name proposed.
  void ExportProfitAndLoss() {
    std::string done;
    Export([&] {
      Name("ProfitAndLossStandard");
      ClickOnNextMessageBox("OK", &done);
    });
    EXPECT_EQ(done, "Profit And Loss Standard has been exported sucessfully.");
    EXPECT_GT(Count("ProfitAndLossStandard"), 3);
  }

  std::string company_, db_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<frmMain> window_;
};

TEST_F(ReportExportTest, PickOkNameAndTheRowsAreInTheDatabase) {
  ExportProfitAndLoss();
  // The session ended with the dialog.
  EXPECT_EQ(Pavimo60::PavimoGlobals::QBConnection()->CompanyPath(), "");

  // Again: the name followed by 1 is proposed; the old name asks whether to
  // overwrite, and No asks for a name again with the free one.
  std::string question;
  Export([&] {
    Name("ProfitAndLossStandard1", "ProfitAndLossStandard");
    ClickOnNextMessageBox("No", &question);
    Name("ProfitAndLossStandard1");
    ClickOnNextMessageBox("OK");
  });
  EXPECT_NE(question.find("The table name you chose already exists in " + db_), std::string::npos) << question;
  EXPECT_GT(Count("ProfitAndLossStandard1"), 3);

  // Yes writes into the existing table.
  const long before = Count("ProfitAndLossStandard");
  Export([&] {
    Name("ProfitAndLossStandard2", "ProfitAndLossStandard");
    ClickOnNextMessageBox("Yes");
    ClickOnNextMessageBox("OK");
  });
  EXPECT_EQ(Count("ProfitAndLossStandard"), before);
  EXPECT_FALSE(HasTable("ProfitAndLossStandard2"));
}

TEST_F(ReportExportTest, ASyncTableNameIsRefusedAndTheDialogStaysOpen) {
  std::string error;
  OnNextWindowNamed("frmreport", [&](QWidget* d) {
    PickAndOk(d);
    // Still open after the refusal: the user closes it.
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(ClickButton(d, "Cancel"));
  });
  Name("ProfitAndLossStandard", "Customer");
  ClickOnNextMessageBox("Yes");  // overwrite the sync table "Customer"
  OnNextMessageBox([&](QWidget* w) {
    error = WindowText(w);
    w->close();
  });
  QTest::mouseClick(window_->findChild<QPushButton*>("cmdGetReportData"), Qt::LeftButton);
  EXPECT_TRUE(RunUntil([] { return PendingModalHandlers() == 0 && !QApplication::activeModalWidget(); }));
  EXPECT_NE(error.find("An error occured in Report Module."), std::string::npos) << error;
  EXPECT_NE(error.find("customer"), std::string::npos) << error;
  EXPECT_GE(Count("customer"), 0);  // the sync table is still there
}

TEST_F(ReportExportTest, QuickBooksBelowTwoGetsTheNoticeOnly) {
  QbSim::HostInfo old;
  old.supportedVersions = {"1.0", "1.1"};
  QbSim::SetHost(company_, old);
  window_->Operations().ConnectQuickBooks(false);
  frmreport dialog(window_->Operations());
  ASSERT_TRUE(dialog.Load());
  EXPECT_FALSE(dialog.pic2003->isHidden());
  EXPECT_FALSE(dialog.Command1->isHidden());
  EXPECT_TRUE(dialog.Frame1->isHidden());
  EXPECT_EQ(frmreport::MakeConnectString("C:\\data\\x.mdb"), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\data\\x.mdb");
}

TEST_F(ReportExportTest, AFileOpenInAnotherModeIsWarnedAndNothingIsPickedOrExported) {
  QbSim::HostInfo shared = QbSim::GetHost(company_);
  shared.fileMode = "MultiUser";
  QbSim::SetHost(company_, shared);
  window_->Operations().ConnectQuickBooks(false);
  frmreport dialog(window_->Operations());
  // A single-user session on a file QuickBooks holds open for several users.
  dialog.uxConnection1->SetConnectMode(0);
  std::string told;
  ClickOnNextMessageBox("OK", &told);
  EXPECT_FALSE(dialog.Load());
  EXPECT_TRUE(RunUntil([] { return PendingModalHandlers() == 0; }));
  EXPECT_NE(told.find("mode other than the one specified"), std::string::npos) << told;
  EXPECT_EQ(dialog.uxReportSelect1->List1->count(), 0);  // the picker was never filled
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(HasTable("ProfitAndLossStandard"));
}

TEST_F(ReportExportTest, AReportMemorizedInThePickerIsReplayedByTheCommandLine) {
  window_->Operations().ConnectQuickBooks(false);
  {
    QWidget form;
    auto* p = new Fennick6::uxReportSelect(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    p->Init();
    auto found = p->List1->findItems(QStringLiteral("Profit And Loss Standard"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    QTest::mouseClick(p->List1->viewport(), Qt::LeftButton, {}, p->List1->visualItemRect(found.front()).center());
    p->uxEnumCombo1->SetEnumValue(Pavimo60::DateMacroAll);
    OnNextWindowNamed("frmMemReport", [](QWidget* w) {
      auto* name = w->findChild<QLineEdit*>("txtReportName");
      name->setText(QStringLiteral("Yearly P&L"));
      ClickButton(w, "OK");
    });
    QTest::mouseClick(p->Command1[3], Qt::LeftButton);
    ASSERT_TRUE(RunUntil([] { return PendingModalHandlers() == 0 && !QApplication::activeModalWidget(); }));
  }
  Pavimo60::PavimoGlobals::QBConnection()->CloseConnection();
  ClickOnNextMessageBox("OK");  // the run's closing notice
  // QuickBooks has no file open: the one the command line names serves.
  ::unsetenv("QBSIM_COMPANY");
  auto plan = cmdline::ParseCommandLine("/REFRESHREPORT \"Yearly P&L\"," + db_ + ",yearly /QBWFILE " + company_, true);
  EXPECT_EQ(program_->RunCommandLine(plan), kExitOk);
  EXPECT_GT(Count("yearly"), 3);
}

// Started with /QBWFILE (or a company file in the settings) and nothing open
// in QuickBooks, the export reads that file, as populate and refresh do.
TEST_F(ReportExportTest, TheCompanyFileTheProgramWorksOnServesTheExport) {
  ::unsetenv("QBSIM_COMPANY");
  G().gCompanyPath = company_;
  struct Cleared {
    ~Cleared() { G().gCompanyPath.clear(); }
  } cleared;
  // The dialog's own connection first: a refusal is told by a message box,
  // which would otherwise wait for the dialog's handler below.
  {
    frmreport dialog(window_->Operations());
    std::string told;
    ClickOnNextMessageBox("OK", &told);
    const bool loaded = dialog.Load();
    ResetModalHandlers();
    ASSERT_TRUE(loaded) << told;
  }
  ExportProfitAndLoss();
}

TEST_F(ReportExportTest, NoCompanyFileInQuickBooksIsToldAndTheDialogCloses) {
  ::unsetenv("QBSIM_COMPANY");
  frmreport dialog(window_->Operations());
  std::string told;
  ClickOnNextMessageBox("OK", &told);
  EXPECT_FALSE(dialog.Load());
  EXPECT_TRUE(RunUntil([] { return PendingModalHandlers() == 0; }));
  EXPECT_EQ(told,
            "Dunmere Real Time requires QuickBooks to be running in order to function. Please make sure QuickBooks "
            "is running and try again.");
}

}  // namespace
}  // namespace dunmere_rt::testing
