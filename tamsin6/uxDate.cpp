/*
 * Edits a date as free text beside a button that drops down a calendar. The text and the held date
 * calendar_ may differ while someone types; ParseDateText brings them together when the box is
 * validated, and ShowCalendarText writes the held date back in the regional short form. Date keys
 * and the drop-down change calendar_ directly and then refresh the text. lastDate_ keeps the date
 * to return to when an empty box is not allowed.
 */
#include "tamsin6/uxDate.h"

#include <QCalendarWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/runtime/Regional.h"
#include "tamsin6/DateText.h"

namespace Tamsin6 {

using controlhost::Q;
using controlhost::S;
using platform::OleDate;

namespace {

constexpr std::uint32_t kWindowBackground = 0x80000005u, kWindowText = 0x80000008u;

}  // namespace

uxDate::uxDate(QWidget* parent) : UserControl(parent) {
  text_ = new QLineEdit(this);
  text_->setObjectName("Text1");
  text_->setFrame(false);
  text_->installEventFilter(this);
  button_ = new QToolButton(this);
  button_->setObjectName("Command1");
  button_->setText(QString());
  button_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  button_->setFocusPolicy(Qt::NoFocus);
  // Pressing the button while the box holds unfinished text does not
  // validate the box.
  controlhost::SetCausesValidation(button_, false);
  setFocusProxy(text_);
  connect(button_, &QToolButton::clicked, this, [this] { controlhost::Guarded(this, [&] { DropDown(); }); });
  // The design-time date: 9 February 2004.
  calendar_ = OleDate::FromParts(2004, 2, 9);
  // The colours are kept as the raw numbers given, so the getters return exactly what was set;
  // only the palette receives a converted colour.
  setProperty("kelvaroBackColor", kWindowBackground);
  setProperty("kelvaroForeColor", kWindowText);
  FitHeight();
}

bool uxDate::ValidateData(bool forceCorrection) { return ParseDateText(forceCorrection); }

// Tries a whole date first, then empty text, then a single digit. Even without forceCorrection,
// accepted text is rewritten in the short form; the flag only adds the warning and the return of
// the focus.
bool uxDate::ParseDateText(bool forceCorrection) {
  std::string t = S(text_->text());
  bool ok = false;
  if (auto d = ReadDateText(t)) {
    calendar_ = *d;
    lastDate_ = *d;
    ShowCalendarText();
    ok = true;
  } else if (t.empty()) {
    // Empty text is accepted either way. When null is not allowed the last date comes back, or the
    // box stays empty if there is none.
    if (!allowNull_) RestoreLastDate();
    ok = true;
  } else if (t.size() == 1 && t[0] >= '0' && t[0] <= '9') {
    // A lone digit replaces the month of the held date: 4 typed over 31 March 2004 gives 30 April
    // 2004. A 0 gives no date, so ok stays false.
    if (auto d = WithMonth(calendar_, t[0] - '0')) {
      calendar_ = *d;
      lastDate_ = *d;
      ShowCalendarText();
      ok = true;
    }
  }
  if (!ok && forceCorrection) {
    controlhost::ShowMessageBox(this, "Invalid date format.", controlhost::mb::kExclamation, "Warning");
    // With the whole text selected, the next typing replaces the rejected entry.
    SetSelection();
    text_->setFocus(Qt::OtherFocusReason);
  }
  return ok;
}

void uxDate::RestoreLastDate() {
  // The last date accepted or set (none yet: the box stays empty).
  if (!lastDate_.IsNone()) {
    calendar_ = lastDate_;
    ShowCalendarText();
  }
}

void uxDate::Validate(bool& cancel) { cancel = !ParseDateText(true); }

// An empty box is what means no date. Otherwise the result comes from calendar_, so text not yet
// validated does not count: with 15 December 2003 held, an unfinished entry still gives that day.
OleDate uxDate::Value() const {
  if (text_->text().isEmpty()) return OleDate();
  return FromYyyymmdd(DateValue()).value_or(OleDate());
}

void uxDate::SetValue(OleDate d) {
  // Only the text is cleared. calendar_ stays as the starting point for the date keys, and
  // lastDate_ stays available for restoring.
  if (d.IsNone()) {
    text_->clear();
    return;
  }
  // The time of day is dropped, so the held value is a whole day.
  calendar_ = d.DatePart();
  lastDate_ = calendar_;
  ShowCalendarText();
}

std::string uxDate::DateValue() const { return ToYyyymmdd(calendar_); }
std::string uxDate::CalendarText() const { return platform::ShortDateText(calendar_); }

void uxDate::ShowCalendarText() { text_->setText(Q(CalendarText())); }

void uxDate::SetSelection() { text_->selectAll(); }

std::uint32_t uxDate::BackColor() const { return property("kelvaroBackColor").toUInt(); }
void uxDate::SetBackColor(std::uint32_t c) {
  setProperty("kelvaroBackColor", c);
  QPalette pal = text_->palette();
  pal.setColor(QPalette::Base, controlhost::ToQColor(c, QPalette::Base));
  text_->setPalette(pal);
  NotifyPropertyChanged("BackColor");
}
std::uint32_t uxDate::ForeColor() const { return property("kelvaroForeColor").toUInt(); }
void uxDate::SetForeColor(std::uint32_t c) {
  setProperty("kelvaroForeColor", c);
  QPalette pal = text_->palette();
  pal.setColor(QPalette::Text, controlhost::ToQColor(c, QPalette::Text));
  text_->setPalette(pal);
  NotifyPropertyChanged("ForeColor");
}

bool uxDate::Enabled() const { return text_->isEnabled(); }
void uxDate::SetEnabled(bool v) {
  text_->setEnabled(v);  // the calendar button stays usable
  NotifyPropertyChanged("Enabled");
}

QFont uxDate::Font() const { return text_->font(); }
void uxDate::SetFont(const QFont& f) {
  text_->setFont(f);
  NotifyPropertyChanged("Font");
}

void uxDate::SetBackStyle(std::int16_t v) {
  backStyle_ = v;
  NotifyPropertyChanged("BackStyle");
}
void uxDate::SetBorderStyle(std::int16_t v) {
  borderStyle_ = v;
  NotifyPropertyChanged("BorderStyle");
  // The border's width sets the inset of the box and button, so they must be laid out again.
  PositionTextBox();
}
void uxDate::SetAllowNull(bool v) {
  allowNull_ = v;
  NotifyPropertyChanged("AllowNull");
}

std::string uxDate::Text() const { return S(text_->text()); }
// Text that is no date still appears in the box but leaves calendar_ alone. lastDate_ does not
// follow until the text is validated.
void uxDate::SetText(const std::string& text) {
  text_->setText(Q(text));
  // The held date takes the text when it reads as a date.
  if (auto d = ReadDateText(text)) calendar_ = *d;
  NotifyPropertyChanged("Text");
}

void uxDate::FitHeight() {
  // At 96 dots per inch a pixel is 15 twips, so the minimum is 19 pixels with appearance 1 and 17
  // otherwise.
  setMinimumHeight(controlhost::TwipsToPixelsY(appearance_ == 1 ? 285 : 255, this));
}

void uxDate::SetAppearance(std::int16_t v) {
  appearance_ = v;
  // Comes before PositionTextBox, which lays the children out by the current height.
  FitHeight();
  NotifyPropertyChanged("Appearance");
  PositionTextBox();
}

void uxDate::InitProperties() {
  allowNull_ = true;
  backStyle_ = 0;
}

void uxDate::ReadProperties(const controlhost::PropertyBag& bag) {
  // The colours go through their setters because the palette of the box has to change with them.
  SetBackColor(bag.ReadProperty("BackColor", kWindowBackground).toUInt());
  SetForeColor(bag.ReadProperty("ForeColor", kWindowText).toUInt());
  text_->setEnabled(bag.ReadProperty("Enabled", true).toBool());
  text_->setFont(bag.ReadProperty("Font", Ambient().font).value<QFont>());
  backStyle_ = std::int16_t(bag.ReadProperty("BackStyle", 0).toInt());
  borderStyle_ = std::int16_t(bag.ReadProperty("BorderStyle", 0).toInt());
  allowNull_ = bag.ReadProperty("AllowNull", true).toBool();
  text_->setText(bag.ReadProperty("Text", QString("Text1")).toString());  // the box only
  appearance_ = std::int16_t(bag.ReadProperty("Appearance", 0).toInt());
  FitHeight();
  // Runs last because the border's width depends on both BorderStyle and Appearance.
  PositionTextBox();
}

void uxDate::WriteProperties(controlhost::PropertyBag& bag) const {
  bag.WriteProperty("BackColor", BackColor(), kWindowBackground);
  bag.WriteProperty("ForeColor", ForeColor(), kWindowText);
  bag.WriteProperty("Enabled", text_->isEnabled(), true);
  bag.WriteProperty("Font", text_->font(), Ambient().font);
  bag.WriteProperty("BackStyle", backStyle_, 0);
  bag.WriteProperty("BorderStyle", borderStyle_, 0);
  bag.WriteProperty("AllowNull", allowNull_, true);
  bag.WriteProperty("Text", text_->text(), QString("Text1"));
  bag.WriteProperty("Appearance", appearance_, 0);
}

// Waits in a nested event loop until a day is chosen or the popup is hidden, so the local popup
// lives for the whole choice. The lines after the loop run in both cases: a dismissed calendar
// leaves calendar_ as it was, and the box then shows that date.
void uxDate::DropDown() {
  QCalendarWidget popup(nullptr);
  popup.setObjectName("DropDownCalendar");
  popup.setWindowFlags(Qt::Popup);
  // Weeks start on the regional first weekday, as the "w" and "k" keys count
  // them (1 Sunday .. 7 Saturday there; Qt counts from Monday).
  const int first = platform::Regional().firstWeekday;
  // Sunday, 1 in the regional setting, becomes Qt's 7; Monday goes from 2 to 1 and Saturday from 7
  // to 6.
  popup.setFirstDayOfWeek(Qt::DayOfWeek(first == 1 ? 7 : first - 1));
  auto p = calendar_.Parts();
  popup.setSelectedDate(QDate(p.year, p.month, p.day));
  QEventLoop loop;
  QPointer<QCalendarWidget> guard(&popup);
  connect(&popup, &QCalendarWidget::clicked, &loop, [&](QDate d) {
    controlhost::Guarded(this, [&] { calendar_ = OleDate::FromParts(d.year(), d.month(), d.day()); });
    loop.quit();
  });
  connect(&popup, &QCalendarWidget::activated, &loop, [&](QDate d) {
    controlhost::Guarded(this, [&] { calendar_ = OleDate::FromParts(d.year(), d.month(), d.day()); });
    loop.quit();
  });
  popup.installEventFilter(this);
  // Lets eventFilter find this loop from the popup alone, without a member for it.
  popup.setProperty("kelvaroLoop", QVariant::fromValue(static_cast<QObject*>(&loop)));
  popup.move(mapToGlobal(QPoint(0, height())));
  popup.show();
  popup.setFocus();
  loop.exec();
  lastDate_ = calendar_;
  ShowCalendarText();
}

bool uxDate::eventFilter(QObject* watched, QEvent* event) {
  if (watched != text_) {
    // The drop-down calendar dismissed (Escape or a click outside it).
    if (event->type() == QEvent::Hide) {
      // Dismissal sends neither clicked nor activated, so without this quit DropDown would go on
      // waiting.
      if (auto* loop = qobject_cast<QEventLoop*>(watched->property("kelvaroLoop").value<QObject*>()))
        loop->quit();
    }
    return UserControl::eventFilter(watched, event);
  }
  if (event->type() == QEvent::FocusIn) {
    // After Qt's own placing of the caret.
    QMetaObject::invokeMethod(text_, [t = QPointer<QLineEdit>(text_)] { if (t) t->selectAll(); },
                              Qt::QueuedConnection);
  } else if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    bool swallow = false;
    controlhost::Guarded(this, [&] {
      std::int16_t code = controlhost::KeyCodeOf(ke->key());
      std::int16_t shift = controlhost::ShiftOf(ke->modifiers());
      // Raised before the key is tried as a date key, so DateKey starts from calendar_ as the
      // handler leaves it.
      KeyDown.Raise(code, shift);
      QString typed = ke->text();
      // Keys that produce no text, such as the arrows, stop here, and the limit of 128 keeps the
      // cast to char exact.
      if (typed.size() == 1 && typed[0].unicode() < 128) {
        // Moves the held date, not the typed text: with 31 January 2004 held, + shows 1 February
        // 2004 in place of whatever was in the box. Swallowing the key keeps the plus sign out of
        // the text.
        if (auto moved = DateKey(char(typed[0].unicode()), calendar_)) {
          calendar_ = *moved;
          ShowCalendarText();
          SetSelection();
          swallow = true;
        }
      }
    });
    return swallow;
  }
  return UserControl::eventFilter(watched, event);
}

int uxDate::BorderPixels() const {
  // A flat border is one line; a three-dimensional one the style's frame of
  // a text box.
  if (borderStyle_ == 0) return 0;
  if (appearance_ == 0) return 1;
  // At least one pixel stays free for the border even when the style reports no frame width.
  return std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
}

void uxDate::PositionTextBox() {
  // The text box and the calendar button inside the border, so the border
  // shows all round (the box is the control's height, less the border).
  const int b = BorderPixels(), w = width(), h = height();
  const int button = controlhost::TwipsToPixelsX(250, this);
  // The lower limit of 0 keeps sizes from going negative when the control is smaller than its
  // button or border.
  text_->setGeometry(b, b, std::max(0, w - controlhost::TwipsToPixelsX(255, this) - b), std::max(0, h - 2 * b));
  button_->setGeometry(w - button - b, b, button, std::max(0, h - 2 * b));
  // paintEvent draws the border on the control itself, so a new style needs a repaint even if no
  // child moved.
  update();
}

void uxDate::resizeEvent(QResizeEvent* e) {
  UserControl::resizeEvent(e);
  PositionTextBox();
}

void uxDate::paintEvent(QPaintEvent* e) {
  UserControl::paintEvent(e);
  if (borderStyle_ == 0) return;
  QPainter p(this);
  if (appearance_ == 0) {
    p.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline reaches one pixel past the rectangle's width and height. Shrunk by one,
    // it ends at column 99 and row 19 of a 100 by 20 control instead of being cut off.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    return;
  }
  // Three-dimensional: drawn as the style draws a text box's sunken frame.
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.rect = rect();
  // The same width that PositionTextBox leaves free, so the frame and the inset of the children
  // agree.
  frame.lineWidth = BorderPixels();
  frame.midLineWidth = 0;
  frame.state |= QStyle::State_Sunken;
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &p, this);
}

}  // namespace Tamsin6
