// The server connection dialog: the MySQL string it builds and shows with the
// password masked, and, against the live MariaDB that scripts/test starts
// (KELVARO_TEST_MYSQL), its connection test and what Save & Close stores.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/database/forms/frmAdvanced.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/ConnectionString.h"
#include "platform/registry/Registry.h"

namespace dunmere_rt::testing {
namespace {

// Uses EXPECT_NE because the ASSERT macros need a function returning void. A missing widget is
// reported by its name and the null pointer goes back to the caller.
template <class W>
W* Child(QWidget* dialog, const char* name) {
  auto* w = dialog->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// setText emits textChanged without any key events, and the tests rely on the dialog updating its
// string from that before the next line reads it.
void Type(QWidget* dialog, const char* box, const std::string& text) {
  Child<QLineEdit>(dialog, box)->setText(QString::fromStdString(text));
}

std::string Shown(QWidget* dialog) { return Child<QPlainTextEdit>(dialog, "txtconn")->toPlainText().toStdString(); }

// Clicks after the handler has returned, so that a box the click opens is answered too.
void ClickLater(QWidget* dialog, const char* button) {
  // The button is the timer's context object, so a click still pending when the dialog is
  // destroyed is dropped.
  QTimer::singleShot(0, Child<QPushButton>(dialog, button), &QPushButton::click);
}

// Reads the hive's raw bytes, so a test can search for text however the registry code would
// present it. A file that cannot be opened gives an empty string.
std::string HiveText() {
  std::ifstream in(platform::registry::HiveFile(platform::registry::Root::LocalMachine), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class frmAdvancedTest : public ::testing::Test {
 protected:
  // Queued handlers capture locals of the test body by reference, so none may live on into the
  // next test.
  void TearDown() override { ResetModalHandlers(); }
  SettingsModel settings_;
};

TEST_F(frmAdvancedTest, TheMySqlStringIsBuiltFromTheFieldsAndShownWithoutItsPassword) {
  const std::string driver = modDB::FindMySqlDriver();
  std::string shown, kept, plainPassword, warning;
  bool masked = false;
  // Queued before ShowConnection, which does not return until the dialog has closed; the body of
  // this handler therefore runs inside that call.
  OnNextModal([&](QWidget* d) {
    EXPECT_EQ(d->windowTitle().toStdString(), "Advanced Option: Database Connection");
    EXPECT_EQ(Child<QLineEdit>(d, "txtServerName")->text().toStdString(), "localhost");
    // isVisibleTo tells whether the box would show along with the dialog, so the answer does not
    // depend on the dialog being on screen yet.
    EXPECT_FALSE(Child<QCheckBox>(d, "chkWin")->isVisibleTo(d));
    Type(d, "txtServerName", "db.local");
    Type(d, "txtDBName", "qb");
    Type(d, "txtport", "3306");
    Type(d, "txtUserName", "sync");
    Type(d, "txtPassword", "s3cret");
    shown = Shown(d);
    kept = qobject_cast<frmAdvanced*>(d)->ConnectionString();
    masked = Child<QLineEdit>(d, "txtPassword")->echoMode() == QLineEdit::Password;
    // A password that holds a ';' cannot add attributes to the string.
    Type(d, "txtPassword", "a;b");
    // The braces expected below, PWD={a;b}, keep the semicolon inside the value; unbraced, the
    // text after it would read as a new attribute.
    plainPassword = qobject_cast<frmAdvanced*>(d)->ConnectionString();
    EXPECT_EQ(Shown(d).find("a;b"), std::string::npos);
    // Not tested yet: Save & Close refuses.
    ClickLater(d, "Command1");
    // d is captured by value because it is a parameter of the outer handler, which has returned by
    // the time this one runs. Queuing after ClickLater is fine, since the click waits for the
    // event loop.
    OnNextModal([&, d](QWidget* box) {
      warning = WindowText(box);
      EXPECT_TRUE(ClickButton(box, "OK"));
      ClickLater(d, "Command2");
    });
  });
  EXPECT_FALSE(frmAdvanced::ShowConnection(nullptr, settings_, "MYSQL"));
  EXPECT_EQ(kept, "DRIVER={" + driver + "}; SERVER=db.local; DATABASE=qb; UID=sync;PWD=s3cret; PORT=3306; OPTION=3;");
  // Eight asterisks stand for the six characters of "s3cret", so the mask does not give away the
  // length.
  EXPECT_EQ(shown, "DRIVER={" + driver + "}; SERVER=db.local; DATABASE=qb; UID=sync;PWD=********; PORT=3306; OPTION=3;");
  EXPECT_TRUE(masked);
  EXPECT_NE(plainPassword.find(";PWD={a;b}; PORT=3306;"), std::string::npos) << plainPassword;
  EXPECT_EQ(warning, "Please test the database connection before saving the setting.");
  EXPECT_EQ(modRegistry::GetSetting("Connection"), "") << "nothing stored";
  // A handler left in the queue would mean that an expected box never opened.
  EXPECT_EQ(PendingModalHandlers(), 0);
}

// The live server's coordinates, or a skip.
struct LiveServer {
  // SetUp fills this by position, and the members share one type, so a changed order would swap
  // values without a compile error.
  std::string server, port, user, password;
};

class frmAdvancedLiveTest : public frmAdvancedTest {
 protected:
  void SetUp() override {
    const char* s = std::getenv("KELVARO_TEST_MYSQL");
    // Skipping in SetUp keeps the test body from running; an empty variable counts as unset.
    if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    auto pairs = platform::ado::ParseConnectionString(s);
    live_ = {platform::ado::ConnectionValue(pairs, {"SERVER"}), platform::ado::ConnectionValue(pairs, {"PORT"}),
             platform::ado::ConnectionValue(pairs, {"UID"}), platform::ado::ConnectionValue(pairs, {"PWD"})};
  }
  void Fill(QWidget* d, const std::string& password) {
    Type(d, "txtServerName", live_.server);
    // The mysql system database exists on MySQL and MariaDB servers, so the test needs no database
    // of its own.
    Type(d, "txtDBName", "mysql");
    Type(d, "txtport", live_.port);
    Type(d, "txtUserName", live_.user);
    Type(d, "txtPassword", password);
  }
  LiveServer live_;
};

TEST_F(frmAdvancedLiveTest, TheConnectionTestReachesTheServerAndSaveStoresTheExactString) {
  // Holds the password without braces, so the live password must not contain a character such as
  // ';' that the dialog would wrap.
  const std::string expected = "DRIVER={" + modDB::FindMySqlDriver() + "}; SERVER=" + live_.server +
                               "; DATABASE=mysql; UID=" + live_.user + ";PWD=" + live_.password + "; PORT=" +
                               live_.port + "; OPTION=3;";
  std::string failure, success;
  OnNextModal([&](QWidget* d) {
    // A refused login: the error box never shows the password that was typed.
    Fill(d, "wrong-password-123");
    ClickLater(d, "cmdTest");
    OnNextMessageBox([&, d](QWidget* box) {
      failure = WindowText(box);
      EXPECT_TRUE(ClickButton(box, "OK"));
      // Retyping the fields with the right password lets the same dialog go from a refused login
      // to a successful test, and only then to saving.
      Fill(d, live_.password);
      ClickLater(d, "cmdTest");
      OnNextMessageBox([&, d](QWidget* box2) {
        success = WindowText(box2);
        EXPECT_TRUE(ClickButton(box2, "OK"));
        EXPECT_TRUE(qobject_cast<frmAdvanced*>(d)->mConnectionTested);
        ClickLater(d, "Command1");
      });
    });
  });
  // Asserted because the checks below and the second half of the test build on the stored
  // connection.
  ASSERT_TRUE(frmAdvanced::ShowConnection(nullptr, settings_, "MYSQL"));
  EXPECT_NE(failure.find("Error Description: "), std::string::npos) << failure;
  EXPECT_EQ(failure.find("wrong-password-123"), std::string::npos) << failure;
  EXPECT_EQ(success, "Connection established successfully.");
  EXPECT_EQ(modRegistry::GetSetting("Connection"), expected);
  EXPECT_EQ(modRegistry::GetSetting("Database"), "MYSQL");
  EXPECT_EQ(modRegistry::GetSetting("DatabaseName"), "mysql");
  EXPECT_EQ(modRegistry::GetSetting("Port"), live_.port);
  EXPECT_EQ(modRegistry::GetSetting("NewConnection"), "");
  // Needs a non-empty live password: searching for an empty string succeeds at position 0 and
  // would fail this check.
  EXPECT_EQ(HiveText().find(live_.password), std::string::npos) << "the password reaches the hive protected only";
  EXPECT_EQ(G().gDatabasePath, "mysql");

  // Again with a string typed by hand: the shown one with its OPTION taken away.
  // The asterisks stand for the stored password, and the option comes back on saving.
  std::string edited;
  OnNextModal([&](QWidget* d) {
    EXPECT_TRUE(Child<QCheckBox>(d, "chkDefault")->isChecked()) << "the stored connection was built from the fields";
    // click() instead of setChecked(), so that the handlers of the clicked signal run and the box
    // becomes editable.
    Child<QCheckBox>(d, "chkDefault")->click();
    auto* box = Child<QPlainTextEdit>(d, "txtconn");
    EXPECT_FALSE(box->isReadOnly());
    std::string text = box->toPlainText().toStdString();
    EXPECT_EQ(text.find(live_.password), std::string::npos);
    // Cuts from the space before OPTION: "PORT=3306; OPTION=3;" becomes "PORT=3306;".
    edited = text.substr(0, text.find(" OPTION=3;"));
    box->setPlainText(QString::fromStdString(edited));
    // This string carries asterisks where the password belongs, so a successful login shows that
    // the kept password was put back for the test.
    ClickLater(d, "cmdTest");
    OnNextModal([&, d](QWidget* ok) {
      EXPECT_EQ(WindowText(ok), "Connection established successfully.");
      EXPECT_TRUE(ClickButton(ok, "OK"));
      ClickLater(d, "Command1");
    });
  });
  ASSERT_TRUE(frmAdvanced::ShowConnection(nullptr, settings_, "MYSQL"));
  EXPECT_EQ(edited, platform::ado::MaskPasswords(expected.substr(0, expected.find(" OPTION=3;"))));
  // Equal to the string stored the first time, although the edited text had neither the password
  // nor the option.
  EXPECT_EQ(modRegistry::GetSetting("Connection"), expected);
  EXPECT_EQ(modRegistry::GetSetting("DBDefaultConn"), "0");
  EXPECT_EQ(PendingModalHandlers(), 0);
}

}  // namespace
}  // namespace dunmere_rt::testing
