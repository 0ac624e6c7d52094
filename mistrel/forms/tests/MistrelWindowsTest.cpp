// The report dialog, its preview and the error-log viewer under Qt's
// offscreen platform, driven as a person would, and the main program's
// error reporting and "View Error log" reaching them by class name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/common/forms/MistrelHost.h"
#include "platform/controlhost/testing/GuiTestSupport.h"
#include "dunmere_rt/common/modMistrel.h"
#include "mistrel/Mistrel.h"
#include "mistrel/Paths.h"
#include "mistrel/forms/Host.h"
#include "mistrel/forms/MistrelWindows.h"
#include "mistrel/forms/frmDetail.h"
#include "mistrel/forms/frmReport.h"
#include "mistrel/forms/frmView.h"
#include "mistrel/forms/frmViewer.h"
#include "mistrel/tests/TestSupport.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/testing/TestEnv.h"

using namespace controlhost::testing;
namespace fs = std::filesystem;
using platform::Variant;

// C linkage gives this function an unmangled name for its caller. The fixture asks the same
// factory instance for its object by class name, so the registration has to come before a fixture
// is built.
extern "C" void KelvaroRegisterTestClasses() {
  Mistrel::forms::RegisterClasses(platform::ClassFactory::Instance());
  Mistrel::forms::SetHost(dunmere_rt::forms::MistrelHost());  // as the program does
}

namespace {
using mistrel_test::ReadFile;
using mistrel_test::WriteFile;

template <class T>
T* Child(QWidget* w, const char* name) {
  // EXPECT is used because ASSERT cannot return from a function that yields a value. A missing
  // child is recorded under its name, and null goes back to the caller.
  auto* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Stand-ins for the desktop's programs: each records its arguments.
struct Desktop {
  fs::path bin = platform::testing::MakeTempDir("bin");
  fs::path mailArgs = bin / "mail.args";
  fs::path openArgs = bin / "open.args";
  // Members are initialised in declaration order, and the constructor calls Programs to initialise
  // this one. bin, mailArgs and openArgs must therefore stay above it.
  mistrel_test::PathGuard path;
  // Without the mail program, nothing else of PATH is reachable either.
  explicit Desktop(bool withMail) : path(Programs(withMail), !withMail) {}
  const fs::path& Programs(bool withMail) {
    if (withMail) mistrel_test::WriteStandIn(bin, "xdg-email", mailArgs, 0);
    mistrel_test::WriteStandIn(bin, "xdg-open", openArgs, 0);
    return bin;
  }
};

struct MistrelWindows : ::testing::Test {
  std::shared_ptr<platform::Object> object = platform::ClassFactory::Instance().Create("Mistrel.Mistrel");
  fs::path dir = platform::testing::TestDir();
  void Call(const char* member, std::vector<Variant> args) {
    // Members are reached by name through the dispatch layer, so the tests also cover the names
    // and argument conversions a calling program depends on.
    platform::CallByName(Variant(object), member, platform::DispatchArgs(std::move(args)));
  }
  // Drops handlers that a failed test left waiting, so they cannot answer a window of the next
  // test.
  void TearDown() override { ResetModalHandlers(); }
};
}  // namespace

// Follows one report from the raised error through the preview to the arguments given to the mail
// program. The values seen in the windows are kept in locals and checked after the dialog has
// closed.
TEST_F(MistrelWindows, TheReportDialogPreviewsAndHandsTheReportToTheMailProgram) {
  Desktop desktop(/*withMail=*/true);
  fs::path attachment = dir / "Logs" / "dunlog.txt";
  WriteFile(attachment, "log");
  Call("Email", {Variant("support@example.test")});
  Call("Subject", {Variant("frmMain.LoadDB")});
  Call("AttachmentPath", {Variant(attachment.string())});
  std::string previewText;
  bool previewLocked = false;
  int previewLines = 0;
  bool locateShown = false;
  // Queued before the error is raised, because RaiseErrorToSend blocks in the dialog's exec until
  // this handler has closed it.
  OnNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<Mistrel::forms::frmReport*>(w);
    ASSERT_NE(dialog, nullptr) << WindowText(w);
    EXPECT_EQ(w->windowTitle().toStdString(), "KELVARO : : Error Report");
    EXPECT_EQ(dialog->lblerr->text().toStdString(), "An error has occurred in Dunmere Real Time");
    EXPECT_FALSE(dialog->txtphone->isEnabled());
    // A real click makes the box emit toggled, which is what unlocks the phone field; the two
    // checks around it show the change.
    dialog->chkcontact->click();
    EXPECT_TRUE(dialog->txtphone->isEnabled());
    dialog->txtphone->setText("555-0100");
    QWidget::setTabOrder(dialog->cmdSend, dialog->cmdUnload);
    dialog->grab().save(QString::fromStdString(ScreenshotPath("mistrel_report.png")));
    OnNextModal([&](QWidget* preview) {
      auto* view = qobject_cast<Mistrel::forms::frmView*>(preview);
      ASSERT_NE(view, nullptr) << WindowText(preview);
      previewText = view->Text1->toPlainText().toStdString();
      previewLocked = view->Text1->isReadOnly();
      previewLines = int(view->lblAttachment.size());
      locateShown = view->Command2->isVisibleTo(view);
      preview->grab().save(QString::fromStdString(ScreenshotPath("mistrel_preview.png")));
      EXPECT_TRUE(ClickButton(preview, "Close Window"));
    });
    // The signal runs ShowPreview directly and returns only when the preview has closed. Its
    // handler is therefore queued above, and Send is clicked afterwards.
    emit dialog->lblclickdetail->linkActivated("#");
    EXPECT_TRUE(ClickButton(w, "Send Error Report"));
  });
  Call("RaiseErrorToSend", {Variant("Dunmere Real Time"), Variant("LoadDB Error: PWD=hunter2; File not found"),
                            Variant(53), Variant("6.0  (6.0.12)")});
  // None may be left over: the checks inside a handler that never ran would otherwise be missing
  // without any failure.
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_TRUE(previewLocked);
  // Two lines, because entry 0 belongs to the SDK log and the file added through AttachmentPath
  // comes after it.
  EXPECT_EQ(previewLines, 2);
  EXPECT_TRUE(locateShown);
  EXPECT_NE(previewText.find("Application version:6.0  (6.0.12)"), std::string::npos) << previewText;
  // The message raised above carries a PWD= value. It must be gone from the preview, and from the
  // mail further down.
  EXPECT_EQ(previewText.find("hunter2"), std::string::npos);
  std::string mail = ReadFile(desktop.mailArgs);
  EXPECT_NE(mail.find("frmMain.LoadDB"), std::string::npos);
  EXPECT_NE(mail.find("Contact Phone#:555-0100"), std::string::npos);
  // The length 9 counts the eight characters of the option and the zero byte after it; without it
  // the string would end before that byte. The match shows that the path is the very next argument
  // after the option.
  EXPECT_NE(mail.find(std::string("--attach\0", 9) + attachment.string()), std::string::npos);
  EXPECT_EQ(mail.find("hunter2"), std::string::npos);
  // Sending puts the list back to its starting form, one empty entry, which also wipes the
  // missing-log text the preview had stored there.
  EXPECT_EQ(Mistrel::State().Attachments, std::vector<std::string>{""});
}

TEST_F(MistrelWindows, WithoutAMailProgramTheGraphicDialogWritesTheErrorLogAndSaysWhere) {
  Desktop desktop(/*withMail=*/false);
  fs::path log = dir / "Logs" / "dunErrorSend.txt";
  // Template 2 picks the graphic dialog. The window title checked below differs from the standard
  // one only in the spacing of its colons.
  Call("Template", {Variant(2)});
  Call("LogPath", {Variant(log.string())});
  std::string told;
  OnNextModal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle().toStdString(), "KELVARO :: Error Report");
    // Queued before Send is clicked, since the message box opens inside that click. Its text ends
    // up in told.
    ClickOnNextModal("OK", &told);
    EXPECT_TRUE(ClickButton(w, "Send Error Report"));
  });
  Call("RaiseErrorToSend", {Variant("Dunmere Real Time"), Variant("m"), Variant(5), Variant("")});
  EXPECT_EQ(PendingModalHandlers(), 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  EXPECT_EQ(told.rfind("Unhandled exception:", 0), 0u) << told;
  EXPECT_NE(told.find("Error Report was not sent."), std::string::npos);
  EXPECT_NE(told.find("An Error Log has been created and saved to " + log.string()), std::string::npos) << told;
  EXPECT_EQ(ReadFile(log).rfind("[Error Description]\r\nApplication Name: Dunmere Real Time\r\n", 0), 0u);
}

// Runs the same error twice with the same attachment and closes the dialog in two ways. The button
// goes through DontSend, which resets the list, while closing the window rejects the dialog and
// touches nothing.
TEST_F(MistrelWindows, DontSendResetsTheAttachmentsAndTheCloseBoxLeavesThem) {
  Call("AttachmentPath", {Variant("/a/b.txt")});
  OnNextModal([](QWidget* w) { EXPECT_TRUE(ClickButton(w, "Don't Send")); });
  Call("RaiseErrorToSend", {Variant("App"), Variant("m"), Variant(5), Variant("1")});
  EXPECT_EQ(Mistrel::State().Attachments, std::vector<std::string>{""});
  Call("AttachmentPath", {Variant("/a/b.txt")});
  // The dialog is reused: the watcher must not take it for one already answered.
  ResetModalHandlers();
  OnNextModal([](QWidget* w) { w->close(); });
  Call("RaiseErrorToSend", {Variant("App"), Variant("m"), Variant(5), Variant("1")});
  // Two entries: the SDK log's place and /a/b.txt. After Don't Send above, only the first was
  // left.
  EXPECT_EQ(Mistrel::State().Attachments.size(), 2u);
  EXPECT_EQ(PendingModalHandlers(), 0);
}

TEST_F(MistrelWindows, ThePreviewShortensLongPathsAndLocatesTheSdkLog) {
  Desktop desktop(/*withMail=*/false);
  fs::path sdk = dir / "found" / "qbsdklog.txt";
  WriteFile(sdk, "sdk");
  // The lengths are 1 + 47 = 48 and 1 + 48 = 49 characters, either side of the limit in
  // ShortenPath. The first is shown whole; the second is cut to its first 46 characters plus three
  // dots.
  std::string p48 = "/" + std::string(47, 'a'), p49 = "/" + std::string(48, 'b');
  auto& st = Mistrel::State();
  // Entry 0 is set to the missing-log text rather than left empty, so the view's constructor does
  // not search for a log and the outcome does not depend on the machine.
  st.Attachments = {Mistrel::MissingSdkLogText(), p48, p49};
  Mistrel::forms::frmView view;
  ASSERT_EQ(view.lblAttachment.size(), 3u);
  EXPECT_NE(view.lblAttachment[1]->text().toStdString().find(p48 + "</a>"), std::string::npos);
  EXPECT_NE(view.lblAttachment[2]->text().toStdString().find(p49.substr(0, 46) + "...</a>"), std::string::npos);
  // The lines stand 270 twips apart.
  int step = Mistrel::forms::Twips(270, &view);
  EXPECT_EQ(view.lblAttachment[2]->y() - view.lblAttachment[1]->y(), step);
  // The view is never shown in this test, so isVisible would be false for any child. isVisibleTo
  // asks whether the button would show along with its window.
  EXPECT_TRUE(view.Command2->isVisibleTo(&view));

  // The missing log's line asks; Yes locates it and the mail will carry it.
  std::string question;
  // Both handlers are queued before the click, in the order the windows come: first the question,
  // then the file dialog that Locate opens within the same click.
  ClickOnNextModal("Yes", &question);
  OnNextModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr) << WindowText(w);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Locate qbsdk log file to attach.");
    // The field is found by the object name it has in Qt's own file dialog, so the test relies on
    // that dialog and not on a native one.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(sdk.string()));
    EXPECT_TRUE(ClickButton(dialog, "Open"));
  });
  emit view.lblAttachment[0]->linkActivated("#");
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(question.rfind("Could not locate qbsdklog.txt.", 0), 0u);
  EXPECT_EQ(st.Attachments[0], sdk.string());
  // Then the file opens with the desktop's program, with no question.
  EXPECT_EQ(mistrel_test::ReadRecordedArguments(desktop.openArgs), std::vector<std::string>{sdk.string()});
  // The record of the first opening is removed, so the next check can pass only if the second
  // click starts the program again.
  fs::remove(desktop.openArgs);
  emit view.lblAttachment[0]->linkActivated("#");
  EXPECT_EQ(mistrel_test::ReadRecordedArguments(desktop.openArgs), std::vector<std::string>{sdk.string()});
}

TEST_F(MistrelWindows, TheViewerShowsReloadsClearsAndDetailsTheLog) {
  fs::path log = dir / "dunlog.txt";
  // Fields are separated by tabs. The line without tabs between the two entries must not become a
  // row of its own, hence the two rows expected below.
  WriteFile(log, "\r\n3/14/2007 2:05:09 AM\t53\tfrmMain.LoadDB\tLoadDB Error\r\n*** skipped ***\r\n"
                 "\r\n3/14/2007 2:06:00 AM\t5\tPvDatabase\tSecond\r\n");
  // Minus one marks a step that was never reached, which keeps it apart from a true count of 0
  // after clearing.
  int rowsFirst = -1, rowsReloaded = -1, rowsAfterNo = -1, rowsCleared = -1;
  std::string total, caption, detailValue, detailText;
  OnNextModal([&](QWidget* w) {
    auto* viewer = qobject_cast<Mistrel::forms::frmViewer*>(w);
    ASSERT_NE(viewer, nullptr) << WindowText(w);
    rowsFirst = viewer->flex->rowCount();
    total = viewer->Label2->text().toStdString();
    caption = viewer->windowTitle().toStdString();
    viewer->grab().save(QString::fromStdString(ScreenshotPath("mistrel_viewer.png")));
    // ShowDetails works on the current row and opens nothing when there is none, so the second
    // entry is selected first.
    viewer->flex->setCurrentCell(1, 0);
    OnNextModal([&](QWidget* d) {
      detailValue = d->findChild<QLabel*>(QStringLiteral("lbldet1"))->text().toStdString();
      detailText = d->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText().toStdString();
      EXPECT_TRUE(ClickButton(d, "ok"));
      // A shorter file read again leaves no row of the longer one.
      QTimer::singleShot(0, viewer, [&, viewer] {
        // viewer is captured by value because it is a local of the outer handler, which may have
        // returned by the time the timer fires. The log path and the counters belong to the test
        // body, which is still waiting in Call.
        WriteFile(log, "one\tline\r\n");
        // The viewer is visible, so ShowErrViewer refills this window and returns at once instead
        // of opening a second one.
        viewer->ToolbarButton(2);
        rowsReloaded = viewer->flex->rowCount();
        ClickOnNextModal("No");
        QTimer::singleShot(0, viewer, [&, viewer] {
          // The answer is No, so neither the file nor the grid is touched and the one row stays.
          viewer->ToolbarButton(3);
          rowsAfterNo = viewer->flex->rowCount();
          ClickOnNextModal("Yes");
          QTimer::singleShot(0, viewer, [&, viewer] {
            // With Yes the file is emptied and read again, which leaves the grid without rows.
            viewer->ToolbarButton(3);
            rowsCleared = viewer->flex->rowCount();
            EXPECT_TRUE(ClickButton(viewer, "Close"));
          });
        });
      });
    });
    // Blocks until the details window has closed, so the handler that reads and closes it is
    // queued above.
    viewer->ToolbarButton(4);
  });
  Call("ShowErrViewer", {Variant(log.string()), Variant(1)});
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(rowsFirst, 2);
  EXPECT_EQ(total, "Total: 2 events");
  EXPECT_EQ(caption, "Application log viewer - Connected to " + log.string());
  // The second entry's number, which shows that the details follow the selected row and not the
  // first one.
  EXPECT_EQ(detailValue, "5");
  EXPECT_EQ(detailText, "Second");
  EXPECT_EQ(rowsReloaded, 1);
  EXPECT_EQ(rowsAfterNo, 1);
  EXPECT_EQ(rowsCleared, 0);
  // Clearing empties the file but leaves it in place; file_size would throw if it had been
  // deleted.
  EXPECT_EQ(fs::file_size(log), 0u);
}

// At its opening size the viewer's four columns fill the grid the layout
// gives it, beside the scroll bar of a long log, with none to scroll sideways.
TEST_F(MistrelWindows, TheViewerOpensWithItsColumnsInViewAndNoHorizontalScrollBar) {
  fs::path log = dir / "long.txt";
  std::string text;
  // Sixty rows of at least 450 twips need 27000 twips in a window 6000 twips high, so the vertical
  // scroll bar is sure to show and to take some of the width.
  for (int i = 0; i < 60; ++i)
    text += "\r\n3/14/2007 2:05:09 AM\t" + std::to_string(i) + "\tfrmMain.LoadDB\tThe database could not be opened\r\n";
  WriteFile(log, text);
  // Read while it shows, and closed before anything is checked, so a
  // failing check never leaves the viewer open.
  int rows = -1, shown = 0, sum = 0, checked = 0;
  int widths[4] = {};
  // Each flag starts at the value that fails its check, so a handler that never reads the scroll
  // bars cannot pass by accident.
  bool vertical = false, horizontal = true;
  OnNextModal([&](QWidget* w) {
    auto* viewer = qobject_cast<Mistrel::forms::frmViewer*>(w);
    // A plain if rather than an ASSERT: an ASSERT would leave the handler before Close is clicked,
    // and Call would stay blocked.
    if (viewer) {
      QTableWidget* grid = viewer->flex;
      rows = grid->rowCount();
      vertical = grid->verticalScrollBar()->isVisible();
      horizontal = grid->horizontalScrollBar()->isVisible();
      shown = grid->viewport()->width();
      for (int c = 0; c < 4; ++c) sum += widths[c] = grid->columnWidth(c);
      checked = ExpectNoCutCells(grid);
      viewer->grab().save(QString::fromStdString(ScreenshotPath("mistrel_viewer_long.png")));
    }
    ClickButton(w, "Close");
  });
  Call("ShowErrViewer", {Variant(log.string()), Variant(1)});
  EXPECT_EQ(PendingModalHandlers(), 0);
  ASSERT_EQ(rows, 60);
  EXPECT_TRUE(vertical);
  EXPECT_FALSE(horizontal);
  // FitColumns gives Description whatever the other three leave, so the widths add up to the
  // viewport. At 900 pixels the plain shares are 150, 100 and 200, which leaves 450. The next
  // check allows four pixels less.
  EXPECT_LE(sum, shown);
  EXPECT_GE(sum, shown - 4);
  // Value keeps its ninth for numbers that fit it; Date takes a sixth or
  // what its cells need; Description what the others leave.
  EXPECT_NEAR(widths[1], shown / 9, 2);
  EXPECT_GE(widths[0], shown / 6 - 1);
  // A quarter of the width is the least FitColumns ever sets for this column.
  EXPECT_GE(widths[3], shown / 4);
  // Makes sure the check for cut cells looked at some cells and did not pass on an empty grid.
  EXPECT_GT(checked, 0);
}

// What the main program logs (an error number of ten digits and a sign, a
// session's long reason, a source with its routine) shows whole in the
// viewer: the number's column widens, the description wraps in a taller row.
TEST_F(MistrelWindows, TheViewersCellsShowWholeTheNumbersAndReasonsTheProgramLogs) {
  fs::path log = dir / "dunlog.txt";
  WriteFile(log,
            "\r\n12/28/2026 1:05:09 PM\t-2147220472\tQBConnection.BeginSession\tIf the QuickBooks company data file "
            "is not open, a call to the \"BeginSession\" method must include the name of the data file.\r\n"
            "\r\n12/28/2026 1:05:10 PM\t-2147217900\tfrmMain.cmdPopulate_Click\tThe database /home/someone/books/"
            "sync.mdb is held by another program; run again when it has finished. Nothing was loaded.\r\n"
            "\r\n12/28/2026 1:06:00 PM\t5\tPvDatabase\tShort\r\n");
  int checked = 0, rows = -1;
  bool horizontal = true;
  OnNextModal([&](QWidget* w) {
    auto* viewer = qobject_cast<Mistrel::forms::frmViewer*>(w);
    if (viewer) {
      // Lets waiting layout and resize events through first. A resize of the viewport runs
      // FitColumns again, so the widths are measured once they have settled.
      QApplication::processEvents();
      rows = viewer->flex->rowCount();
      checked = ExpectNoCutCells(viewer->flex, true);
      horizontal = viewer->flex->horizontalScrollBar()->isVisible();
      viewer->grab().save(QString::fromStdString(ScreenshotPath("mistrel_viewer_whole_cells.png")));
    }
    ClickButton(w, "Close");
  });
  Call("ShowErrViewer", {Variant(log.string()), Variant(1)});
  EXPECT_EQ(PendingModalHandlers(), 0);
  ASSERT_EQ(rows, 3);
  // Three rows of four columns, so every cell was looked at.
  EXPECT_EQ(checked, 12);
  // The width the long numbers need is taken from Description, not added to the grid, so nothing
  // has to scroll sideways.
  EXPECT_FALSE(horizontal);
}

// A log of an older version, which wrote a message's advice on lines of its
// own, and a table's refresh whose source names the table: at its opening
// size the viewer shows one row an entry, the advice in its Description,
// Date holding dates only, and the Description column in view at a third of
// the grid at least, the other columns wrapping what they cannot hold.
TEST_F(MistrelWindows, TheViewerShowsAnOlderLogsEntriesWithTheirDescriptionsInView) {
  fs::path log = dir / "dunlog.txt";
  // Each entry begins with a line of four fields separated by tabs. The lines without tabs that
  // follow, blank ones included, belong to the entry before them and must not turn into rows. The
  // third entry has a table name that cannot wrap at a space, which tests how far the Subject
  // column may shrink.
  WriteFile(log,
            "\r\n2026-12-29 02:15:17\t-2147220477\tQB Connect Error\tCould not open the specified QuickBooks company "
            "data file.\r\n\r\nThe file /home/someone/books/notes.qbw is not a QuickBooks company file: name the "
            "company file (.qbw) with /QBWFILE path, or choose it in Configure Program, Options.\r\n"
            "\r\n2026-12-29 02:15:18\t-2147467259\tError\t[ma-3.1.15]Can't connect to MySQL server on '127.0.0.1' "
            "(115)\r\n\r\nNothing answers on server 127.0.0.1, port 3307: make sure the database server is running on "
            "that machine and that the port is the one it listens on.\r\nTried user sync on server 127.0.0.1, port "
            "3307, database books.\r\nThe connection is the one /CONNECT= gives on the command line; correct it "
            "there.\r\n"
            "\r\n2026-12-29 02:16:00\t-2147217843\tRefreshDatabase TABLE NAME:SalesOrderLinkedTransactions\tAccess "
            "denied for user 'sync'@'localhost'\r\n"
            "\r\n2026-12-29 02:16:05\t0\tRefresh Failed.\tRefresh failed on database:books\r\n");
  int rows = -1, shown = 0, checked = 0, descriptionLeft = 0, descriptionWidth = 0;
  bool horizontal = true;
  std::string total, dates, description;
  OnNextModal([&](QWidget* w) {
    auto* viewer = qobject_cast<Mistrel::forms::frmViewer*>(w);
    if (viewer) {
      QApplication::processEvents();
      QTableWidget* grid = viewer->flex;
      rows = grid->rowCount();
      total = viewer->Label2->text().toStdString();
      // Joins the whole Date column in row order, so an extra row, a lost one or advice that
      // strayed into this column all show in one comparison.
      for (int r = 0; r < rows; ++r) dates += grid->item(r, 0)->text().toStdString() + ";";
      description = grid->item(1, 3)->text().toStdString();
      shown = grid->viewport()->width();
      // Measured from the left edge of the visible area, so this plus the column's width gives its
      // right edge, which must not pass the viewport.
      descriptionLeft = grid->columnViewportPosition(3);
      descriptionWidth = grid->columnWidth(3);
      horizontal = grid->horizontalScrollBar()->isVisible();
      checked = ExpectNoCutCells(grid, true);
      viewer->grab().save(QString::fromStdString(ScreenshotPath("mistrel_viewer_older_log.png")));
    }
    ClickButton(w, "Close");
  });
  Call("ShowErrViewer", {Variant(log.string()), Variant(1)});
  EXPECT_EQ(PendingModalHandlers(), 0);
  ASSERT_EQ(rows, 4);
  EXPECT_EQ(total, "Total: 4 events");
  EXPECT_EQ(dates, "2026-12-29 02:15:17;2026-12-29 02:15:18;2026-12-29 02:16:00;2026-12-29 02:16:05;");
  // The advice lines are joined to the message with " | ", and the blank line between them leaves
  // no empty piece.
  EXPECT_EQ(description,
            "[ma-3.1.15]Can't connect to MySQL server on '127.0.0.1' (115) | Nothing answers on server 127.0.0.1, "
            "port 3307: make sure the database server is running on that machine and that the port is the one it "
            "listens on. | Tried user sync on server 127.0.0.1, port 3307, database books. | The connection is the "
            "one /CONNECT= gives on the command line; correct it there.");
  EXPECT_FALSE(horizontal);
  EXPECT_LE(descriptionLeft + descriptionWidth, shown);
  // FitColumns holds the first three columns to the width less a third, 600 of 900 pixels for
  // example, and goes beyond that only when their widest words need it. Here they must fit, which
  // leaves Description its 300.
  EXPECT_GE(descriptionWidth, shown / 3);
  EXPECT_EQ(checked, 16);
}

TEST_F(MistrelWindows, TheMainProgramReportsAnErrorAndViewsItsLog) {
  // This port keeps messages in a list instead of opening windows, so what the program tells the
  // user can be read from shown.
  auto ui = std::make_shared<dunmere_rt::HeadlessUi>();
  dunmere_rt::G().ui = ui;
  dunmere_rt::G().gReportErrors = true;
  dunmere_rt::modMistrel::InitMistrel();
  // No log yet: the viewer's "File not found." is told as the program tells it.
  dunmere_rt::modMistrel::ViewErrorLog();
  ASSERT_EQ(ui->shown.size(), 1u);
  EXPECT_EQ(ui->shown[0].text, "No log file exist.");

  std::string lblerr;
  OnNextModal([&](QWidget* w) {
    // The label is looked up by object name in a plain QWidget, so this test does not depend on
    // the dialog's class.
    lblerr = Child<QLabel>(w, "lblerr")->text().toStdString();
    EXPECT_TRUE(ClickButton(w, "Don't Send"));
  });
  dunmere_rt::modMistrel::HandleError("LoadDB Error: File not found", 53, "frmMain.LoadDB");
  EXPECT_EQ(lblerr, "An error has occurred in " + dunmere_rt::G().gAppTitle);
  int rows = -1;
  OnNextModal([&](QWidget* w) {
    rows = Child<QTableWidget>(w, "flex")->rowCount();
    EXPECT_TRUE(ClickButton(w, "Close"));
  });
  dunmere_rt::modMistrel::ViewErrorLog();
  // HandleError has written the entry to the log even though the report was declined with Don't
  // Send.
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(PendingModalHandlers(), 0);
}

// Each button of the library's windows is wide enough for its caption in
// bold, as it shows it while it has the focus.
TEST(MistrelBoldCaptions, EveryButtonOfTheLibrarysWindowsFitsItsCaptionInBold) {
  Mistrel::forms::frmReport graphic(false), standard(true);
  // The constructor reads entry 0 of the shared attachment list, and this test has no fixture to
  // prepare it, so the state must already hold at least one entry.
  Mistrel::forms::frmView view;
  Mistrel::forms::frmViewer viewer;
  Mistrel::forms::frmDetail detail;
  // The first pair spells out the type and the others are converted to it, so the different window
  // classes all pass through the loop as QWidget*.
  for (auto [name, window] : {std::pair<const char*, QWidget*>{"report-graphic", &graphic}, {"report", &standard},
                              {"view", &view}, {"viewer", &viewer}, {"detail", &detail}}) {
    SCOPED_TRACE(name);
    ExpectButtonsFitBoldCaptions(window, std::string("bold-captions-mistrel-") + name + ".png");
    window->hide();
  }
}
