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

#include "Pavimo60/records/Address.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/controlhost/testing/GuiTestSupport.h"
#include "platform/runtime/Regional.h"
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

// Gives each test a fresh address with one street line, so a change made through a dialog in one
// test cannot reach the next.
class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session state is shared by the whole process; TearDown does not set this back, so it
    // stays after the test.
    Pavimo60::SessionState::Current().SessionQBXMLVersionNumber = platform::Currency::FromInt(13);
    address_ = Pavimo60::Address::Create();
    address_->SetLine1("12 Main St");
    address_->SetCity("Springfield");
    address_->SetState("IL");
    address_->SetPostalCode("62701");
    address_->SetCountry("USA");
  }
  // Drops handlers a failed test left waiting, which would otherwise answer a dialog of the next
  // test.
  void TearDown() override { ResetModalHandlers(); }
  std::shared_ptr<Pavimo60::Address> address_;
};

TEST_F(Forms, CancelInTheDetailsKeepsTheAddressAsItWas) {
  uxAddress box;
  box.SetAddress(address_);
  // The handler is set up before ShowDetails because that call blocks until the dialog closes; the
  // handler does the user's part meanwhile.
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
  // Zero proves that the dialog did come up and the handler ran; without it, an address left alone
  // would prove nothing.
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
    // Emptied first, then typed key by key, so that the limit of the box is tested as a user meets
    // it: of 40 characters 31 stay.
    d->txtCity->setText("");
    QTest::keyClicks(d->txtCity, QString(40, QChar('x')));
    d->txtPostalCode->setText("");
    // Fourteen characters against a limit of 13, so the last "8" is lost.
    QTest::keyClicks(d->txtPostalCode, "62701-12345678");
    // Differs from the "12 Main St" that Fill wrote, so Save writes the rows: the new first row
    // becomes Line1 and the old one moves to Line2.
    d->txtAddress->setPlainText("Acme\n12 Main St");
    EXPECT_TRUE(ClickButton(d, "OK"));
  });
  box.ShowDetails(nullptr);
  EXPECT_EQ(address_->City(), std::string(31, 'x'));
  EXPECT_EQ(address_->PostalCode(), "62701-1234567");
  EXPECT_EQ(address_->Line1(), "Acme");
  EXPECT_EQ(address_->Line2(), "12 Main St");
  EXPECT_EQ(address_->State(), "IL");
  // The box shows the new address without another SetAddress, so ShowDetails must bring its text
  // up to date.
  EXPECT_EQ(box.Text(), "Acme\r\n12 Main St\r\n" + std::string(31, 'x') + ", IL 62701-1234567\r\nUSA");
}

TEST_F(Forms, OkWithoutAnEditLeavesTheFiveLinesAsTheyWere) {
  // An empty Line2 between two lines: the lines box shows the lines without
  // the gap, which must not move Line3 up into Line2.
  auto a = Pavimo60::Address::Create();
  a->SetLine1("Acme Ltd");
  a->SetLine3("Suite 5");
  a->SetLine4("Floor 2");
  // Line5 appears neither in the dialog's lines nor in the box text expected below; it is set to
  // show that OK does not lose it.
  a->SetLine5("Attn: Desk");
  a->SetCity("Springfield");
  a->SetState("IL");
  a->SetPostalCode("62701");
  // Comes after the setters, so that the state checked at the end tells only what the dialog did.
  a->SetObjectState(Pavimo60::voObjectStateClean);
  uxAddress box;
  box.SetAddress(a);
  std::string lines;
  OnNextModal([&](QWidget* w) {
    auto* d = qobject_cast<frmAddressDetails*>(w);
    ASSERT_NE(d, nullptr);
    lines = d->txtAddress->toPlainText().toStdString();
    EXPECT_TRUE(d->grab().save(QString::fromStdString(ScreenshotPath("tamsin6-address-details.png"))));
    // Through every box and OK, changing nothing.
    for (QWidget* b : std::initializer_list<QWidget*>{d->txtAddress, d->txtCity, d->txtState, d->txtPostalCode,
                                                      d->txtCountry})
      b->setFocus();
    EXPECT_TRUE(ClickButton(d, "OK"));
  });
  box.ShowDetails(nullptr);
  EXPECT_EQ(PendingModalHandlers(), 0);
  // Three rows for Line1, Line3 and Line4. Written back by position they would land in Line1 to
  // Line3, which the checks below rule out.
  EXPECT_EQ(lines, "Acme Ltd\nSuite 5\nFloor 2");
  EXPECT_EQ(a->Line1(), "Acme Ltd");
  EXPECT_EQ(a->Line2(), "");
  EXPECT_EQ(a->Line3(), "Suite 5");
  EXPECT_EQ(a->Line4(), "Floor 2");
  EXPECT_EQ(a->Line5(), "Attn: Desk");
  EXPECT_EQ(a->ObjectState(), Pavimo60::voObjectStateClean);
  EXPECT_EQ(box.Text(), "Acme Ltd\r\nSuite 5\r\nFloor 2\r\nSpringfield, IL 62701");
}

TEST_F(Forms, TheDateFormatWindowListsTheAcceptedForms) {
  frmDateWarning w;
  EXPECT_EQ(w.windowTitle(), "Warning");
  std::string text = WindowText(&w);
  EXPECT_NE(text.find("The date is formatted wrong, or is out of range."), std::string::npos);
  EXPECT_NE(text.find("Examples:  12/15/03 121503 12/15/2003 12152003"), std::string::npos);
  w.show();
  // OK hides the window but leaves the object alive, so it can still be asked whether it is
  // visible.
  w.Command1->click();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(Forms, TheDropDownCalendarSetsTheDateEvenWhileTheBoxIsDisabled) {
  uxDate d;
  d.SetValue(OleDate::FromParts(2004, 2, 9));
  d.SetEnabled(false);
  d.show();
  bool seen = false;
  // Queued before the click, because the checks after it count on the click returning only when
  // the calendar is done. The timer's code runs in the meantime.
  QTimer::singleShot(0, [&] {
    RunUntil([] { return qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget()) != nullptr; }, 2000);
    auto* cal = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
    // A failed ASSERT leaves only this lambda, not the test. `seen` tells the test body that the
    // calendar was found.
    ASSERT_NE(cal, nullptr);
    seen = true;
    EXPECT_EQ(cal->selectedDate(), QDate(2004, 2, 9));
    cal->setSelectedDate(QDate(2004, 3, 3));
    // Selecting a date from code does not emit `activated`; Qt does that for a double click or
    // Enter, so the test emits it to stand for the user's choice.
    emit cal->activated(cal->selectedDate());
  });
  d.Command1()->click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(d.Text(), "3/3/2004");
  EXPECT_EQ(d.Value(), OleDate::FromParts(2004, 3, 3));
}

// The drop-down calendar starts its weeks where the "w" and "k" keys do: on
// the regional first weekday.
TEST_F(Forms, TheCalendarsWeeksStartOnTheRegionalFirstWeekdayAsTheWeekKeysCount) {
  // Kept to be put back at the end, since the regional settings hold for the whole process.
  const platform::RegionalSettings unitedStates = platform::Regional();
  // The settings count Sunday as 1 and Monday as 2, while Qt counts Monday as 1 and Sunday as 7,
  // so each case names both. The 11th lies in the week 8 to 14 when weeks start on Sunday, and 9
  // to 15 when on Monday.
  struct Case {
    int firstWeekday;
    Qt::DayOfWeek shown;
    int weekStarts, weekEnds;  // days of February 2004 around Wednesday the 11th
  } cases[] = {{1, Qt::Sunday, 8, 14}, {2, Qt::Monday, 9, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstWeekday);
    platform::RegionalSettings rs = unitedStates;
    rs.firstWeekday = c.firstWeekday;
    platform::SetRegional(rs);
    uxDate d;
    d.SetValue(OleDate::FromParts(2004, 2, 11));
    d.show();
    // Saturday is expected by neither case, so the check fails if the lambda never reaches the
    // calendar.
    Qt::DayOfWeek shown = Qt::Saturday;
    QTimer::singleShot(0, [&] {
      RunUntil([] { return qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget()) != nullptr; }, 2000);
      auto* cal = qobject_cast<QCalendarWidget*>(QApplication::activePopupWidget());
      ASSERT_NE(cal, nullptr);
      shown = cal->firstDayOfWeek();
      if (c.firstWeekday == 1) cal->grab().save(QString::fromStdString(ScreenshotPath("tamsin6-calendar.png")));
      cal->close();  // dismissed: the date stays
    });
    d.Command1()->click();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(d.Value(), OleDate::FromParts(2004, 2, 11));
    // "w" moves the 11th to the 8th (or 9th), and "k" then starts from that day. Ending on the
    // 14th (or 15th) shows that both keys agree on the same week.
    QTest::keyClick(d.Text1(), Qt::Key_W);
    EXPECT_EQ(d.Value(), OleDate::FromParts(2004, 2, c.weekStarts));
    QTest::keyClick(d.Text1(), Qt::Key_K);
    EXPECT_EQ(d.Value(), OleDate::FromParts(2004, 2, c.weekEnds));
  }
  // Reached even when an ASSERT in the lambda fails, as that returns from the lambda alone.
  platform::SetRegional(unitedStates);
}

// The four controls on one window: the combo over the report date macros,
// the date box, an amount box and the address box bound to an address.
TEST_F(Forms, TheTestWindowHoldsTheFourControlsAndItsPictureIsSaved) {
  QWidget window;
  window.setWindowTitle("Tamsin6 controls");
  // The layout hands each control added to it to `window`, which deletes it; so the controls are
  // made with new and never deleted here.
  auto* form = new QFormLayout(&window);
  auto* macros = new uxEnumCombo;
  controlhost::PropertyBag bag;
  bag.WriteProperty("Enumeration", 32, 1);
  bag.WriteProperty("Appearance", 2, 1);
  // Loading the saved state fills the list, so it comes before SetEnumValue picks code 6 from it.
  macros->ReadProperties(bag);
  macros->SetEnumValue(6);
  auto* date = new uxDate;
  date->SetBorderStyle(1);
  date->SetValue(OleDate::FromParts(2004, 2, 9));
  auto* amount = new uxText;
  amount->SetDataType(vodtCurrency);
  amount->SetText("1234567.891");
  // SetText only places the text; validating rewrites it, here 1234567.891 as "1,234,567.89".
  EXPECT_TRUE(amount->ValidateData(false));
  auto* address = new uxAddress;
  address->SetAddress(address_);
  form->addRow("Date range", macros);
  form->addRow("From", date);
  form->addRow("Amount", amount);
  form->addRow("Bill to", address);
  window.resize(360, 220);
  window.show();
  // Waits for the window to be on screen, so that the widths and the picture below come from a
  // finished layout.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(macros->Text(), "This Month To Date");
  EXPECT_EQ(amount->Text(), "1,234,567.89");
  EXPECT_EQ(date->Text(), "2/9/2004");

  // The dropped list of the combo: as wide as the combo at least, and wider
  // only by what its widest row needs.
  ExpectDroppedListFitsCombo(macros->fpCombo1(), macros->width(), "tamsin6-enum-list.png");

  QPixmap picture = window.grab();
  std::string path = ScreenshotPath("tamsin6-controls.png");
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));
  // Loads the saved file again, to show that it is a readable picture and not merely that save
  // reported success.
  EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

// Each button of the library's windows is wide enough for its caption in
// bold, as it shows it while it has the focus.
TEST_F(Forms, EveryButtonOfTheLibrarysWindowsFitsItsCaptionInBold) {
  // Never filled with an address; only its buttons matter here.
  frmAddressDetails details;
  frmDateWarning warning;
  // The first pair spells out its type so that both dialogs, of different classes, go in as plain
  // QWidget pointers.
  for (auto [name, window] : {std::pair<const char*, QWidget*>{"address-details", &details}, {"date-warning", &warning}}) {
    SCOPED_TRACE(name);
    ExpectButtonsFitBoldCaptions(window, std::string("bold-captions-tamsin6-") + name + ".png");
    window->hide();
  }
}

}  // namespace
}  // namespace Tamsin6
