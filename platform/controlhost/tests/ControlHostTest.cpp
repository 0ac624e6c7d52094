// The control host under Qt's offscreen platform: the property bag keeps
// only what differs from the defaults, twips follow the logical resolution,
// the validate-on-leaving rule keeps the focus in a control that cancels,
// the numbered message box answers and shows its focused button bold, and
// a button is wide enough for its bold caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/controlhost/UserControl.h"
#include "platform/controlhost/testing/GuiTestSupport.h"

namespace controlhost::testing {
namespace {

TEST(PropertyBag, StoresOnlyValuesThatDifferFromTheirDefault) {
  PropertyBag bag;
  bag.WriteProperty("Enabled", true, true);
  bag.WriteProperty("Text", QString("Text1"), QString("Text1"));
  bag.WriteProperty("Appearance", qint16(2), 1);
  EXPECT_EQ(bag.Keys(), QStringList{"Appearance"});
  EXPECT_EQ(bag.ReadProperty("Appearance", 1).toInt(), 2);
  EXPECT_EQ(bag.ReadProperty("Missing", 7).toInt(), 7);
  // Writing the default again drops what was stored.
  bag.WriteProperty("Appearance", 1, 1);
  EXPECT_EQ(bag.Count(), 0);
}

TEST(Twips, AreFifteenthsOfAPixelAtNinetySixDotsPerInch) {
  QWidget w;
  double dpi = w.logicalDpiX();
  EXPECT_EQ(TwipsToPixelsX(1440, &w), int(dpi));
  EXPECT_EQ(PixelsToTwipsX(int(dpi), &w), 1440);
}

// A control that refuses to be left while its box holds "bad".
class Probe : public UserControl {
 public:
  Probe() {
    auto* l = new QVBoxLayout(this);
    box = new QLineEdit(this);
    l->addWidget(box);
  }
  void ReadProperties(const PropertyBag&) override {}
  void WriteProperties(PropertyBag&) const override {}
  void Validate(bool& cancel) override {
    ++asked;
    cancel = box->text() == "bad";
  }
  QLineEdit* box;
  int asked = 0;
};

TEST(ValidateOnLeaving, ACancelKeepsTheFocusAndAWidgetThatCausesNoValidationIsLetThrough) {
  QWidget form;
  auto* l = new QVBoxLayout(&form);
  auto* probe = new Probe;
  auto* other = new QLineEdit;
  auto* help = new QPushButton("Help");
  SetCausesValidation(help, false);
  l->addWidget(probe);
  l->addWidget(other);
  l->addWidget(help);
  form.show();
  Activate(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  probe->box->setFocus();
  probe->box->setText("bad");
  other->setFocus();
  EXPECT_EQ(probe->asked, 1);
  EXPECT_TRUE(probe->box->hasFocus());

  help->setFocus();  // causes no validation: the focus moves unasked
  EXPECT_EQ(probe->asked, 1);
  EXPECT_TRUE(help->hasFocus());

  probe->box->setFocus();
  probe->box->setText("good");
  other->setFocus();
  EXPECT_EQ(probe->asked, 2);
  EXPECT_TRUE(other->hasFocus());
}

TEST(MessageBox, AnswersByTheClickedButtonOrTheStylesDefaultAndBoldsTheFocusedButton) {
  bool bold = false;
  OnNextModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Warning");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    QAbstractButton* no = box->button(QMessageBox::No);
    no->setFocus();
    bold = no->font().bold();
    no->click();
  });
  EXPECT_EQ(ShowMessageBox(nullptr, "Go on?", mb::kYesNo | mb::kExclamation, "Warning"), MsgResult::No);
  EXPECT_TRUE(bold);
  OnNextModal([](QWidget* w) { w->close(); });
  EXPECT_EQ(ShowMessageBox(nullptr, "Sure?", mb::kYesNoCancel), MsgResult::Cancel);
  EXPECT_EQ(PendingModalHandlers(), 0);
}

// The bold caption never outgrows its button: the room is there before the
// focus comes, also for a caption set after the rule was applied, and for a
// message box's buttons.
TEST(BoldCaption, TheButtonIsWideEnoughForItsCaptionInBoldBeforeTheFocusComes) {
  QWidget form;
  auto* row = new QHBoxLayout(&form);
  auto* early = new QPushButton(QStringLiteral("Remove database"));
  auto* late = new QPushButton(QStringLiteral("Ok"));
  row->addWidget(early);
  row->addWidget(late);
  row->addStretch();
  BoldButtonsWhileFocused(&form);
  late->setText(QStringLiteral("Test Connection"));
  ExpectButtonsFitBoldCaptions(&form, "bold-captions-controlhost.png");
  EXPECT_TRUE(late->hasFocus() || early->hasFocus());
  EXPECT_TRUE((late->hasFocus() ? late : early)->font().bold());

  OnNextModal([](QWidget* box) {
    ExpectButtonsFitBoldCaptions(box, "bold-captions-message-box.png");
    box->close();
  });
  ShowMessageBox(nullptr, "Go on?", mb::kYesNoCancel | mb::kQuestion, "Question");
  EXPECT_EQ(PendingModalHandlers(), 0);
}

}  // namespace
}  // namespace controlhost::testing
