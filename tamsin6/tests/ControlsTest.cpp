// The controls under Qt's offscreen platform, driven with key and mouse
// events as a user drives them.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTest>
#include <QVBoxLayout>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/controlhost/testing/GuiTestSupport.h"
#include "platform/runtime/Clock.h"
#include "tamsin6/uxAddress.h"
#include "tamsin6/uxDate.h"
#include "tamsin6/uxEnumCombo.h"
#include "tamsin6/uxText.h"
#include "tamsin6/voEnumDataType.h"

namespace Tamsin6 {
namespace {

using controlhost::PropertyBag;
using namespace controlhost::testing;
using platform::OleDate;

// A form with the control under test and a plain box that causes
// validation, shown and active so focus moves are real.
class Form : public ::testing::Test {
 protected:
  // The layout is made on `form_` and belongs to it, so there is nothing to delete in TearDown.
  void SetUp() override { layout_ = new QVBoxLayout(&form_); }
  void TearDown() override { ResetModalHandlers(); }
  template <class C>
  C* Place(C* c) {
    // Adding the control to the layout makes it a child of `form_`, which deletes it with the
    // fixture. Tests pass a new control and keep only the pointer.
    layout_->addWidget(c);
    return c;
  }
  void Show() {
    // Made here and not in SetUp, so it stands below the control under test. Until Show has run
    // `other_` is null, and no test may move the focus to it.
    other_ = new QLineEdit(&form_);
    other_->setObjectName("other");
    layout_->addWidget(other_);
    form_.show();
    Activate(&form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  }
  // Tabs away as a user would; a warning that comes is answered with OK.
  std::string LeaveExpectingWarning(QWidget* from) {
    std::string shown;
    // The answer must be waiting before the focus moves, because the warning is modal and may hold
    // up the call that raises it.
    ClickOnNextModal("OK", &shown);
    // The control must have the focus first, or there would be no leaving to validate.
    from->setFocus();
    other_->setFocus();
    // Waits for both: the handler used up and the warning gone. If no warning comes the wait runs
    // out, `shown` stays empty, and the caller's comparison with the message fails.
    RunUntil([] { return PendingModalHandlers() == 0 && !QApplication::activeModalWidget(); }, 2000);
    // The window manager gives the form its activation back.
    Activate(&form_);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
    return shown;
  }
  QWidget form_;
  QVBoxLayout* layout_;
  QLineEdit* other_ = nullptr;
};

// A combo loaded with its saved state in run mode.
uxEnumCombo* LoadedCombo(uxEnumCombo* c, int enumeration) {
  PropertyBag bag;
  bag.WriteProperty("Enumeration", enumeration, 1);
  c->ReadProperties(bag);
  return c;
}

using EnumComboTest = Form;

// Rows count from 0 and codes from 1: row 5 is "This Month To Date" with code 6, kept as text in
// the model's second column. A freshly loaded combo stands on its first row, hence code 1.
TEST_F(EnumComboTest, TheDateMacroTableListsItsTwentyFiveTextsAndShowsTheFirst) {
  auto* c = LoadedCombo(Place(new uxEnumCombo), 32);
  ASSERT_EQ(c->fpCombo1()->count(), 25);
  EXPECT_EQ(c->Text(), "All");
  EXPECT_EQ(c->fpCombo1()->itemText(5), "This Month To Date");
  EXPECT_EQ(c->fpCombo1()->model()->index(5, 1).data().toString(), "6");
  EXPECT_EQ(c->fpCombo1()->itemText(24), "Custom");
  EXPECT_EQ(c->EnumValue(), 1);
}

TEST_F(EnumComboTest, EnumValueAndTextConvertIgnoringBlanksAndCase) {
  auto* c = LoadedCombo(Place(new uxEnumCombo), 32);
  c->SetEnumValue(6);
  EXPECT_EQ(c->Text(), "This Month To Date");
  EXPECT_EQ(c->EnumValue(), 6);
  // Codes that are not in the list, 0 and 999 here, leave nothing chosen, and that reads back as
  // 0.
  c->SetEnumValue(0);
  EXPECT_EQ(c->Text(), "");
  EXPECT_EQ(c->EnumValue(), 0);
  c->SetEnumValue(999);
  EXPECT_EQ(c->EnumValue(), 0);
  // Blanks and case are ignored in the comparison, so "thismonth todate" finds "This Month To
  // Date".
  c->SetText("thismonth todate");
  EXPECT_EQ(c->EnumValue(), 6);
  c->SetText("No such macro");
  EXPECT_EQ(c->EnumValue(), 0);

  uxEnumCombo none;  // Enumeration 0 reads 0 always
  EXPECT_EQ(none.EnumValue(), 0);
  EXPECT_EQ(none.fpCombo1()->count(), 0);
}

TEST_F(EnumComboTest, OnlyAPickWithTheMouseRaisesSelChangeOnce) {
  auto* c = LoadedCombo(Place(new uxEnumCombo), 32);
  Show();
  std::vector<std::pair<int, std::string>> raised;
  auto conn = c->SelChange.Connect([&](std::int32_t& code, std::string& text) { raised.emplace_back(code, text); });

  // Code and keyboard both change the value, from 3 to 4 by the Down key, yet neither may raise
  // the event; the list of raised events must still be empty before the mouse is used.
  c->SetEnumValue(3);  // from code
  c->fpCombo1()->setFocus();
  QTest::keyClick(c->fpCombo1(), Qt::Key_Down);  // with the keyboard
  EXPECT_EQ(c->EnumValue(), 4);
  EXPECT_TRUE(raised.empty());

  c->fpCombo1()->showPopup();
  QAbstractItemView* view = c->fpCombo1()->view();
  // The row has a place to click only once the list is showing.
  ASSERT_TRUE(RunUntil([&] { return view->isVisible(); }));
  QRect r = view->visualRect(view->model()->index(5, 0));
  // A real click on row 5, sent to the viewport because that is the widget that receives an item
  // view's mouse events.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  RunUntil([&] { return !view->isVisible(); }, 1000);
  // ASSERT rather than EXPECT, since the next lines read element 0. Exactly one event is wanted,
  // not one for the press and another for the change.
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].first, 6);
  EXPECT_EQ(raised[0].second, "This Month To Date");
}

TEST_F(EnumComboTest, ItsValidateEventDecidesWhetherTheFocusMayLeave) {
  auto* c = LoadedCombo(Place(new uxEnumCombo), 32);
  Show();
  bool refuse = true;
  int asked = 0;
  // The handler answers through the reference: true keeps the focus in the combo, false lets it
  // go.
  auto conn = c->ValidateEvent.Connect([&](bool& cancel) {
    ++asked;
    cancel = refuse;
  });
  c->fpCombo1()->setFocus();
  // Refused, so the focus must be back on the combo when this call returns.
  other_->setFocus();
  EXPECT_TRUE(c->fpCombo1()->hasFocus());
  refuse = false;
  other_->setFocus();
  EXPECT_TRUE(other_->hasFocus());
  // One question for each attempt to leave, the refused and the allowed one; bringing the focus
  // back must not ask again.
  EXPECT_EQ(asked, 2);
}

TEST_F(EnumComboTest, HeightFollowsTheAppearanceInTwips) {
  auto* c = Place(new uxEnumCombo);
  PropertyBag bag;
  bag.WriteProperty("Appearance", 2, 1);
  c->ReadProperties(bag);
  // The height asked for is not kept, be it too small (10) or too large (40 below); the appearance
  // alone decides. At 96 dpi a pixel is 15 twips, so 315 twips are 21 pixels and 285 are 19.
  c->resize(200, 10);
  EXPECT_EQ(c->HeightTwips(), 315);
  c->SetAppearance(1);
  c->resize(200, 40);
  EXPECT_EQ(c->HeightTwips(), 285);
}

using DateTest = Form;

TEST_F(DateTest, LeavingTheBoxAcceptsDatesAndWarnsAndKeepsTheFocusOtherwise) {
  auto* d = Place(new uxDate);
  Show();
  // The order of the cases matters, since each starts from the date the one before left. "5" is
  // read as a month alone: it turns the held 12/15/2003 into 5/15/2003.
  struct Case {
    const char* typed;
    bool valid;
    const char* shown;  // the box after leaving
  } cases[] = {
      {"12/15/2003", true, "12/15/2003"}, {"12/15/03", true, "12/15/2003"},
      {"Dec 15, 2003", true, "12/15/2003"}, {"5", true, "5/15/2003"},
      {"x", false, "x"},                  {"121503", false, "121503"},
      {"", true, ""},
  };
  for (auto& c : cases) {
    d->Text1()->setFocus();
    d->Text1()->setText(c.typed);
    if (c.valid) {
      other_->setFocus();
      EXPECT_TRUE(other_->hasFocus()) << c.typed;
    } else {
      // A refused text stays in the box, selected whole, so that the next typing replaces it.
      EXPECT_EQ(LeaveExpectingWarning(d->Text1()), "Invalid date format.") << c.typed;
      EXPECT_TRUE(d->Text1()->hasFocus()) << c.typed;
      EXPECT_EQ(d->Text1()->selectedText().toStdString(), c.typed);
    }
    EXPECT_EQ(d->Text(), c.shown) << c.typed;
  }
  // The emptied box has no Value, while DateValue still gives the last date accepted, that of the
  // "5" case.
  EXPECT_EQ(d->Value(), OleDate());  // empty, AllowNull: no date
  EXPECT_EQ(d->DateValue(), "20030515");
  // Reads as "ValidateData(false) must return true".
  EXPECT_FALSE(d->ValidateData(false) == false);  // empty stays acceptable
  d->Text1()->setText("x");
  // With false the control only reports the result; the pending count below confirms that no
  // message was being waited for.
  EXPECT_FALSE(d->ValidateData(false));  // no message without ForceCorrection
  EXPECT_EQ(PendingModalHandlers(), 0);
}

TEST_F(DateTest, DateKeysMoveTheHeldDateAndTypeNothing) {
  auto* d = Place(new uxDate);
  Show();
  // Fixes today for the "t" key. It carries a time of day, which must not show in the result.
  platform::Clock::SetDate(OleDate::FromParts(2006, 7, 4, 10, 0));
  // The dates sit on edges: 31 January plus a day crosses into February, and 1 March less a day
  // gives the 29th because 2004 is a leap year. The shifted Y covers a capital letter.
  struct Case {
    int y, m, day;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* shown;
  } cases[] = {
      {2004, 1, 31, Qt::Key_Plus, Qt::NoModifier, "2/1/2004"},
      {2004, 3, 1, Qt::Key_Minus, Qt::NoModifier, "2/29/2004"},
      {2004, 2, 10, Qt::Key_H, Qt::NoModifier, "2/29/2004"},
      {2004, 4, 15, Qt::Key_R, Qt::NoModifier, "12/31/2004"},
      {2004, 4, 15, Qt::Key_Y, Qt::ShiftModifier, "1/1/2004"},
      {2004, 4, 15, Qt::Key_T, Qt::NoModifier, "7/4/2006"},
  };
  std::int16_t lastKey = 0;
  auto conn = d->KeyDown.Connect([&](std::int16_t& code, std::int16_t&) { lastKey = code; });
  for (auto& c : cases) {
    // Each case sets its own date, so no key builds on the result of the one before.
    d->SetValue(OleDate::FromParts(c.y, c.m, c.day));
    d->Text1()->setFocus();
    QTest::keyClick(d->Text1(), c.key, c.mods);
    EXPECT_EQ(d->Text(), c.shown);
    // The new date is selected whole, so that typing after a date key replaces it.
    EXPECT_EQ(d->Text1()->selectedText().toStdString(), c.shown);
  }
  // The key was pressed without shift, yet KeyDown reports the capital: it carries the key's code
  // and not the character.
  EXPECT_EQ(lastKey, 'T');
  // "Q" and digits are typed.
  d->SetValue(OleDate::FromParts(2004, 4, 15));
  // Everything is selected, so the typed "Q4" takes the place of the date. It stays as plain text,
  // since nothing validates it yet.
  d->Text1()->selectAll();
  QTest::keyClicks(d->Text1(), "Q4");
  EXPECT_EQ(d->Text(), "Q4");
  // The clock is shared by the whole process; left fixed, it would give later tests 4 July 2006 as
  // today.
  platform::Clock::UseReal();
}

TEST_F(DateTest, ValueReadsTheHeldDateNotUnvalidatedTextAndZeroEmptiesTheBox) {
  uxDate d;
  // Given with a time of day, which the control drops: Value returns the bare date.
  d.SetValue(OleDate::FromParts(2004, 3, 31, 13, 5));
  EXPECT_EQ(d.Text(), "3/31/2004");
  EXPECT_EQ(d.Value(), OleDate::FromParts(2004, 3, 31));
  d.Text1()->setText("4");  // not yet validated
  EXPECT_EQ(d.Value(), OleDate::FromParts(2004, 3, 31));
  EXPECT_TRUE(d.ValidateData(false));
  // The "4" sets the month of the held 31 March, and since April has 30 days the day falls back to
  // the 30th.
  EXPECT_EQ(d.Value(), OleDate::FromParts(2004, 4, 30));
  // A zero date empties both the box and Value, but DateValue goes on giving the last real date.
  // Callers must not take DateValue as a sign that the box is filled.
  d.SetValue(OleDate());
  EXPECT_EQ(d.Text(), "");
  EXPECT_EQ(d.Value(), OleDate());
  EXPECT_EQ(d.DateValue(), "20040430");
}

TEST_F(DateTest, AnEmptyBoxWithoutAllowNullGetsTheLastDateBack) {
  uxDate d;
  // An empty text is not accepted here, but it is no error either: validation returns true and
  // puts the last date back, without a warning.
  d.SetAllowNull(false);
  d.SetValue(OleDate::FromParts(2005, 6, 7));
  d.Text1()->clear();
  EXPECT_TRUE(d.ValidateData(true));
  EXPECT_EQ(d.Text(), "6/7/2005");
}

TEST_F(DateTest, ResizingKeepsTheMinimumHeightOfTheAppearance) {
  uxDate d;
  PropertyBag bag;
  bag.WriteProperty("Appearance", 1, 0);
  d.ReadProperties(bag);
  // A height of 5 is below the minimum in both cases. With appearance 1 the least is 285 twips,
  // and with 0 it is 255, which is two pixels less at 96 dpi.
  d.resize(100, 5);
  EXPECT_EQ(d.HeightTwips(), 285);
  d.SetAppearance(0);
  d.resize(100, 5);
  EXPECT_EQ(d.HeightTwips(), 255);
}

using TextTest = Form;

TEST_F(TextTest, AnInvalidNumberWarnsSelectsAndKeepsTheFocus) {
  auto* t = Place(new uxText);
  t->SetDataType(vodtInteger);
  Show();
  t->Text1()->setFocus();
  // "12a" begins as a number, but a letter is left over, and a text counts as numeric only when
  // all of it is used up.
  t->SetText("12a");
  EXPECT_EQ(LeaveExpectingWarning(t->Text1()), "This field contains an invalid character.");
  EXPECT_TRUE(t->Text1()->hasFocus());
  EXPECT_EQ(t->Text1()->selectedText(), "12a");
  EXPECT_FALSE(t->ValidateData(false));
  // The refused text is left just as it was, for the user to correct.
  EXPECT_EQ(t->Text(), "12a");

  t->SetDataType(vodtCurrency);
  // The blanks and the comma go, 1234.5 is read, and the box shows it in amount form with two
  // decimals.
  t->SetText(" 1,234.5 ");
  other_->setFocus();
  EXPECT_TRUE(other_->hasFocus());
  EXPECT_EQ(t->Text(), "1,234.50");
}

TEST_F(TextTest, AKeyAsciiOfZeroKeepsTheCharacterOutAndEventsPassThrough) {
  auto* t = Place(new uxText);
  Show();
  // Done before the handlers are connected, so that only typed characters are counted.
  t->SetText("");
  int changes = 0;
  auto c1 = t->Change.Connect([&] { ++changes; });
  // The handler changes the character through the reference: 0 drops it, another code takes its
  // place. So "a" enters as "A", "x" not at all, and "b" as it is.
  auto c2 = t->KeyPress.Connect([](std::int16_t& ascii) {
    if (ascii == 'x') ascii = 0;
    if (ascii == 'a') ascii = 'A';
  });
  t->Text1()->setFocus();
  QTest::keyClicks(t->Text1(), "axb");
  EXPECT_EQ(t->Text(), "Ab");
  // One change for each character that got in; the dropped "x" must not raise Change.
  EXPECT_EQ(changes, 2);
}

using AddressTest = Form;

// Sets the shared session version when it is made. It has no destructor to undo this, so the
// version stays set after the test.
struct Session {
  Session() { Pavimo60::SessionState::Current().SessionQBXMLVersionNumber = platform::Currency::FromInt(13); }
};

TEST_F(AddressTest, LeavingAnEditedBoxParsesItAndAnUnchangedOneWritesNothing) {
  Session qbxml13;
  auto* box = Place(new uxAddress);
  Show();
  auto a = Pavimo60::Address::Create();
  a->SetLine1("12 Main St");
  a->SetCity("Springfield");
  a->SetState("IL");
  a->SetPostalCode("62701");
  // Marked clean after the setters, so that the check after the first visit tells only what
  // leaving the box did.
  a->SetObjectState(Pavimo60::voObjectStateClean);
  box->SetAddress(a);
  EXPECT_EQ(box->Text(), "12 Main St\r\nSpringfield, IL 62701");
  int bad = 0;
  auto conn = box->BadAdress.Connect([&] { ++bad; });

  // A visit without an edit: leaving must not write the parsed text back, or a clean address would
  // count as changed.
  box->Text1()->setFocus();
  other_->setFocus();
  EXPECT_EQ(a->ObjectState(), Pavimo60::voObjectStateClean);

  box->Text1()->setFocus();
  // The third line is split into city, state and postal code, with the state's full name shortened
  // to "TX"; the last line becomes the country.
  box->SetText("Acme Ltd\r\n5 Elm Rd\r\nAustin, Texas 78701-1234\r\nUSA");
  other_->setFocus();
  EXPECT_EQ(a->Line1(), "Acme Ltd");
  EXPECT_EQ(a->Line2(), "5 Elm Rd");
  EXPECT_EQ(a->City(), "Austin");
  EXPECT_EQ(a->State(), "TX");
  EXPECT_EQ(a->PostalCode(), "78701-1234");
  EXPECT_EQ(a->Country(), "USA");
  EXPECT_EQ(bad, 0);

  box->Text1()->setFocus();
  // No city line can be found in this text, so BadAdress is raised once. The line is still written
  // to Line1, the old city stays, and the focus may leave: the event informs but does not block.
  box->SetText("Somewhere");
  other_->setFocus();
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(a->Line1(), "Somewhere");
  EXPECT_EQ(a->City(), "Austin");
  EXPECT_TRUE(other_->hasFocus());
}

TEST_F(AddressTest, ACountryThatIsAlsoAStatesNameStaysTheCountryOnTheNextEdit) {
  Session qbxml13;
  auto* box = Place(new uxAddress);
  Show();
  auto a = Pavimo60::Address::Create();
  a->SetLine1("12 Rustaveli Ave");
  a->SetCity("Boise");
  a->SetState("ID");
  a->SetPostalCode("83601");
  a->SetCountry("Georgia");
  box->SetAddress(a);
  // ASSERT, because the caret moves below count on the street being the first row.
  ASSERT_EQ(box->Text(), "12 Rustaveli Ave\r\nBoise, ID 83601\r\nGeorgia");
  int bad = 0;
  auto conn = box->BadAdress.Connect([&] { ++bad; });
  // The user adds a suite number to the first line and moves on.
  box->Text1()->setFocus();
  // To the start of the text and then to the end of that row, so the typing lands behind "Ave" and
  // not at the end of the country.
  box->Text1()->moveCursor(QTextCursor::Start);
  box->Text1()->moveCursor(QTextCursor::EndOfLine);
  QTest::keyClicks(box->Text1(), ", Suite 4");
  other_->setFocus();
  EXPECT_EQ(a->Line1(), "12 Rustaveli Ave, Suite 4");
  // The comma typed into the street must not make the parser split that line or push a part of it
  // into Line2.
  EXPECT_EQ(a->Line2(), "");
  EXPECT_EQ(a->City(), "Boise");
  EXPECT_EQ(a->State(), "ID");
  EXPECT_EQ(a->PostalCode(), "83601");
  EXPECT_EQ(a->Country(), "Georgia");
  EXPECT_EQ(bad, 0);
}

TEST_F(AddressTest, SevenLinesAreTheMostEnterMakes) {
  Session qbxml13;
  auto* box = Place(new uxAddress);
  Show();
  box->SetText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
  box->Text1()->setFocus();
  box->Text1()->moveCursor(QTextCursor::End);
  // Return at the very end would start an eighth line; the key is swallowed and the text stays the
  // same.
  QTest::keyClick(box->Text1(), Qt::Key_Return);
  EXPECT_EQ(box->Text(), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");

  // With six lines or more the caret stops two characters before the end
  // and cannot go down past the fourth line.
  box->SetText("1\r\n2\r\n3\r\n4\r\n5\r\n67");
  QTextCursor c = box->Text1()->textCursor();
  // The plain text has one character for each line end, so its length is 12 and the caret goes to
  // 10, just before "67". The Right key must leave it there.
  c.setPosition(int(box->Text1()->toPlainText().size()) - 2);
  box->Text1()->setTextCursor(c);
  QTest::keyClick(box->Text1(), Qt::Key_Right);
  EXPECT_EQ(box->Text1()->textCursor().position(), int(box->Text1()->toPlainText().size()) - 2);
  // The lines start at 0, 2, 4, 6, 8 and 10, so 8 is the start of the fifth. From there Down does
  // nothing, while from the first line it still works and goes to 2.
  c.setPosition(8);  // on the fifth line
  box->Text1()->setTextCursor(c);
  QTest::keyClick(box->Text1(), Qt::Key_Down);
  EXPECT_EQ(box->Text1()->textCursor().position(), 8);
  c.setPosition(0);
  box->Text1()->setTextCursor(c);
  QTest::keyClick(box->Text1(), Qt::Key_Down);
  EXPECT_EQ(box->Text1()->textCursor().position(), 2);
}

// Each control saved into a bag and loaded into a new one has the same
// state, and a control left at its defaults stores nothing.
TEST(PropertyBag, SaveThenLoadOfEachControlKeepsItsStateAndStoresNoDefaults) {
  {
    // Initialised as a new control on a form would be; the date and text boxes below reach their
    // defaults by loading an empty bag instead. In a failure the keys printed name the property
    // that was stored.
    uxEnumCombo fresh;
    fresh.InitProperties();
    PropertyBag bag;
    fresh.WriteProperties(bag);
    EXPECT_EQ(bag.Count(), 0) << bag.Keys().join(",").toStdString();
    uxEnumCombo a;
    PropertyBag in;
    // The third argument is the default: a value equal to it is not stored, so each one here
    // differs from its default.
    in.WriteProperty("Enumeration", 48, 1);
    in.WriteProperty("Appearance", 2, 1);
    in.WriteProperty("Enabled", false, true);
    in.WriteProperty("CausesValidation", false, true);
    a.ReadProperties(in);
    a.SetListWidth(4000);
    PropertyBag out;
    a.WriteProperties(out);
    uxEnumCombo b;
    b.ReadProperties(out);
    EXPECT_EQ(b.Enumeration(), 48);
    EXPECT_EQ(b.Appearance(), 2);
    EXPECT_FALSE(b.Enabled());
    EXPECT_FALSE(b.CausesValidation());
    EXPECT_EQ(b.fpCombo1()->count(), a.fpCombo1()->count());
    // The list width set above is not among the stored keys, so it does not outlive a save and
    // load.
    EXPECT_EQ(out.Keys(), (QStringList{"Appearance", "CausesValidation", "Enabled", "Enumeration"}));
  }
  {
    uxDate fresh;
    PropertyBag none;
    fresh.ReadProperties(none);
    PropertyBag bag;
    fresh.WriteProperties(bag);
    EXPECT_EQ(bag.Count(), 0) << bag.Keys().join(",").toStdString();
    // From here each property differs from its default. They go into the bag just shown to be
    // empty, so the count of 4 at the end means these four and no others.
    fresh.SetAllowNull(false);
    fresh.SetBorderStyle(1);
    fresh.SetText("3/4/2005");
    fresh.SetBackColor(0x00FF00);
    fresh.WriteProperties(bag);
    uxDate b;
    b.ReadProperties(bag);
    EXPECT_FALSE(b.AllowNull());
    EXPECT_EQ(b.BorderStyle(), 1);
    EXPECT_EQ(b.Text(), "3/4/2005");
    EXPECT_EQ(b.BackColor(), 0x00FF00u);
    EXPECT_EQ(bag.Count(), 4);
  }
  {
    uxText fresh;
    PropertyBag none;
    fresh.ReadProperties(none);
    PropertyBag bag;
    fresh.WriteProperties(bag);
    // The font's size and name are written against defaults that never
    // occur; the loaded font, made of them, is no longer the ambient one.
    EXPECT_EQ(bag.Keys(), (QStringList{"Font", "FontName", "FontSize"}));
    fresh.SetDataType(vodtCurrency);
    fresh.SetAlignment(1);
    fresh.SetText("5.00");
    fresh.SetFontBold(true);
    // Written into the bag that already holds the three font entries, so the new values must
    // replace the old ones for the load to agree.
    fresh.WriteProperties(bag);
    uxText b;
    b.ReadProperties(bag);
    EXPECT_EQ(b.DataType(), vodtCurrency);
    EXPECT_EQ(b.Alignment(), 1);
    EXPECT_EQ(b.Text(), "5.00");
    EXPECT_TRUE(b.FontBold());
    // Compared with the source control and not with a fixed name, as the font in use depends on
    // the machine.
    EXPECT_EQ(b.FontName(), fresh.FontName());
  }
  {
    uxAddress fresh;
    PropertyBag bag;
    // Saved straight after construction, with neither InitProperties nor a load, so the
    // constructor's own values must already be the defaults.
    fresh.WriteProperties(bag);
    EXPECT_EQ(bag.Count(), 0);
    fresh.SetBorderStyle(0);
    fresh.SetEnabled(false);
    fresh.WriteProperties(bag);
    uxAddress b;
    b.ReadProperties(bag);
    EXPECT_EQ(b.BorderStyle(), 0);
    EXPECT_FALSE(b.Enabled());
  }
}

TEST(PropertyChanged, EveryLetReportsItsPropertyByName) {
  uxDate d;
  QStringList names;
  QObject::connect(&d, &controlhost::UserControl::PropertyChanged, [&](const QString& n) { names << n; });
  d.SetAllowNull(false);
  d.SetText("1/1/2004");
  d.SetBorderStyle(1);
  // Comparing the whole list checks the order as well, and that no setter reports twice or reports
  // another property along with its own.
  EXPECT_EQ(names, (QStringList{"AllowNull", "Text", "BorderStyle"}));
}

}  // namespace
}  // namespace Tamsin6
