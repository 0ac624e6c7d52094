/*
 * Small services shared by windows: colour and line-break conversion, push buttons that turn bold
 * on focus, the numbered message box, the hourglass pointer and a drawn picture. The bold rule
 * works in two steps: BoldWhileFocused reserves the bold caption's width and attaches an event
 * filter, and the filter then switches the font as focus comes and goes. A dynamic property on the
 * button records that the rule was applied, or that the button is to be passed over.
 * ShowMessageBox applies the same rule to its own buttons, and ReportInMessageBox goes through
 * ShowMessageBox.
 */
#include "platform/controlhost/FormKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

namespace controlhost {

QColor ToQColor(std::uint32_t c, QPalette::ColorRole systemRole) {
  // With the high bit set the remaining bits are ignored and the palette answers. Otherwise red is
  // the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  if (c & 0x80000000u) return QPalette().color(systemRole);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QString Lines(std::string_view text) {
  QString q = Q(text);
  // The pairs go first. Were lone CRs replaced before them, each CR LF would become two line
  // breaks.
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QChar('\r'), QChar('\n'));
  return q;
}

void InitButtonOption(const QPushButton* b, QStyleOptionButton* opt) {
  opt->initFrom(b);
  if (b->isFlat()) opt->features |= QStyleOptionButton::Flat;
  if (b->menu()) opt->features |= QStyleOptionButton::HasMenu;
  if (b->autoDefault()) opt->features |= QStyleOptionButton::AutoDefaultButton;
  if (b->isDefault()) opt->features |= QStyleOptionButton::DefaultButton;
  opt->text = b->text();
  opt->icon = b->icon();
  opt->iconSize = b->iconSize();
}

namespace {

// The size a push button asks for with its caption in bold, worked out as
// the button works out its own size, from the bold font's measure.
QSize BoldSizeHint(QPushButton* b) {
  QStyleOptionButton opt;
  InitButtonOption(b, &opt);
  QFont bold = b->font();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  // InitButtonOption filled in the metrics of the button's current font; the style must measure
  // with the bold ones instead.
  opt.fontMetrics = fm;
  int w = 0, h = 0;
  if (!opt.icon.isNull()) {
    w += opt.iconSize.width() + 4;
    h = std::max(h, opt.iconSize.height());
  }
  const bool empty = opt.text.isEmpty();
  // An empty caption is measured as four letters, but that counts only when there is no icon: a
  // button with an icon alone keeps the icon's width and height.
  const QSize text = fm.size(Qt::TextShowMnemonic, empty ? QStringLiteral("XXXX") : opt.text);
  if (!empty || !w) w += text.width();
  if (!empty || !h) h = std::max(h, text.height());
  // The style reads the option for the menu indicator and the final size, so the content's
  // rectangle is set before either is asked for.
  opt.rect.setSize(QSize(w, h));
  if (b->menu()) w += b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b);
  return b->style()->sizeFromContents(QStyle::CT_PushButton, &opt, QSize(w, h), b);
}

// A button is as wide as its caption needs in bold from the start, so the
// caption fits when the focus comes and nothing beside it moves. Measured
// again when it is shown and when it takes the focus, in case the caption
// changed meanwhile.
void ReserveBoldWidth(QWidget* w) {
  auto* b = qobject_cast<QPushButton*>(w);
  if (!b) return;
  const int needed = BoldSizeHint(b).width();
  // The minimum is only ever raised. A larger one set elsewhere stays, and a caption that gets
  // shorter does not shrink the button.
  if (b->minimumWidth() < needed) b->setMinimumWidth(needed);
}

class BoldOnFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut || type == QEvent::Show) {
      if (auto* w = qobject_cast<QWidget*>(watched)) {
        // The width is reserved before the font turns bold, so the bold caption already has its
        // room. Losing the focus needs no measuring.
        if (type != QEvent::FocusOut) ReserveBoldWidth(w);
        if (type != QEvent::Show) {
          QFont f = w->font();
          f.setBold(type == QEvent::FocusIn);
          w->setFont(f);
        }
      }
    }
    // The event is only observed; returning false lets the button handle it as usual.
    return false;
  }
};

}  // namespace

void ScreenHourglass(bool on) {
  if (on) {
    // At most one hourglass is put on the stack here, however often it is asked for. Switching off
    // empties the whole stack, override cursors set by other code included.
    if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
}

void BoldWhileFocused(QAbstractButton* button) {
  // The test is whether the property exists, not what it holds: true means the filter is already
  // there, and false, set by KeepNormalWeight, turns the rule down. Either way no second filter is
  // added.
  if (!button || button->property("kelvaroBoldOnFocus").isValid()) return;
  button->setProperty("kelvaroBoldOnFocus", true);
  ReserveBoldWidth(button);
  // The button owns its filter, which is deleted with it.
  button->installEventFilter(new BoldOnFocus(button));
}

void KeepNormalWeight(QAbstractButton* button) {
  // This has to come before BoldWhileFocused reaches the button, since a filter already installed
  // does not look at the property.
  if (button) button->setProperty("kelvaroBoldOnFocus", false);
}

void BoldButtonsWhileFocused(QWidget* window) {
  for (auto* b : window->findChildren<QPushButton*>()) BoldWhileFocused(b);
}

MsgResult ShowMessageBox(QWidget* parent, const std::string& text, int style, const std::string& title) {
  QMessageBox box(parent);
  box.setWindowTitle(title.empty() ? QApplication::applicationName() : Q(title));
  box.setText(Lines(text));
  // Icon and buttons are separate bit fields of one number. Style 52 is 48 + 4: masked with 0x70
  // it gives 48, the warning icon, and masked with 0x7 it gives 4, Yes and No.
  switch (style & 0x70) {
    case mb::kCritical: box.setIcon(QMessageBox::Critical); break;
    case mb::kQuestion: box.setIcon(QMessageBox::Question); break;
    case mb::kExclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::kInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  switch (style & 0x7) {
    case mb::kOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case mb::kYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case mb::kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  // The standard buttons must exist by now, because only the push buttons found at this moment get
  // the rule.
  BoldButtonsWhileFocused(&box);
  switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Ok: return MsgResult::Ok;
    default: return DefaultAnswer(style);  // closed with Escape or the close box
  }
}

void ReportInMessageBox(QWidget* parent, const std::exception& e) {
  ShowMessageBox(parent, e.what(), mb::kCritical);
}

QPixmap ProductPicture(int pixels) {
  QPixmap picture(pixels, pixels);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = pixels;
  // All measures are fractions of the side, so the drawing scales: at 100 pixels the body starts
  // at (14, 8), is 72 by 84, and the lid is 22 high.
  const QRectF body(s * 0.14, s * 0.08, s * 0.72, s * 0.84);
  const qreal lid = s * 0.22;  // the height of the drum's ellipses
  p.setPen(QPen(QColor(28, 58, 104), std::max(1.0, s / 32)));
  // The side, rounded at the bottom.
  QPainterPath side;
  side.moveTo(body.left(), body.top() + lid / 2);
  side.lineTo(body.left(), body.bottom() - lid / 2);
  // Angles are in degrees, counter-clockwise from three o'clock: from 180, the left end, half a
  // turn runs through the bottom to the right end.
  side.arcTo(QRectF(body.left(), body.bottom() - lid, body.width(), lid), 180, 180);
  side.lineTo(body.right(), body.top() + lid / 2);
  side.closeSubpath();
  p.setBrush(QColor(62, 112, 184));
  p.drawPath(side);
  // Two bands round it, then the lid.
  p.setBrush(Qt::NoBrush);
  for (int band = 1; band <= 2; ++band) {
    // The bands split the height between the lid's middle and the bottom ellipse's middle into
    // thirds: at 100 pixels they lie near 39.7 and 60.3.
    const qreal y = body.top() + lid / 2 + (body.height() - lid) * band / 3;
    // Unlike arcTo, drawArc counts in sixteenths of a degree.
    p.drawArc(QRectF(body.left(), y - lid / 2, body.width(), lid), 180 * 16, 180 * 16);
  }
  p.setBrush(QColor(150, 188, 236));
  // Drawn last, the lid covers the straight line that closes the side's outline at the top.
  p.drawEllipse(QRectF(body.left(), body.top(), body.width(), lid));
  return picture;
}

}  // namespace controlhost
