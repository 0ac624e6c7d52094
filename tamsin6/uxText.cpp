/*
 * Wraps a single line edit and adds typed validation, stored properties and key events that
 * handlers can alter. The look setters store a value, push it into the box through ApplyLook and
 * notify the host, while font, text and enabled state live in the box itself. Validate and
 * ValidateData both end in ValidateText, which hands the text and dataType_ to CheckTypedText and
 * may write a rewritten text back. Keys reach the event filter before the box does, so a handler
 * can change or swallow them there.
 */
#include "tamsin6/uxText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"
#include "tamsin6/TypedText.h"

namespace Tamsin6 {

using controlhost::Q;
using controlhost::S;


uxText::uxText(QWidget* parent) : UserControl(parent) {
  box_ = new QLineEdit(this);
  box_->setObjectName("Text1");
  box_->setText("Text1");
  box_->setFont(QFont("Tahoma", 8));
  box_->installEventFilter(this);
  setFocusProxy(box_);
  // Connected after the initial text is set, so that text raises no Change. Later changes do,
  // whether typed, set through SetText, loaded or rewritten by validation.
  connect(box_, &QLineEdit::textChanged, this, [this] { controlhost::Guarded(this, [&] { Change.Raise(); }); });
  ApplyLook();
}

// Must run after any change to the colours, border or alignment, since the box sees those fields
// only through here. Alignment 1 is right, 2 is centred and any other value is left.
void uxText::ApplyLook() {
  QPalette pal = box_->palette();
  pal.setColor(QPalette::Base, controlhost::ToQColor(backColor_, QPalette::Base));
  pal.setColor(QPalette::Text, controlhost::ToQColor(foreColor_, QPalette::Text));
  box_->setPalette(pal);
  box_->setFrame(borderStyle_ != 0);
  box_->setAlignment(alignment_ == 1 ? Qt::AlignRight : alignment_ == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
}

void uxText::SetSelection() { box_->selectAll(); }

void uxText::SetBackColor(std::uint32_t c) {
  backColor_ = c;
  ApplyLook();
  NotifyPropertyChanged("BackColor");
}
void uxText::SetForeColor(std::uint32_t c) {
  foreColor_ = c;
  ApplyLook();
  NotifyPropertyChanged("ForeColor");
}
bool uxText::Enabled() const { return box_->isEnabled(); }
// Switches the box and the control together. Enabled reads the box, which Qt also reports as
// disabled while a widget above it is disabled.
void uxText::SetEnabled(bool v) {
  box_->setEnabled(v);
  setEnabled(v);
  NotifyPropertyChanged("Enabled");
}
QFont uxText::Font() const { return box_->font(); }
void uxText::SetFont(const QFont& f) {
  box_->setFont(f);
  NotifyPropertyChanged("Font");
}
// The value is only stored and notified; ApplyLook does not use it.
void uxText::SetBackStyle(std::int16_t v) {
  backStyle_ = v;
  NotifyPropertyChanged("BackStyle");
}
void uxText::SetBorderStyle(std::int16_t v) {
  borderStyle_ = v;
  ApplyLook();
  NotifyPropertyChanged("BorderStyle");
}
std::string uxText::Text() const { return S(box_->text()); }
void uxText::SetText(const std::string& text) {
  box_->setText(Q(text));
  NotifyPropertyChanged("Text");
}
float uxText::FontSize() const { return float(box_->font().pointSizeF()); }
void uxText::SetFontSize(float points) {
  QFont f = box_->font();
  // Qt accepts only point sizes above zero, so others leave the font as it was, though the
  // notification still goes out.
  if (points > 0) f.setPointSizeF(points);
  box_->setFont(f);
  NotifyPropertyChanged("FontSize");
}
std::string uxText::FontName() const { return S(box_->font().family()); }
void uxText::SetFontName(const std::string& name) {
  QFont f = box_->font();
  f.setFamily(Q(name));
  box_->setFont(f);
  NotifyPropertyChanged("FontName");
}
bool uxText::FontItalic() const { return box_->font().italic(); }
void uxText::SetFontItalic(bool v) {
  QFont f = box_->font();
  f.setItalic(v);
  box_->setFont(f);
  NotifyPropertyChanged("FontItalic");
}
bool uxText::FontBold() const { return box_->font().bold(); }
void uxText::SetFontBold(bool v) {
  QFont f = box_->font();
  f.setBold(v);
  box_->setFont(f);
  NotifyPropertyChanged("FontBold");
}
void uxText::SetAppearance(std::int16_t v) {
  appearance_ = v;
  NotifyPropertyChanged("Appearance");
}
void uxText::SetAlignment(std::int16_t v) {
  alignment_ = v;
  ApplyLook();
  NotifyPropertyChanged("Alignment");
}
// Does not recheck the text already in the box; the new type counts from the next validation.
void uxText::SetDataType(std::int32_t v) {
  dataType_ = v;
  NotifyPropertyChanged("DataType");
}

bool uxText::ValidateData(bool forceCorrection) { return ValidateText(forceCorrection); }

// Returns whether the text suits dataType_. show governs only the warning and the return of focus:
// a valid text may be rewritten even on a silent check.
bool uxText::ValidateText(bool show) {
  TextCheck check = CheckTypedText(dataType_, S(box_->text()));
  if (check.valid) {
    // Skipped when nothing would change, because setText moves the cursor to the end and clears
    // the undo history.
    if (check.rewritten && Q(*check.rewritten) != box_->text()) box_->setText(Q(*check.rewritten));
    return true;
  }
  if (show) {
    controlhost::ShowMessageBox(this, "This field contains an invalid character.",
                                controlhost::mb::kExclamation | controlhost::mb::kOkOnly, "Warning");
    box_->setFocus(Qt::OtherFocusReason);
    SetSelection();
  }
  return false;
}

void uxText::InitProperties() {
  dataType_ = 1;
  backStyle_ = 0;
}

// Font has to be read before its parts. A bag holding only an Arial 12 Font ends as MS Sans Serif
// 8, because the absent parts fall back to their own defaults.
void uxText::ReadProperties(const controlhost::PropertyBag& bag) {
  backColor_ = bag.ReadProperty("BackColor", 0x80000005u).toUInt();
  foreColor_ = bag.ReadProperty("ForeColor", 0x80000008u).toUInt();
  box_->setEnabled(bag.ReadProperty("Enabled", true).toBool());  // the control itself stays enabled
  box_->setFont(bag.ReadProperty("Font", Ambient().font).value<QFont>());
  backStyle_ = std::int16_t(bag.ReadProperty("BackStyle", 0).toInt());
  borderStyle_ = std::int16_t(bag.ReadProperty("BorderStyle", 1).toInt());
  box_->setText(bag.ReadProperty("Text", QString("Text1")).toString());
  // The font's parts override the loaded font.
  QFont f = box_->font();
  f.setPointSizeF(bag.ReadProperty("FontSize", 8.0).toDouble());
  f.setFamily(bag.ReadProperty("FontName", QString("MS Sans Serif")).toString());
  f.setItalic(bag.ReadProperty("FontItalic", false).toBool());
  f.setBold(bag.ReadProperty("FontBold", false).toBool());
  box_->setFont(f);
  appearance_ = std::int16_t(bag.ReadProperty("Appearance", 1).toInt());
  alignment_ = std::int16_t(bag.ReadProperty("Alignment", 0).toInt());
  dataType_ = bag.ReadProperty("DataType", 1).toInt();
  // Last, once the colours, border and alignment are all loaded.
  ApplyLook();
}

// Apart from the font's size and name, each default must match the one in ReadProperties, so that
// a value left out reads back unchanged.
void uxText::WriteProperties(controlhost::PropertyBag& bag) const {
  bag.WriteProperty("BackColor", backColor_, 0x80000005u);
  bag.WriteProperty("ForeColor", foreColor_, 0x80000008u);
  bag.WriteProperty("Enabled", box_->isEnabled(), true);
  bag.WriteProperty("Font", box_->font(), Ambient().font);
  bag.WriteProperty("BackStyle", backStyle_, 0);
  bag.WriteProperty("BorderStyle", borderStyle_, 1);
  bag.WriteProperty("Text", box_->text(), QString("Text1"));
  // Written against defaults that never occur, so always stored.
  bag.WriteProperty("FontSize", FontSize(), 0.0);
  bag.WriteProperty("FontName", box_->font().family(), QString());
  bag.WriteProperty("FontItalic", FontItalic(), false);
  bag.WriteProperty("FontBold", FontBold(), false);
  bag.WriteProperty("Appearance", appearance_, 1);
  bag.WriteProperty("Alignment", alignment_, 0);
  bag.WriteProperty("DataType", dataType_, 1);
}

bool uxText::eventFilter(QObject* watched, QEvent* event) {
  if (watched != box_) return UserControl::eventFilter(watched, event);
  bool swallow = false;
  switch (event->type()) {
    case QEvent::FocusIn:
      // Queued so that it runs after the mouse press that may have brought the focus; that press
      // places the cursor and would undo the selection. The QPointer covers a box deleted in the
      // meantime.
      QMetaObject::invokeMethod(box_, [b = QPointer<QLineEdit>(box_)] { if (b) b->selectAll(); },
                                Qt::QueuedConnection);
      break;
    // A double-click raises Click, DblClick and Click again, as Qt sends a release after each of
    // the two presses.
    case QEvent::MouseButtonRelease:
      controlhost::Guarded(this, [&] { Click.Raise(); });
      break;
    case QEvent::MouseButtonDblClick:
      controlhost::Guarded(this, [&] { DblClick.Raise(); });
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(event);
      controlhost::Guarded(this, [&] {
        std::int16_t code = controlhost::KeyCodeOf(ke->key());
        std::int16_t shift = controlhost::ShiftOf(ke->modifiers());
        if (event->type() == QEvent::KeyRelease) {
          KeyUp.Raise(code, shift);
          return;
        }
        KeyDown.Raise(code, shift);
        // A handler that sets the code to 0 discards the key, and KeyPress is then not raised. Any
        // other change to code or shift has no effect on what is typed.
        if (code == 0) {
          swallow = true;
          return;
        }
        QString typed = ke->text();
        // Keys without a single printable character, such as Backspace or the arrows, skip
        // KeyPress and go on to the box.
        if (typed.size() == 1 && typed[0].isPrint()) {
          std::int16_t ascii = std::int16_t(typed[0].unicode());
          KeyPress.Raise(ascii);
          if (ascii == 0) {
            swallow = true;
          } else if (ascii != std::int16_t(typed[0].unicode())) {
            // The handler's character goes in instead of the typed one: 97 changed to 65 inserts
            // "A". The original key must then be swallowed, or "a" would follow it.
            box_->insert(QString(QChar(char16_t(ascii))));
            swallow = true;
          }
        }
      });
      break;
    }
    default: break;
  }
  // True keeps the event from the box; it can become true only on a key press.
  return swallow;
}

void uxText::resizeEvent(QResizeEvent* e) {
  UserControl::resizeEvent(e);
  box_->setGeometry(0, 0, width(), height());
}

}  // namespace Tamsin6
