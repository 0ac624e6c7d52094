// The wizard's server step against the live MariaDB server that scripts/test
// starts (KELVARO_TEST_MYSQL); without one every test here skips. A test
// connects; any change of a server box afterwards, and a new run, need a
// new test; a failed test shows its error without the password.
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest/QTest>
#include <cstdlib>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "cvbrowser/forms/frmAddDB.h"
#include "cvbrowser/forms/tests/BrowserFixture.h"
#include "platform/ado/ConnectionString.h"

namespace cvbrowser::forms::testing {
namespace {

class WizardServerTest : public BrowserTest {
 protected:
  void SetUp() override {
    const char* s = std::getenv("KELVARO_TEST_MYSQL");
    if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    target_ = platform::ado::ParseTarget(s);
    BrowserTest::SetUp();
  }
  platform::ado::ConnectionTarget target_;
};

TEST_F(WizardServerTest, ALiveTestAndWhatUndoesIt) {
  auto config = Corvalt::CvConfig::Create();
  frmAddDB wizard(*config);
  std::vector<std::string> told;
  auto message = [&](const std::function<void()>& act) { told.push_back(Told(act)); };
  auto type = [&](const char* box, const std::string& text) {
    auto* b = wizard.findChild<QLineEdit*>(box);
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, QString::fromStdString(text));
  };
  OnNextModal([&](QWidget*) {
    wizard.findChild<QRadioButton*>("optDBType_2")->setChecked(true);
    wizard.Next();
    ASSERT_EQ(wizard.CurrentStep(), frmAddDB::kServer);
    type("txtServer", target_.server + ":" + target_.port);
    type("txtDatabase", "mysql");
    type("txtUser", target_.user);
    type("txtPassword", target_.password);
    message([&] { wizard.Test(); });
    EXPECT_TRUE(wizard.ConnectionTested());
    wizard.Next();
    EXPECT_EQ(wizard.CurrentStep(), frmAddDB::kName);
    wizard.Prev();
    // Another password after the test: a new test first.
    type("txtPassword", target_.password + "x");
    message([&] { wizard.Next(); });
    EXPECT_EQ(wizard.CurrentStep(), frmAddDB::kServer);
    message([&] { wizard.Test(); });
    EXPECT_FALSE(wizard.ConnectionTested());
    type("txtPassword", target_.password);
    message([&] { wizard.Test(); });
    wizard.Cancel();
  });
  EXPECT_EQ(wizard.AddDatabase(nullptr), nullptr);
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0], "Connection established successfully.");
  EXPECT_EQ(told[1], "Please test connection before proceeding.");
  EXPECT_EQ(told[2].rfind("Error Description: ", 0), 0u) << told[2];
  EXPECT_NE(told[2].find("\nError Number: "), std::string::npos) << told[2];
  EXPECT_NE(told[2].find("\nError Source: "), std::string::npos) << told[2];
  EXPECT_EQ(told[2].find(target_.password), std::string::npos) << told[2];
  EXPECT_EQ(told[3], "Connection established successfully.");

  // A new run, the boxes as they were: the earlier test does not count.
  told.clear();
  OnNextModal([&](QWidget*) {
    wizard.findChild<QRadioButton*>("optDBType_2")->setChecked(true);
    wizard.Next();
    message([&] { wizard.Next(); });
    message([&] { wizard.Test(); });
    wizard.Next();
    wizard.findChild<QLineEdit*>("txtName")->setText(QStringLiteral("Live"));
    wizard.Next();
  });
  auto db = wizard.AddDatabase(nullptr);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(told, (std::vector<std::string>{"Please test connection before proceeding.",
                                            "Connection established successfully."}));
  EXPECT_EQ(db->DBPort(), target_.port);
  EXPECT_EQ(db->DBName(), "mysql");
  EXPECT_EQ(db->DBType(), "MySQL");
}

}  // namespace
}  // namespace cvbrowser::forms::testing
