// The main window's databases of the configuration: the recent list in the
// File menu (a name gone from the configuration leaves it), the database
// list with masked connection strings, and the wizard's checks and "Add",
// which keeps what the engine saved meanwhile.
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <fstream>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvTask.h"
#include "cvbrowser/forms/frmAddDB.h"
#include "cvbrowser/forms/frmOpen.h"
#include "cvbrowser/forms/frmSelectCols.h"
#include "cvbrowser/forms/tests/BrowserFixture.h"

namespace cvbrowser::forms::testing {
namespace {

QStringList FileMenu(frmMain& m) {
  QStringList out;
  for (QAction* a : m.menuBar()->actions().first()->menu()->actions())
    if (a->isVisible() && !a->isSeparator()) out << a->text();
  return out;
}

class ConfiguredTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The engine's configuration, saved before the browser starts.
    Corvalt::CvConfig::Create()->Update([&](Corvalt::CvConfig& c) {
      auto books = c.Databases()->Add("Books");
      books->SetDBTypeNumber(Corvalt::cvDBTypeAccess);
      books->SetDBName(db_);
      auto server = c.Databases()->Add("Server");
      server->SetDBTypeNumber(Corvalt::cvDBTypeSQLServer);
      server->SetDBServer("db.example");
      server->SetDBUser("sa");
      server->SetDBPassword("Very-s3cret");
    });
  }
};

TEST_F(ConfiguredTest, RecentDatabasesInTheFileMenu) {
  RecentDatabases list;
  list.Add("Gone");
  list.Add("Books");
  main_->FirstActivation(CommandLine{});
  EXPECT_EQ(FileMenu(*main_), (QStringList{"Open...", "&1 Gone", "&2 Books", "Exit"}));
  EXPECT_TRUE(main_->BrowseWindows().empty());
  // A name no longer in the configuration: told, and it leaves the list.
  std::string told;
  ClickOnNextModal("OK", &told);
  main_->findChild<QAction*>("mnuDBs_1")->trigger();
  EXPECT_NE(told.find("\"Gone\" is no longer in the configuration"), std::string::npos) << told;
  EXPECT_EQ(main_->Recent().Names(), (std::vector<std::string>{"Books"}));
  EXPECT_EQ(FileMenu(*main_), (QStringList{"Open...", "&1 Books", "Exit"}));
  main_->findChild<QAction*>("mnuDBs_1")->trigger();
  ASSERT_EQ(main_->BrowseWindows().size(), 1u);
  EXPECT_EQ(main_->BrowseWindows()[0]->windowTitle().toStdString(), "Veiw Database - Books");
}

// A connection string that names no provider or driver (a bare path is the
// usual one) is refused with an example of what to write for a file and for
// a server; a bare path's example names that path.
TEST_F(BrowserTest, AConnectionStringWithoutAProviderIsToldWithExamplesForAFileAndAServer) {
  const std::string server = "DRIVER={MariaDB Unicode};SERVER=host;PORT=3306;DATABASE=name;UID=user;PWD=; with the password";
  const struct {
    std::string given, file;
  } cases[] = {{db_, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db_ + ";"},
               {"Server=books.example;Database=books", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/path/to/sync.mdb;"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    main_ = std::make_unique<frmMain>();
    main_->endProgram = [this](int code) { ended_ = code; };
    main_->show();
    std::string told;
    ClickOnNextMessageBox("OK", &told);
    main_->FirstActivation(CommandLine{CommandLine::Connect, c.given});
    EXPECT_EQ(PendingModalHandlers(), 0);
    ResetModalHandlers();
    EXPECT_NE(told.find("names no provider and no driver"), std::string::npos) << told;
    EXPECT_NE(told.find("For a sync database file write " + c.file), std::string::npos) << told;
    EXPECT_NE(told.find("for a server " + server), std::string::npos) << told;
  }
}

TEST_F(BrowserTest, TheAboutBoxShowsTheLogoAPictureAndTheVersion) {
  // Read while it shows, and closed before anything is checked, so a
  // failing check never leaves the box open.
  std::string title, text;
  QPixmap picture;
  bool seen = false;
  OnNextModal([&](QWidget* w) {
    seen = true;
    title = w->windowTitle().toStdString();
    text = WindowText(w);
    if (auto* p = w->findChild<QLabel*>(QStringLiteral("Picture1"))) picture = p->pixmap();
    w->grab().save(QString::fromStdString(ScreenshotPath("cvbrowser-about.png")));
    ClickButton(w, "Ok");
  });
  main_->findChild<QAction*>("mnuAbout")->trigger();
  ASSERT_TRUE(seen);
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(title, "About Corvalt Browser");
  EXPECT_NE(text.find("Corvalt Database Browser"), std::string::npos) << text;
  EXPECT_NE(text.find("Version 1.0.0"), std::string::npos) << text;
  EXPECT_GE(picture.height(), 48);
  EXPECT_GT(DrawnShare(picture), 0.3);
}

TEST_F(ConfiguredTest, TheListMasksPasswordsAndOpensTheChosenDatabase) {
  main_->FirstActivation(CommandLine{});
  std::string told;
  OnNextModal([&](QWidget* w) {
    auto* open = qobject_cast<frmOpen*>(w);
    ASSERT_NE(open, nullptr);
    QTreeWidget* list = open->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const std::string shown = list->topLevelItem(1)->text(2).toStdString();
    EXPECT_EQ(shown.find("Very-s3cret"), std::string::npos) << shown;
    EXPECT_NE(shown.find("db.example"), std::string::npos) << shown;
    EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "SQL Server");
    // Each column as wide as its texts; the window shows the connection
    // string at least up to its file path, the rest scrolled to.
    const QFontMetrics fm = list->fontMetrics();
    EXPECT_EQ(ExpectNoCutCells(list, true), 6);
    const QString books = list->topLevelItem(0)->text(2);
    const int path = int(books.indexOf(QString::fromStdString(db_)));
    EXPECT_GE(path, 0) << books.toStdString();  // (no ASSERT here: the dialog must still be answered)
    EXPECT_LE(list->columnWidth(0) + list->columnWidth(1) + fm.horizontalAdvance(books.left(std::max(path, 0) + 5)),
              list->viewport()->width());
    EXPECT_TRUE(w->grab().save(QString::fromStdString(ScreenshotPath("cvbrowser-open.png"))));
    ClickOnNextModal("OK", &told);
    list->setCurrentItem(nullptr);
    open->Ok();  // nothing chosen
    list->setCurrentItem(list->topLevelItem(0));
    open->Ok();
  });
  main_->findChild<QAction*>("mnuFileOpen")->trigger();
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(told, "Please select database to open.");
  ASSERT_EQ(main_->BrowseWindows().size(), 1u);
  EXPECT_EQ(main_->Recent().Names(), (std::vector<std::string>{"Books"}));
}

TEST_F(ConfiguredTest, TheWizardsChecksAndAddKeepingTheEnginesTask) {
  main_->FirstActivation(CommandLine{});
  // The engine saves a task after the browser read the configuration.
  Corvalt::CvConfig::Create()->Update([](Corvalt::CvConfig& c) { c.Tasks()->Add("Nightly refresh"); });
  const std::string other = (platform::testing::TestDir() / "Other.mdb").string();
  std::filesystem::copy_file(db_, other);
  std::vector<std::string> told;
  auto expectMessage = [&](const std::function<void()>& act) { told.push_back(Told(act)); };
  frmOpen* open = main_->OpenDialog();
  OnNextModal([&](QWidget* w) {
    auto* wizard = qobject_cast<frmAddDB*>(w);
    ASSERT_NE(wizard, nullptr);
    auto* mdb = wizard->findChild<QLineEdit*>("txtMDB");
    auto* name = wizard->findChild<QLineEdit*>("txtName");
    // A server needs a test before it may go on.
    wizard->findChild<QRadioButton*>("optDBType_1")->setChecked(true);
    wizard->Next();
    EXPECT_EQ(wizard->CurrentStep(), frmAddDB::kServer);
    expectMessage([&] { wizard->Next(); });
    EXPECT_EQ(wizard->CurrentStep(), frmAddDB::kServer);
    wizard->Prev();
    // An Access file: missing, in other letter case, empty, then there.
    wizard->findChild<QRadioButton*>("optDBType_0")->setChecked(true);
    wizard->Next();
    ASSERT_EQ(wizard->CurrentStep(), frmAddDB::kFile);
    mdb->setText(QString::fromStdString(other + ".none"));
    expectMessage([&] { wizard->Next(); });
    mdb->setText(QString::fromStdString((platform::testing::TestDir() / "other.MDB").string()));
    expectMessage([&] { wizard->Next(); });
    mdb->clear();
    expectMessage([&] { wizard->Next(); });
    mdb->setText(QString::fromStdString(other));
    wizard->Next();
    ASSERT_EQ(wizard->CurrentStep(), frmAddDB::kName);
    expectMessage([&] { wizard->Next(); });
    name->setText(QStringLiteral("books"));
    expectMessage([&] { wizard->Next(); });
    name->setText(QStringLiteral("Other books"));
    wizard->Next();
  });
  open->Add();
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(told, (std::vector<std::string>{"Please test connection before proceeding.", "MDB file not found",
                                            "MDB file not found", "Please select Access database.",
                                            "Please enter a name for this database.",
                                            "A database with this name already exists."}));
  // In the list, and in the file beside the task the engine saved.
  ASSERT_EQ(open->List()->topLevelItemCount(), 3);
  EXPECT_EQ(open->List()->topLevelItem(2)->text(0).toStdString(), "Other books");
  auto reread = Corvalt::CvConfig::Create();
  ASSERT_EQ(reread->Load(), 0);
  EXPECT_TRUE(reread->Tasks()->ItemExists("Nightly refresh"));
  ASSERT_TRUE(reread->Databases()->ItemExists("Other books"));
  EXPECT_EQ(reread->Databases()->Item("Other books")->DBName(), other);
  EXPECT_EQ(reread->Databases()->Item("Other books")->DBFormat(), "US");
  // A new run starts on the type step with a new record.
  OnNextModal([](QWidget* w) {
    auto* wizard = qobject_cast<frmAddDB*>(w);
    EXPECT_EQ(wizard->CurrentStep(), frmAddDB::kType);
    EXPECT_TRUE(wizard->Working()->Name().empty());
    wizard->Cancel();
  });
  open->Add();
  EXPECT_EQ(open->List()->topLevelItemCount(), 3);
}

// Each button of the browser's windows is wide enough for its caption in
// bold, as it shows it while it has the focus.
TEST_F(ConfiguredTest, EveryButtonOfTheBrowsersWindowsFitsItsCaptionInBold) {
  auto config = Corvalt::CvConfig::Create();
  frmOpen open(*config);
  frmAddDB wizard(*config);
  frmSelectCols columns;
  for (auto [name, window] :
       {std::pair<const char*, QWidget*>{"open", &open}, {"add-database", &wizard}, {"select-columns", &columns}}) {
    SCOPED_TRACE(name);
    ExpectButtonsFitBoldCaptions(window, std::string("bold-captions-cvbrowser-") + name + ".png");
    window->hide();
  }
  OnNextModal([](QWidget* about) {
    ExpectButtonsFitBoldCaptions(about, "bold-captions-cvbrowser-about.png");
    ClickButton(about, "Ok");
  });
  main_->findChild<QAction*>("mnuAbout")->trigger();
  EXPECT_EQ(PendingModalHandlers(), 0);
}

}  // namespace
}  // namespace cvbrowser::forms::testing
