/*
 * Shows a bound address as editable text and writes the parts back once that text has been
 * changed. ShowAddress renders the address and remembers the result in rendered_; Validate leads
 * to Parse, which compares the box with it and stores what ParseAddressText finds. Text has LF
 * breaks inside the Qt box and CR LF outside it, so comparisons and caret offsets use the CR LF
 * form. A key filter on the box limits the lines that can be typed.
 */
#include "tamsin6/uxAddress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "Pavimo60/records/Address.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"
#include "tamsin6/AddressText.h"
#include "tamsin6/forms/frmAddressDetails.h"

namespace Tamsin6 {

using controlhost::Q;
using controlhost::S;

namespace {

// Offsets in the CR LF form of a text, where a line break counts two.
int CrLfOffset(const QString& lfText, int pos) {
  // In "ab\ncd", position 3 has one break before it and becomes 4.
  return pos + int(lfText.left(pos).count(QChar('\n')));
}

}  // namespace

uxAddress::uxAddress(QWidget* parent) : UserControl(parent) {
  box_ = new QPlainTextEdit(this);
  box_->setObjectName("Text1");
  box_->setFont(QFont("Tahoma", 8));
  box_->setTabChangesFocus(true);
  box_->installEventFilter(this);
  setFocusProxy(box_);
  // A fixed size, whatever the host asks for.
  setFixedSize(controlhost::TwipsToPixelsX(2535, this), controlhost::TwipsToPixelsY(1050, this));
}

std::string uxAddress::Text() const {
  return S(box_->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")));
}

void uxAddress::SetText(const std::string& text) { box_->setPlainText(controlhost::Lines(text)); }

void uxAddress::SetAddress(const std::shared_ptr<Pavimo60::Address>& address) {
  address_ = address;
  ShowAddress();
}

void uxAddress::ShowAddress() {
  if (!address_) return;
  // The getters run before anything changes, so an error from one leaves the box and rendered_ as
  // they were.
  AddressFields f{address_->Line1(), address_->Line2(), address_->Line3(), address_->Line4(),
                  address_->City(),  address_->State(), address_->PostalCode(), address_->Country()};
  rendered_ = RenderAddress(f);
  SetText(rendered_);
}

void uxAddress::ShowDetails(QWidget* owner) {
  if (!address_) return;
  frmAddressDetails::ShowDetails(address_, owner);
  ShowAddress();
}

void uxAddress::Validate(bool& cancel) {
  cancel = false;
  Parse();
}

// A part without a value leaves its field alone: "Springfield IL" on the last line sets city and
// state but does not touch the postal code or country.
void uxAddress::Parse() {
  std::string text = Text();
  if (text == rendered_ || !address_) return;
  Pavimo60::Address& a = *address_;
  // The current country goes along so that a last line repeating it, such as Georgia, is not taken
  // for a state.
  AddressEdit edit = ParseAddressText(text, a.Country());
  if (edit.state && a.State() != *edit.state) a.SetState(*edit.state);
  if (edit.postalCode) a.SetPostalCode(*edit.postalCode);
  if (edit.city) a.SetCity(*edit.city);
  if (edit.country) a.SetCountry(*edit.country);
  if (edit.lines[0]) a.SetLine1(*edit.lines[0]);
  if (edit.lines[1]) a.SetLine2(*edit.lines[1]);
  if (edit.lines[2]) a.SetLine3(*edit.lines[2]);
  if (edit.lines[3]) a.SetLine4(*edit.lines[3]);
  // Raised after the setters, so a handler sees the address with the parts that were found already
  // stored.
  if (!edit.stateFound) BadAdress.Raise();
}

void uxAddress::SetAppearance(std::int16_t v) {
  appearance_ = v;
  NotifyPropertyChanged("Appearance");
}
void uxAddress::SetBorderStyle(std::int16_t v) {
  borderStyle_ = v;
  box_->setFrameShape(v == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
  NotifyPropertyChanged("BorderStyle");
}
void uxAddress::SetEnabled(bool v) {
  setEnabled(v);
  NotifyPropertyChanged("Enabled");
}

// Fields are set directly, without the change notifications of the setters. The defaults must
// match those in WriteProperties.
void uxAddress::ReadProperties(const controlhost::PropertyBag& bag) {
  appearance_ = std::int16_t(bag.ReadProperty("Appearance", 0).toInt());
  borderStyle_ = std::int16_t(bag.ReadProperty("BorderStyle", 1).toInt());
  box_->setFrameShape(borderStyle_ == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
  setEnabled(bag.ReadProperty("Enabled", true).toBool());
}

void uxAddress::WriteProperties(controlhost::PropertyBag& bag) const {
  bag.WriteProperty("Appearance", appearance_, 0);
  bag.WriteProperty("BorderStyle", borderStyle_, 1);
  bag.WriteProperty("Enabled", isEnabled(), true);
}

bool uxAddress::eventFilter(QObject* watched, QEvent* event) {
  if (watched != box_ || event->type() != QEvent::KeyPress) return UserControl::eventFilter(watched, event);
  auto* ke = static_cast<QKeyEvent*>(event);
  // Typing can make no more than seven lines, and the caret cannot walk past
  // the end of the fourth line below them.
  QString t = box_->toPlainText();
  int breaks = int(t.count(QChar('\n')));
  int caret = CrLfOffset(t, box_->textCursor().position());
  int length = CrLfOffset(t, int(t.size()));
  bool refuse = false;
  // Six breaks already make seven lines.
  if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && breaks >= 6) refuse = true;
  // When the text ends in a break, this is the place just before it. "a\nb\nc\nd\ne\n" has length
  // 15, and the caret before the last break is at 13.
  if (ke->key() == Qt::Key_Right && breaks >= 5 && caret == length - 2) refuse = true;
  if (ke->key() == Qt::Key_Down && breaks >= 5) {
    int fourth = -1;
    for (int i = 0, seen = 0; i < t.size(); ++i)
      if (t[i] == '\n' && ++seen == 4) {
        fourth = CrLfOffset(t, i);
        break;
      }
    // In that same text the fourth break is at 10. A caret at 10 may still move down into the
    // fifth line, but not from there onward.
    if (fourth >= 0 && caret > fourth) refuse = true;
  }
  if (refuse) {
    QApplication::beep();
    return true;
  }
  return false;
}

void uxAddress::resizeEvent(QResizeEvent* e) {
  UserControl::resizeEvent(e);
  box_->setGeometry(0, 0, width(), height());
}

}  // namespace Tamsin6
