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
    if (!losing || losing == now || losing->isAncestorOf(now)) return;
    if (!CausesValidation(now)) return;
    busy_ = true;
    bool cancel = false;
    QPointer<QWidget> back(old);
    Guarded(losing, [&] { losing->Validate(cancel); });
    if (cancel && back) back->setFocus(Qt::OtherFocusReason);
    busy_ = false;
  }
  bool busy_ = false;
};

}  // namespace

int TwipsToPixelsX(int twips, const QWidget* w) { return int(std::lround(twips * DpiX(w) / 1440.0)); }
int TwipsToPixelsY(int twips, const QWidget* w) { return int(std::lround(twips * DpiY(w) / 1440.0)); }
int PixelsToTwipsX(int pixels, const QWidget* w) { return int(std::lround(pixels * 1440.0 / DpiX(w))); }
int PixelsToTwipsY(int pixels, const QWidget* w) { return int(std::lround(pixels * 1440.0 / DpiY(w))); }

bool CausesValidation(const QWidget* target) {
  for (const QWidget* w = target; w; w = w->parentWidget()) {
    QVariant v = w->property("causesValidation");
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
    if (w->isWindow()) break;
  }
  return nullptr;
}

}  // namespace controlhost
