/*
 * The ground a hosted control stands on: twip and pixel conversion, key and modifier numbers, and
 * validation when the focus leaves a control. The first UserControl built installs one
 * application-wide listener for focus changes. For each move, the listener finds the control being
 * left through ControlOf, asks CausesValidation about the widget being entered, and then calls the
 * control's Validate, which can cancel the move and get the focus back.
 */
#include "platform/controlhost/UserControl.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <cmath>

#include "platform/controlhost/FormKit.h"

namespace controlhost {
namespace {

double DpiX(const QWidget* w) {
  if (w) return w->logicalDpiX();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->logicalDotsPerInchX() : 96.0;
}
double DpiY(const QWidget* w) {
  if (w) return w->logicalDpiY();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->logicalDotsPerInchY() : 96.0;
}

// One per application: watches every focus move and applies the rule.
class ValidationRule : public QObject {
 public:
  static void Install() {
    static QPointer<ValidationRule> rule;
    // The rule belongs to the application and the QPointer clears itself when it is deleted, so a
    // later application gets a new one. With no application yet, nothing is done and the next
    // control built tries again.
    if (rule || !qApp) return;
    rule = new ValidationRule(qApp);
    QObject::connect(qApp, &QApplication::focusChanged, rule.data(),
                     [r = rule.data()](QWidget* old, QWidget* now) { r->FocusMoved(old, now); });
  }

 private:
  using QObject::QObject;
  void FocusMoved(QWidget* old, QWidget* now) {
    // A message box the validation shows, and the focus given back, move
    // the focus too: those moves are not judged again.
    if (busy_ || !old || !now) return;
    UserControl* losing = ControlOf(old);
    // Moves between the parts of one control do not leave it, so they are not validated.
    if (!losing || losing == now || losing->isAncestorOf(now)) return;
    // Only a move to another control of the same window leaves the control:
    // a message box or dialog it opens itself is no such move.
    if (now->window() != old->window()) return;
    if (!CausesValidation(now)) return;
    busy_ = true;
    bool cancel = false;
    // Validate may run code that deletes the widget left, so it is held by a guarded pointer and
    // checked before the focus returns.
    QPointer<QWidget> back(old);
    // Guarded keeps an exception from escaping, so busy_ is always cleared below; otherwise no
    // later move would be judged.
    Guarded(losing, [&] { losing->Validate(cancel); });
    if (cancel && back) back->setFocus(Qt::OtherFocusReason);
    busy_ = false;
  }
  bool busy_ = false;
};

}  // namespace

// An inch has 1440 twips, so at 96 dots per inch a pixel is 15. Rounding makes a round trip
// inexact: 1000 twips give 67 pixels, which give back 1005 twips.
int TwipsToPixelsX(int twips, const QWidget* w) { return int(std::lround(twips * DpiX(w) / 1440.0)); }
int TwipsToPixelsY(int twips, const QWidget* w) { return int(std::lround(twips * DpiY(w) / 1440.0)); }
int PixelsToTwipsX(int pixels, const QWidget* w) { return int(std::lround(pixels * 1440.0 / DpiX(w))); }
int PixelsToTwipsY(int pixels, const QWidget* w) { return int(std::lround(pixels * 1440.0 / DpiY(w))); }

std::int16_t KeyCodeOf(int k) {
  switch (k) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: break;
  }
  // Qt numbers digits and capital letters by their character codes, so these pass unchanged.
  if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return std::int16_t(k);
  // The function keys run on from 112: F5 gives 116.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return std::int16_t(112 + (k - Qt::Key_F1));
  // Other keys keep their low 15 bits only, so the result is never negative, but different Qt keys
  // may share a number.
  return std::int16_t(k & 0x7FFF);
}

std::int16_t ShiftOf(Qt::KeyboardModifiers m) {
  // The modifiers add up: Shift with Ctrl gives 3, all three give 7.
  return std::int16_t((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                      (m & Qt::AltModifier ? 4 : 0));
}

bool CausesValidation(const QWidget* target) {
  for (const QWidget* w = target; w; w = w->parentWidget()) {
    QVariant v = w->property("causesValidation");
    // One false on the target or on a parent, up to and including its window, is enough; an unset
    // property counts as true.
    if (v.isValid() && !v.toBool()) return false;
    if (w->isWindow()) break;
  }
  return true;
}

void SetCausesValidation(QWidget* target, bool on) { target->setProperty("causesValidation", on); }

UserControl::UserControl(QWidget* parent) : QWidget(parent) {
  ambient_.font = QApplication::font();
  ValidationRule::Install();
}

void UserControl::ResizeTwips(int widthTwips, int heightTwips) {
  resize(TwipsToPixelsX(widthTwips, this), TwipsToPixelsY(heightTwips, this));
}

UserControl* ControlOf(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (auto* c = qobject_cast<UserControl*>(w)) return c;
    // The climb ends at the window, so a widget in a dialog is not taken for part of the control
    // that is the dialog's parent. The window itself is still tested first.
    if (w->isWindow()) break;
  }
  return nullptr;
}

}  // namespace controlhost
