// The report picker under Qt's offscreen platform, on a session with the
// simulated QuickBooks over a generated company: driven by clicks and keys
// as a user drives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptFilters.h"
#include "Pavimo60/reports/rptResults.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/pvIdList.h"
#include "fennick6/MemorizedReports.h"
#include "fennick6/forms/frmMemReport.h"
#include "fennick6/forms/uxReportSelect.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/controlhost/testing/GuiTestSupport.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/testing/TestEnv.h"
#include "tamsin6/uxDate.h"
#include "tamsin6/uxEnumCombo.h"

namespace Fennick6 {
namespace {

using namespace controlhost::testing;
using Pavimo60::PavimoGlobals;
namespace fs = std::filesystem;

// Binary mode keeps the line ends as they are on disk, which the byte-for-byte comparisons with CR
// LF texts need. A file that cannot be opened gives an empty string rather than a failure, so a
// caller expecting content fails on its own check.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Rows(QListWidget* l) {
  std::vector<std::string> out;
  for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
  return out;
}

// A picker placed on a form, the session open on a generated company.
class Picker : public ::testing::Test {
 protected:
  // The periods checked below are counted from this fixed day: month to date runs 1 to 14
  // November, last month is October and the fiscal years start at 2023. Moving it breaks those
  // expected values.
  void SetUp() override { platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000)); }  // 14 Nov 2023
  // Each call makes a new company file, picker1.qbw, then picker2.qbw, so a test that opens twice
  // does not meet the first company again. The file must be generated before Connect, which opens
  // it by path. An empty version list is what the first test calls current.
  void Open(std::vector<std::string> versions = {}) {
    path_ = (platform::testing::TestDir() / ("picker" + std::to_string(++opened_) + ".qbw")).string();
    QbSim::HostInfo host;
    host.supportedVersions = std::move(versions);
    QbSim::GenerateOptions o;
    o.scale = 40;
    QbSim::Generate(path_, host, o);
    fs::create_directories(PavimoGlobals::GetDataPath().ToString() + "/Kelvaro");
    PavimoGlobals::QBConnection()->Connect("", "Picker", Pavimo60::qbEnumFileOpenMode::DontCare, path_);
  }
  // Call it once in a test: the layout makes form_ the owner of the picker, and a widget holds one
  // layout. The empty bag makes the control load its properties at their defaults, and the wait
  // for exposure is there because the clicks and keys that follow need a window on show.
  uxReportSelect* Place() {
    picker_ = new uxReportSelect;
    picker_->ReadProperties(controlhost::PropertyBag());
    auto* l = new QVBoxLayout(&form_);
    l->addWidget(picker_);
    form_.resize(900, 640);
    form_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form_));
    return picker_;
  }
  // Handlers left waiting by a failed test are dropped here so that they cannot answer a dialog of
  // the next one. The connection closes while form_ and the picker still exist, since members are
  // destroyed after TearDown.
  void TearDown() override {
    ResetModalHandlers();
    PavimoGlobals::QBConnection()->CloseConnection();
  }
  // Clicks the row of a list with that text, as a user does.
  static void ClickRow(QListWidget* list, const std::string& text) {
    // The assertion returns from this helper only, so the calling test goes on after a missing
    // row. Scrolling comes before the click because visualItemRect gives a place in the viewport,
    // and the centre of a row outside the visible part cannot be clicked.
    auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text;
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    if (std::getenv("GUI_TEST_DEBUG"))
      fprintf(stderr, "row %d current %d sel %d\n", list->row(found.front()), list->currentRow(), int(list->selectedItems().size()));
  }
  void PickReport(const std::string& group, const std::string& report) {
    picker_->Combo1->setCurrentIndex(picker_->Combo1->findText(QString::fromStdString(group)));
    ClickRow(picker_->List1, report);
  }
  // Answers the next message box with OK and gives its text.
  std::string ClickOk(const std::function<void()>& act) {
    // The answer has to be queued before act runs, because a modal box keeps its own event loop
    // inside that call and nothing after it would run while the box is open. If no box comes, the
    // handler stays pending, the wait fails and the text returned is empty.
    std::string shown;
    ClickOnNextModal("OK", &shown);
    act();
    EXPECT_TRUE(RunUntil([] { return PendingModalHandlers() == 0 && !QApplication::activeModalWidget(); }));
    return shown;
  }
  std::string path_;
  int opened_ = 0;
  QWidget form_;
  uxReportSelect* picker_ = nullptr;
};

TEST_F(Picker, CreatedWithOnlyTheReportTabThenInitFillsGroupsDatesAndYears) {
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "qbXML 2.1" : "current");
    Open(old ? std::vector<std::string>{"1.0", "1.1", "2.0", "2.1"} : std::vector<std::string>{});
    uxReportSelect p;
    EXPECT_EQ(p.SSTab1->currentIndex(), 0);
    for (int t = 1; t <= 6; ++t) EXPECT_FALSE(p.SSTab1->isTabEnabled(t));
    EXPECT_FALSE(p.Command1[0]->isEnabled());
    EXPECT_EQ(p.Combo6->currentText(), "Default");
    EXPECT_TRUE(p.GetReportOnOK());

    p.Init();
    ASSERT_EQ(p.Combo1->count(), 14);
    EXPECT_EQ(p.Combo1->itemText(0), "Company & Financial");
    EXPECT_EQ(p.Combo1->itemText(10), "Budgets & Forecasts");
    EXPECT_EQ(p.Combo1->itemText(13), "Memorized Reports");
    EXPECT_EQ(p.Combo1->currentIndex(), 0);
    auto reports = Rows(p.List1);
    EXPECT_EQ(reports.front(), "Balance Sheet Detail");
    EXPECT_NE(std::find(reports.begin(), reports.end(), "Profit And Loss Standard"), reports.end());
    EXPECT_EQ(p.uxEnumCombo1->Text(), "This Month To Date");
    // With the clock at 14 November 2023, month to date gives 1 to 14 November. The fiscal years
    // below count down from the same year: row 0 is 2023 and row 9 is 2023 - 9 = 2014.
    EXPECT_EQ(p.uxDate1[0]->Value(), platform::OleDate::FromParts(2023, 11, 1));
    EXPECT_EQ(p.uxDate1[1]->Value(), platform::OleDate::FromParts(2023, 11, 14));
    ASSERT_EQ(p.cboFiscalYear->count(), 10);
    EXPECT_EQ(p.cboFiscalYear->currentText(), "2023");
    EXPECT_EQ(p.cboFiscalYear->itemText(9), "2014");
    // This picker is never shown, so isVisible would be false for every part of it; isHidden tells
    // whether the part itself was hidden.
    EXPECT_EQ(p.Frame10->isHidden(), old);
    EXPECT_EQ(p.MemorizedReportName(), "");

    // The budget group shows its frame; another group hides it.
    p.Combo1->setCurrentIndex(10);
    EXPECT_FALSE(p.frameBudget->isHidden());
    p.Combo1->setCurrentIndex(1);
    EXPECT_TRUE(p.frameBudget->isHidden());
    PavimoGlobals::QBConnection()->CloseConnection();
  }
  // The property: True unless the host stored False; only False is stored.
  uxReportSelect p;
  controlhost::PropertyBag bag;
  p.WriteProperties(bag);
  EXPECT_EQ(bag.Count(), 0);
  p.SetGetReportOnOK(false);
  p.WriteProperties(bag);
  EXPECT_FALSE(bag.ReadProperty("GetReportOnOK", true).toBool());
}

TEST_F(Picker, TypingMemoCompletesToTheMemorizedGroupAndBackspaceKeepsWhatWasTyped) {
  Open();
  auto* p = Place();
  p->Init();
  auto* edit = p->Combo1->lineEdit();
  edit->setFocus();
  edit->selectAll();
  // Single key events are sent because completion works on what is typed. The typed letters keep
  // their small m, the rest of the entry is added behind them as a selection, and the group
  // changes at once, without Return.
  QTest::keyClicks(edit, "memo");
  EXPECT_EQ(edit->text(), "memorized Reports");
  EXPECT_EQ(edit->selectedText(), "rized Reports");
  EXPECT_EQ(p->Combo1->currentIndex(), 13);
  EXPECT_FALSE(p->cmdDelete->isHidden());
  // Backspace removes just the selected rest and leaves the four typed letters. Completing again
  // after it would put the rest back, and the user could never shorten the text.
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), "memo");
  EXPECT_EQ(edit->selectedText(), "");
  // Typing on completes again.
  QTest::keyClicks(edit, "r");
  EXPECT_EQ(edit->text(), "memorized Reports");
}

TEST_F(Picker, OkRunsTheReportIntoTheRequestLogAndHandsItOver) {
  Open();
  auto* p = Place();
  p->Init();
  std::shared_ptr<Pavimo60::Report> got;
  int rows = 0;
  // The handler keeps the report and leaves the picker none, as the main
  // program's does.
  auto c = p->HaveReport.Connect([&](std::shared_ptr<Pavimo60::Report>& r) {
    got = r;
    rows = r->ReportRows()->Count();
    r.reset();
  });
  PickReport("Company & Financial", "Profit And Loss Standard");
  EXPECT_TRUE(p->Command1[0]->isEnabled());
  EXPECT_FALSE(p->frameCalendar->isHidden());
  EXPECT_TRUE(p->Frame1->isHidden());
  // The period is widened to all dates so that the row count below does not depend on what the
  // generated company did in November.
  p->uxEnumCombo1->SetEnumValue(Pavimo60::DateMacroAll);
  QTest::mouseClick(p->Command1[0], Qt::LeftButton);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->BaseReport(), Pavimo60::qbRptProfitAndLossStandard);
  EXPECT_GT(rows, 3);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const std::string log = ReportLogPath();
  const std::string text = ReadFile(log);
  EXPECT_NE(text.find("GeneralSummaryReportQueryRq"), std::string::npos);
  EXPECT_NE(text.find("</PavimoLog>"), std::string::npos);
  // The log is closed: a later request is not written to it.
  auto more = Pavimo60::Report::Create();
  more->SetBaseReport(Pavimo60::qbRptTrialBalance);
  more->Refresh();
  EXPECT_EQ(ReadFile(log), text);

  // Without running: the report as built, nothing sent.
  got.reset();
  p->SetGetReportOnOK(false);
  // The fault is set for request 1000, which this click does not come near, so it never takes
  // effect. The plan is there for the check at the end, which reads the requests seen under it and
  // must find none. The reset of got keeps the first report from passing for this one.
  QbSim::SetFaultPlan(path_, {{1000, QbSim::Fault::Kind::Transport, 0, "", 0}});
  QTest::mouseClick(p->Command1[0], Qt::LeftButton);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ReportRows()->Count(), 0);
  EXPECT_EQ(got->BaseReport(), Pavimo60::qbRptProfitAndLossStandard);
  EXPECT_TRUE(QbSim::PlannedRequests(path_).empty());
}

TEST_F(Picker, RefusedRunsShowTheirMessagesAndHandNothingOver) {
  Open();
  auto* p = Place();
  p->Init();
  int handed = 0;
  auto c = p->HaveReport.Connect([&](std::shared_ptr<Pavimo60::Report>&) { ++handed; });
  PickReport("Accountant & Taxes", "General Ledger");
  struct Case {
    // Each fault names the request it strikes, counted from 1. The first message takes its column
    // name from between the quotes of the status text, Amount. The second case refuses the first
    // two requests, so that a repeated attempt within the same click is refused as well.
    std::vector<QbSim::Fault> faults;
    const char* message;
  } cases[] = {
      {{{1, QbSim::Fault::Kind::Status, 3110, "The IncludeColumn of \"Amount\" is not valid", 0}},
       "The column: Amount is not valid for this report."},
      {{{1, QbSim::Fault::Kind::Status, 3151, "The query request has not beenEntityFilter", 0},
        {2, QbSim::Fault::Kind::Status, 3151, "The query request has not beenEntityFilter", 0}},
       "Entity filters are not valid for this report."},
  };
  for (const auto& k : cases) {
    QbSim::SetFaultPlan(path_, k.faults);
    EXPECT_EQ(ClickOk([&] { QTest::mouseClick(p->Command1[0], Qt::LeftButton); }), k.message);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(ReadFile(ReportLogPath()).find("</PavimoLog>"), std::string::npos);
  }
  EXPECT_EQ(handed, 0);
}

TEST_F(Picker, ChecksOfOkAndTheLayoutOfTheChosenReport) {
  Open();
  auto* p = Place();
  p->Init();
  int handed = 0;
  auto c = p->HaveReport.Connect([&](std::shared_ptr<Pavimo60::Report>&) { ++handed; });
  // A report that needs an account, with none chosen.
  PickReport("Banking", "Missing Checks");
  // A report that needs an account leaves just one choice: the other two options are disabled and
  // this one is checked for the user. OK then refuses, since no account is selected, and turns to
  // tab 1, where the choice is made.
  EXPECT_TRUE(p->Option2[2]->isChecked());
  EXPECT_FALSE(p->Option2[0]->isEnabled());
  EXPECT_FALSE(p->Option2[1]->isEnabled());
  EXPECT_EQ(ClickOk([&] { QTest::mouseClick(p->Command1[0], Qt::LeftButton); }), "This report requires an account selection.");
  EXPECT_EQ(p->SSTab1->currentIndex(), 1);
  EXPECT_GT(p->List2[1]->count(), 3);  // the company's accounts
  EXPECT_EQ(handed, 0);
  // Another report enables both again and leaves "All" chosen.
  PickReport("Accountant & Taxes", "General Ledger");
  EXPECT_TRUE(p->Option2[0]->isChecked());
  EXPECT_TRUE(p->Option2[1]->isEnabled());
  // "Filter by Type" with no type falls back to "All" and goes on.
  p->SSTab1->setCurrentIndex(5);
  p->Option2[10]->click();
  EXPECT_TRUE(p->List2[6]->isEnabled());
  // The run is switched off since only the checks of OK matter here. Option 10 is chosen with no
  // row of List2[6] selected; OK sets option 9 in its place, disables the list and still raises
  // the event, hence the count of 1.
  p->SetGetReportOnOK(false);
  QTest::mouseClick(p->Command1[0], Qt::LeftButton);
  EXPECT_TRUE(p->Option2[9]->isChecked());
  EXPECT_FALSE(p->List2[6]->isEnabled());
  EXPECT_EQ(handed, 1);
  // Time by name: no accounts tab, "Rows to Include" in the place of "Summarize Rows By".
  PickReport("Jobs & Time", "Time By Name");
  EXPECT_FALSE(p->SSTab1->isTabEnabled(1));
  EXPECT_TRUE(p->SSTab1->isTabEnabled(2));
  EXPECT_TRUE(p->frameRowCol[5]->isHidden());
  EXPECT_FALSE(p->frameRowCol[4]->isHidden());
  // The frames are compared by position even though one is hidden: the visible one has to take the
  // place of the hidden one, or a gap would be left.
  EXPECT_EQ(p->frameRowCol[4]->y(), p->frameRowCol[5]->y());
  EXPECT_TRUE(p->Check2->isHidden());
  // Two accounts refuse the sub-accounts box.
  PickReport("Accountant & Taxes", "General Ledger");
  p->SSTab1->setCurrentIndex(1);
  p->Option2[2]->click();
  p->List2[1]->item(0)->setSelected(true);
  p->List2[1]->item(1)->setSelected(true);
  EXPECT_EQ(ClickOk([&] { p->Check1->click(); }), "Sub accounts can only be included for a single account selection.");
  EXPECT_FALSE(p->Check1->isChecked());
}

TEST_F(Picker, AMemorizedReportReadsBackIntoEveryTab) {
  Open();
  // Names of the company for the filters.
  auto accounts = PavimoGlobals::Accounts();
  accounts->GetActive(0, "");
  ASSERT_GT(accounts->Count(), 2);
  const std::string account = accounts->Member(platform::Variant(1))->FullName();
  auto r = Pavimo60::Report::Create();
  r->SetBaseReport(Pavimo60::qbRptCustomDetail);
  r->SetDateMacro(Pavimo60::DateMacroCustom);
  r->SetSTartDate(platform::OleDate::FromParts(2023, 1, 2));
  r->SetEndDate(platform::OleDate::FromParts(2023, 3, 4));
  r->SetBasis("Cash");
  r->SetBalanceAsOfReportEndDate(true);
  r->SetDetailLevelFilter(3);
  r->Filters()->AccountFilter()->FullNames()->Add(account);
  r->Filters()->AccountFilter()->SetWithChildren(true);
  r->Filters()->EntityFilter()->SetTypeFilter(PavimoGlobals::eVal("Vendor", Pavimo60::voeEntityType));
  // In the lists' order, which a build follows.
  r->Filters()->TxnTypes()->Add(PavimoGlobals::eVal("Bill", Pavimo60::voeTxnType));
  r->Filters()->TxnTypes()->Add(PavimoGlobals::eVal("Invoice", Pavimo60::voeTxnType));
  r->ColumnHeaders()->Add(PavimoGlobals::eVal("Amount", Pavimo60::voeReportField));
  r->ColumnHeaders()->Add(PavimoGlobals::eVal("Date", Pavimo60::voeReportField));
  r->SetSummarizeRowsBy(PavimoGlobals::eVal("Account", Pavimo60::voeReportColSortFields));
  // A summary with its rows to include and nothing else of the first.
  auto summary = Pavimo60::Report::Create();
  summary->SetBaseReport(Pavimo60::qbRptProfitAndLossStandard);
  summary->SetDateMacro(Pavimo60::DateMacroThisMonthToDate);
  summary->SetReturnRows(3);
  {
    // The reports are written through a separate list before the picker exists, so that it can
    // learn of them just from the file.
    auto list = MemorizedReports::Create();
    list->Add("Vendors by account", r->SaveToXml());
    list->Add("Calendar year", summary->SaveToXml());
    list->SaveDefinitions(SharedMemorizedReportsPath());
  }
  auto* p = Place();
  p->Init();
  p->Combo1->setCurrentIndex(13);
  ClickRow(p->List1, "Vendors by account");
  EXPECT_EQ(p->MemorizedReportName(), "Vendors by account");
  EXPECT_TRUE(p->Command1[0]->isEnabled());
  EXPECT_TRUE(p->lblconfig->isHidden());
  EXPECT_EQ(p->uxEnumCombo1->EnumValue(), Pavimo60::DateMacroCustom);
  EXPECT_EQ(p->uxDate1[0]->Value(), platform::OleDate::FromParts(2023, 1, 2));
  EXPECT_EQ(p->Combo7->currentText(), "Cash");
  EXPECT_TRUE(p->Option1[1]->isChecked());
  EXPECT_EQ(p->uxEnumCombo3->EnumValue(), 3);
  // Accounts by name with sub-accounts.
  EXPECT_TRUE(p->Option2[2]->isChecked());
  ASSERT_EQ(p->List2[1]->selectedItems().size(), 1);
  EXPECT_TRUE(p->Check1->isChecked());
  // Names by type.
  EXPECT_TRUE(p->Option2[4]->isChecked());
  ASSERT_EQ(p->List2[3]->selectedItems().size(), 1);
  EXPECT_EQ(p->List2[3]->selectedItems().front()->text(), "Vendor");
  EXPECT_FALSE(p->fpList1->isEnabled());
  // Transactions, columns.
  EXPECT_TRUE(p->Option2[10]->isChecked());
  EXPECT_EQ(p->List2[6]->selectedItems().size(), 2);
  EXPECT_TRUE(p->Option2[11]->isChecked());
  EXPECT_EQ(p->List2[7]->selectedItems().size(), 2);
  EXPECT_EQ(p->Combo2->currentText(), "Account");
  EXPECT_TRUE(p->Option2[8]->isChecked());   // items: all
  EXPECT_TRUE(p->Option2[13]->isChecked());  // classes: all

  // OK builds the same request again.
  std::string handed;
  auto c = p->HaveReport.Connect([&](std::shared_ptr<Pavimo60::Report>& rep) { handed = rep->SaveToXml(); });
  p->SetGetReportOnOK(false);
  QTest::mouseClick(p->Command1[0], Qt::LeftButton);
  // The comparison is of whole XML texts, so a lost, added or reordered element fails it. The
  // handler keeps the text rather than the report and leaves the picker's pointer alone.
  EXPECT_EQ(handed, r->SaveToXml());

  // The second keeps nothing of the first one chosen.
  ClickRow(p->List1, "Calendar year");
  EXPECT_FALSE(p->frameCalendar->isHidden());
  // SetReturnRows(3) on the summary shows as All, the row at index 3 of Combo4. The checks after
  // it look for values left by the first report: Cash, Option1[1] and the chosen account.
  EXPECT_EQ(p->Combo4->currentText(), "All");
  EXPECT_EQ(p->Combo7->currentText(), "Default");
  EXPECT_TRUE(p->Option1[0]->isChecked());
  EXPECT_TRUE(p->Option2[0]->isChecked());  // accounts: all
  QTest::mouseClick(p->Command1[0], Qt::LeftButton);
  EXPECT_EQ(handed, summary->SaveToXml());
}

TEST_F(Picker, MemorizeAsksForANameOverwritesOnOkAndDeleteRewritesTheFile) {
  Open();
  auto* p = Place();
  p->Init();
  PickReport("Company & Financial", "Profit And Loss Standard");
  // Queues the answer to the name prompt, so it is called before the click that opens it. The
  // pointer is captured by value because the handler runs after this call has returned. The prompt
  // offers the report's name fully selected, ready to be typed over.
  auto name = [](const char* typed) {
    OnNextModal([typed](QWidget* w) {
      auto* box = w->findChild<QLineEdit*>("txtReportName");
      EXPECT_EQ(box->selectedText(), "Profit And Loss Standard");
      box->setText(typed);
      QTest::keyClick(box, Qt::Key_Return);
    });
  };
  name("P&L <mine>");
  QTest::mouseClick(p->Command1[3], Qt::LeftButton);
  ASSERT_TRUE(RunUntil([] { return PendingModalHandlers() == 0; }));
  const std::string file = SharedMemorizedReportsPath();
  EXPECT_NE(ReadFile(file).find("P&amp;L &lt;mine&gt;"), std::string::npos);
  EXPECT_EQ(p->Combo1->currentIndex(), 13);
  EXPECT_EQ(Rows(p->List1), std::vector<std::string>{"P&L <mine>"});

  // The same name again: OK replaces the request; Cancel keeps the file.
  ClickRow(p->List1, "P&L <mine>");
  // Without a changed setting the old and new requests would be the same text, and the overwrite
  // could not be told from the cancel.
  p->Combo7->setCurrentIndex(1);  // Cash
  // Cancel goes first because OK changes the file. Two answers are queued per pass in the order
  // the dialogs come: the name, then the question about the existing report.
  for (bool overwrite : {false, true}) {
    const std::string before = ReadFile(file);
    name("P&L <mine>");
    ClickOnNextModal(overwrite ? "OK" : "Cancel");
    QTest::mouseClick(p->Command1[3], Qt::LeftButton);
    ASSERT_TRUE(RunUntil([] { return PendingModalHandlers() == 0 && !QApplication::activeModalWidget(); }));
    if (overwrite) EXPECT_NE(ReadFile(file).find("<ReportBasis>Cash</ReportBasis>"), std::string::npos);
    else EXPECT_EQ(ReadFile(file), before);
  }

  // Delete with nothing chosen warns; with the report chosen it is gone.
  p->List1->setCurrentRow(-1);
  EXPECT_EQ(ClickOk([&] { QTest::mouseClick(p->cmdDelete, Qt::LeftButton); }), "Please select report to delete.");
  ClickRow(p->List1, "P&L <mine>");
  QTest::mouseClick(p->cmdDelete, Qt::LeftButton);
  EXPECT_EQ(ReadFile(file), "<MemorizedReports>\r\n</MemorizedReports>\r\n");
  EXPECT_EQ(p->List1->count(), 0);
}

TEST_F(Picker, AMemorizeTheFileRefusesShowsWhyAndLeavesTheListAsTheFileHasIt) {
  Open();
  // A file this list cannot read (a declaration first) is never saved over.
  const std::string file = SharedMemorizedReportsPath();
  const std::string kept =
      "<?xml version=\"1.0\"?>\r\n<MemorizedReports>\r\n<Report>\r\n<ReportName>\r\nKept\r\n</ReportName>\r\n"
      "<XML>\r\n<GeneralSummaryReportQueryRq/>\r\n</XML>\r\n</Report>\r\n</MemorizedReports>\r\n";
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before Init.
  std::ofstream(file, std::ios::binary) << kept;
  auto* p = Place();
  p->Init();
  PickReport("Company & Financial", "Profit And Loss Standard");
  // The name prompt is accepted with the name it offers; the second handler then takes the message
  // about the failed save. Both have to be queued before the click that brings up the dialogs.
  OnNextModal([](QWidget* w) { ClickButton(w, "OK"); });
  std::string shown;
  OnNextMessageBox([&](QWidget* m) {
    shown = WindowText(m);
    ClickButton(m, "OK");
  });
  QTest::mouseClick(p->Command1[3], Qt::LeftButton);
  ASSERT_TRUE(RunUntil([] { return PendingModalHandlers() == 0 && !QApplication::activeModalWidget(); }));
  EXPECT_NE(shown.find("could not be read"), std::string::npos) << shown;
  EXPECT_EQ(ReadFile(file), kept);
  EXPECT_EQ(gMemorizedReports()->Count(), 0);
  EXPECT_EQ(p->Combo1->currentIndex(), 0);  // still the group it showed
}

TEST_F(Picker, TheNamePromptRefusesABlankNameAndCancelGivesNothing) {
  Open();
  auto r = Pavimo60::Report::Create();
  r->SetBaseReport(Pavimo60::qbRptProfitAndLossStandard);
  std::string warning;
  OnNextModal([&](QWidget* w) {
    auto* box = w->findChild<QLineEdit*>("txtReportName");
    EXPECT_EQ(box->text(), "Profit And Loss Standard");
    box->clear();
    // The button is off for a blank name, yet Return still reaches the prompt's own check, which
    // is what the warning proves.
    EXPECT_FALSE(w->findChild<QPushButton*>("cmdOk")->isEnabled());
    OnNextMessageBox([&](QWidget* m) {
      warning = WindowText(m);
      ClickButton(m, "OK");
      // Cancel is put off through the event loop, since the warning is still open on top of the
      // prompt at this point. Once it has closed, the prompt is cancelled and GetName returns an
      // empty string.
      QTimer::singleShot(0, [w] { ClickButton(w, "Cancel"); });
    });
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(frmMemReport::GetName(nullptr, *r), "");
  EXPECT_EQ(warning, "Name cannot be blank. Please specify a name");
}

TEST_F(Picker, AReportGivenBeforeInitIsShownAndLockedAndOneGivenAfterIsNot) {
  Open();
  auto r = Pavimo60::Report::Create();
  r->SetBaseReport(Pavimo60::qbRptGeneralLedger);
  r->SetBasis("Accrual");
  r->Filters()->TxnTypes()->Add(PavimoGlobals::eVal("Check", Pavimo60::voeTxnType));
  auto* p = Place();
  // Init comes after this call, as it fills the groups and lists in which the report is then
  // shown. Both pickers end with the list locked; the one that gets its report after Init keeps
  // Combo7 at Default.
  p->ModifyReport(r, "");
  p->Init();
  EXPECT_FALSE(p->Combo1->isEnabled());
  EXPECT_FALSE(p->List1->isEnabled());
  EXPECT_EQ(p->Combo1->currentText(), "Accountant & Taxes");
  ASSERT_EQ(p->List1->selectedItems().size(), 1);
  EXPECT_EQ(p->List1->selectedItems().front()->text(), "General Ledger");
  EXPECT_EQ(p->Combo7->currentText(), "Accrual");
  EXPECT_TRUE(p->Option2[10]->isChecked());
  EXPECT_EQ(p->List2[6]->selectedItems().front()->text(), "Check");

  uxReportSelect later;
  later.Init();
  later.ModifyReport(r, "");
  EXPECT_EQ(later.Combo7->currentText(), "Default");
  EXPECT_FALSE(later.List1->isEnabled());
  // "All" rows by default; off changes nothing.
  later.SetDefaultAllRows(true);
  EXPECT_EQ(later.Combo4->currentIndex(), 3);
  later.Combo4->setCurrentIndex(1);
  later.SetDefaultAllRows(false);
  EXPECT_EQ(later.Combo4->currentIndex(), 1);
}

TEST_F(Picker, APeriodPickedFillsTheDatesAndLeavingAChangedDateMakesItCustom) {
  Open();
  auto* p = Place();
  p->Init();
  // Focus moves arrive as focus events only in an active window, and the check made on leaving the
  // date box depends on them.
  Activate(&form_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  // The user picks "Last Month" in the date range.
  std::int32_t lastMonth = PavimoGlobals::eVal("Last Month", Pavimo60::voeReportDateMacro);
  ASSERT_NE(lastMonth, 0);
  p->uxEnumCombo1->SetEnumValue(lastMonth);
  std::string text = "Last Month";
  // Setting the value from code does not stand in for a user's pick, so the event is raised by
  // hand; the picker answers it by working out 1 to 31 October.
  p->uxEnumCombo1->SelChange.Raise(lastMonth, text);
  EXPECT_EQ(p->uxDate1[0]->Value(), platform::OleDate::FromParts(2023, 10, 1));
  EXPECT_EQ(p->uxDate1[1]->Value(), platform::OleDate::FromParts(2023, 10, 31));
  // Leaving a date box: the report still holds this month, so the range is Custom.
  p->uxDate1[0]->Text1()->setFocus();
  // Nothing is typed: losing the focus is enough to set off the check of the dates against the
  // range.
  p->Combo7->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(p->uxEnumCombo1->EnumValue(), Pavimo60::DateMacroCustom);
  EXPECT_EQ(p->uxDate1[0]->Value(), platform::OleDate::FromParts(2023, 10, 1));
}

TEST_F(Picker, TheDateBoxesAreFramedAndTheCombosAreTheTallKindWithListsAsWideAsThey) {
  Open();
  auto* p = Place();
  p->Init();
  QApplication::processEvents();
  for (Tamsin6::uxDate* d : p->uxDate1) {
    SCOPED_TRACE(d->objectName().toStdString());
    EXPECT_EQ(d->BorderStyle(), 1);
    EXPECT_EQ(d->Appearance(), 1);
    // A twip is 1/1440 inch, so at 96 dots an inch 285 twips are 285 * 96 / 1440 = 19 pixels, and
    // the 315 asked of the combos below are 21.
    EXPECT_GE(d->height(), controlhost::TwipsToPixelsY(285, d));
    // A frame a person sees: the box's edges are not the text box's white.
    QImage picture = d->grab().toImage();
    const QColor base = d->Text1()->palette().color(QPalette::Base);
    EXPECT_NE(picture.pixelColor(0, picture.height() / 2), base);
    EXPECT_NE(picture.pixelColor(picture.width() / 4, 0), base);
  }
  for (Tamsin6::uxEnumCombo* c : {p->uxEnumCombo1, p->uxEnumCombo2, p->uxEnumCombo3, p->uxBudgetEnum[0],
                                  p->uxBudgetEnum[1], p->uxBudgetEnum[2]}) {
    SCOPED_TRACE(c->objectName().toStdString());
    EXPECT_EQ(c->Appearance(), 2);
    EXPECT_EQ(c->height(), controlhost::TwipsToPixelsY(315, c));
  }
  // The date range's dropped list: as wide as the combo, wider only by what
  // its widest row needs.
  ExpectDroppedListFitsCombo(p->uxEnumCombo1->fpCombo1(), p->uxEnumCombo1->width(), "report-picker-date-range-list.png");
}

TEST_F(Picker, APictureOfEachTab) {
  Open();
  auto* p = Place();
  p->Init();
  PickReport("Custom", "Transaction Detail");
  const char* names[] = {"report", "accounts", "names", "items", "classes", "transactions", "rows-cols"};
  // The names array runs in step with the tab order, so a tab added or moved needs its name at the
  // same place.
  for (int t = 0; t < 7; ++t) {
    p->SSTab1->setCurrentIndex(t);
    QApplication::processEvents();
    for (QAbstractItemView* v : p->SSTab1->widget(t)->findChildren<QAbstractItemView*>())
      if (v->isVisible()) ExpectNoCutCells(v, true);
    EXPECT_TRUE(form_.grab().save(QString::fromStdString(ScreenshotPath(std::string("report-picker-") + names[t] + ".png"))));
  }
  EXPECT_GT(p->fpList1->topLevelItemCount(), 3);
  EXPECT_GT(p->fpList2->topLevelItemCount(), 3);
}

// Every cell of the filter lists shows whole ("OtherName" on the Names tab,
// "InventoryAssembly" on the Items tab) at the desktop's font and at others
// a person may choose: the kind columns as wide as their longest kind, the
// name column beside them taking the rest.
TEST_F(Picker, TheFilterListsShowEveryCellWholeUnderAnyFont) {
  Open();
  auto* p = Place();
  p->Init();
  PickReport("Custom", "Transaction Detail");
  const QFont desktop = QApplication::font();
  struct Font {
    const char* family;  // nullptr: the desktop's
    int grow;            // points added
  } fonts[] = {{nullptr, 0}, {nullptr, 4}, {"DejaVu Serif", 1}, {"DejaVu Sans Mono", 0}};
  for (const Font& font : fonts) {
    QFont f = desktop;
    if (font.family) f.setFamily(QString::fromLatin1(font.family));
    // Sizes are counted from the saved desktop font, not from the previous one tried, so the steps
    // do not add up: the second entry is the desktop size plus 4. The saved font is put back at
    // the end because it holds for the whole application.
    f.setPointSize(desktop.pointSize() + font.grow);
    QApplication::setFont(f);
    SCOPED_TRACE(f.family().toStdString() + " " + std::to_string(f.pointSize()) + " pt");
    for (int tab = 1; tab <= 6; ++tab) {
      p->SSTab1->setCurrentIndex(tab);
      QApplication::processEvents();
      int cells = 0;
      for (QAbstractItemView* v : p->SSTab1->widget(tab)->findChildren<QAbstractItemView*>())
        if (v->isVisible()) cells += ExpectNoCutCells(v, true);
      // The helper's result is added up as the number of cells looked at; without this check a tab
      // with no visible cells would pass.
      EXPECT_GT(cells, 3) << "tab " << tab;
    }
    for (auto [tab, list] : {std::pair{2, p->fpList1}, std::pair{3, p->fpList2}}) {
      SCOPED_TRACE(list->objectName().toStdString());
      ASSERT_GT(list->topLevelItemCount(), 3);
      QString longest;
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1).size() > longest.size()) longest = list->topLevelItem(i)->text(1);
      EXPECT_EQ(longest, tab == 2 ? "OtherName" : "InventoryAssembly");
      EXPECT_GT(list->columnWidth(0), list->columnWidth(1));
    }
  }
  p->SSTab1->setCurrentIndex(3);
  QApplication::processEvents();
  EXPECT_TRUE(form_.grab().save(QString::fromStdString(ScreenshotPath("report-picker-items-kinds.png"))));
  QApplication::setFont(desktop);
}

}  // namespace
}  // namespace Fennick6
