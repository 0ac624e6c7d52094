// The library's dialogs, the date box's drop-down calendar, and the test
// window with the four controls, whose picture goes to build/screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "Pavimo60/session/Address.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/controlhost/testing/GuiTestSupport.h"
#include "tamsin6/forms/frmAddressDetails.h"
#include "tamsin6/forms/frmDateWarning.h"
#include "tamsin6/uxAddress.h"
#include "tamsin6/uxDate.h"
#include "tamsin6/uxEnumCombo.h"
#include "tamsin6/uxText.h"
#include "tamsin6/voEnumDataType.h"

namespace Tamsin6 {
namespace {

using namespace controlhost::testing;
using platform::OleDate;

class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    Pavimo60::SessionState::Current().SessionQBXMLVersionNumber = platform::Currency::FromInt(13);
    address_ = Pavimo60::Address::Create();
    address_->SetLine1("12 Main St");
    address_->SetCity("Springfield");
    address_->SetState("IL");
    address_->SetPostalCode("62701");
    address_->SetCountry("USA");
  }
  void TearDown() override { ResetModalHandlers(); }
  std::shared_ptr<Pavimo60::Address> address_;
};

TEST_F(Forms, CancelInTheDetailsKeepsTheAddressAsItWas) {
  uxAddress box;
  box.SetAddress(address_);
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<frmAddressDetails*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Edit Address Information");
    d->txtCity->setFocus();
    d->txtCity->setText("Shelbyville");
    d->txtState->setFocus();  // leaving the box writes nothing yet
    QTest::keyClick(d, Qt::Key_Escape);
  });
  box.ShowDetails(nullptr);
  EXPECT_EQ(PendingModalHandlers(), 0);
  EXPECT_EQ(address_->City(), "Springfield");
  EXPECT_EQ(box.Text(), "12 Main St\r\nSpringfield, IL 62701\r\nUSA");
}

TEST_F(Forms, OkWritesTheFieldsWithinTheirLengthsAndTheBoxShowsThem) {
  uxAddress box;
  box.SetAddress(address_);
  OnNextModal([](QWidget* w) {
    auto* d = qobject_cast<frmAddressDetails*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtAddress->toPlainText(), "12 Main St");
    d->txtCity->setText("");
    QTest::keyClicks(d->txtCity, QString(40, QChar('x')));
    d->txtPostalCode->setText("");
    QTest::keyClicks(d->txtPostalCode, "62701-12345678");
    d->txtAddress->setPlainText("Acme\n12 Main St");
    EXPECT_TRUE(ClickButton(d, "OK"));
  });
  box.ShowDetails(nullptr);
  EXPECT_EQ(address_->City(), std::string(31, 'x'));
  EXPECT_EQ(address_->PostalCode(), "62701-1234567");
  EXPECT_EQ(address_->Line1(), "Acme");
  EXPECT_EQ(address_->Line2(), "12 Main St");
  EXPECT_EQ(address_->State(), "IL");
  EXPECT_EQ(box.Text(), "Acme\r\n12 Main St\r\n" + std::string(31, 'x') + ", IL 62701-1234567\r\nUSA");
}

TEST_F(Forms, TheDateFormatWindowListsTheAcceptedForms) {
  frmDateWarning w;
  EXPECT_EQ(w.windowTitle(), "Warning");
  std::string text = WindowText(&w);
  EXPECT_NE(text.find("The date is formatted wrong, or is out of range."), std::string::npos);
  EXPECT_NE(text.find("Examples:  12/15/03 121503 12/15/2003 12152003"), std::string::npos);
  w.show();
  w.Command1->click();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(Forms, TheDropDownCalendarSetsTheDateEvenWhileTheBoxIsDisabled) {
  uxDate d;
  d.SetValue(OleDate::FromParts(2004, 2, 9));
  d.SetEnabled(false);
  d.show();
  bool seen = false;
  QTimer::singleShot(0, [&] {
    RunUntil([] { return qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget()) != nullptr; }, 2000);
    auto* cal = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
    ASSERT_NE(cal, nullptr);
    seen = true;
    EXPECT_EQ(cal->selectedDate(), QDate(2004, 2, 9));
    cal->setSelectedDate(QDate(2004, 3, 3));
    emit cal->activated(cal->selectedDate());
  });
  d.Command1()->click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(d.Text(), "3/3/2004");
  EXPECT_EQ(d.Value(), OleDate::FromParts(2004, 3, 3));
}

// The four controls on one window: the combo over the report date macros,
// the date box, an amount box and the address box bound to an address.
TEST_F(Forms, TheTestWindowHoldsTheFourControlsAndItsPictureIsSaved) {
  QWidget window;
  window.setWindowTitle("Tamsin6 controls");
  auto* form = new QFormLayout(&window);
  auto* macros = new uxEnumCombo;
  controlhost::PropertyBag bag;
  bag.WriteProperty("Enumeration", 32, 1);
  bag.WriteProperty("Appearance", 2, 1);
  macros->ReadProperties(bag);
  macros->SetEnumValue(6);
  auto* date = new uxDate;
  date->SetBorderStyle(1);
  date->SetValue(OleDate::FromParts(2004, 2, 9));
  auto* amount = new uxText;
  amount->SetDataType(vodtCurrency);
  amount->SetText("1234567.891");
  EXPECT_TRUE(amount->ValidateData(false));
  auto* address = new uxAddress;
  address->SetAddress(address_);
  form->addRow("Date range", macros);
  form->addRow("From", date);
  form->addRow("Amount", amount);
  form->addRow("Bill to", address);
  window.resize(360, 220);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(macros->Text(), "This Month To Date");
  EXPECT_EQ(amount->Text(), "1,234,567.89");
  EXPECT_EQ(date->Text(), "2/9/2004");
  QPixmap picture = window.grab();
  std::string path = ScreenshotPath("tamsin6-controls.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));
  EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

}  // namespace
}  // namespace Tamsin6
