/*
 * Matches what is typed in an editable drop-down against its rows and completes it in place. The
 * event filter watches the combo, its edit and its list; a key press goes to the picker's
 * HandleKeyDown and, if it has a character code, on to KeyPressed, which works out the typed text
 * and has FindEntryByText show the match. typed_, keptStart_ and keptLength_ carry the state from
 * key to key: a selection equal to the kept one is the completion's own highlight, while another
 * is the user's. suppress_ keeps row changes made by the matching away from RowChanged.
 */
#include "fennick6/forms/PickerBase.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "fennick6/ListRows.h"
#include "fennick6/forms/PickerCombo.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/runtime/Text.h"

namespace Fennick6 {

using controlhost::Q;
using controlhost::S;

namespace {

// The character code a key press gives, 0 for none (an arrow, a function
// key), and its text.
std::int16_t AsciiOf(const QKeyEvent& e, std::string& text) {
  switch (e.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
  }
  // Ctrl with a letter gives 1 to 26, so Ctrl+C is 3, Ctrl+V 22 and Ctrl+X 24, the codes
  // KeyPressed leaves to the edit. The text stays empty for these.
  if ((e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
    return std::int16_t(e.key() - Qt::Key_A + 1);
  QString t = e.text();
  if (t.isEmpty() || t[0].unicode() < 32) return 0;
  text = S(t);
  // The mask keeps the code from going negative in 16 signed bits. It can lose the top bit or half
  // of a surrogate pair, so the whole character travels in `text`.
  return std::int16_t(t[0].unicode() & 0x7FFF);
}

std::int32_t Chars(const std::string& s) { return std::int32_t(platform::Utf8Length(s)); }

// Counts characters, not bytes, so a two-byte "é" goes as a whole; an empty text stays empty.
std::string DropLastChar(const std::string& s) {
  std::size_t n = platform::Utf8Length(s);
  return n ? platform::Utf8Left(s, n - 1) : s;
}

}  // namespace

PickerBase::PickerBase(QWidget* parent) : UserControl(parent) {
  combo_ = new PickerCombo(this);
  setFocusProxy(combo_);
  combo_->lineEdit()->installEventFilter(this);
  combo_->installEventFilter(this);
  combo_->view()->viewport()->installEventFilter(this);
  connect(combo_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
    if (suppress_) return;
    controlhost::Guarded(this, [&] { RowChanged(); });
  });
  connect(combo_, &PickerCombo::DroppedDownChanged, this, [this](bool down) {
    if (down) controlhost::Guarded(this, [&] { DroppedDown(); });
  });
  FitHeight();
}

PickerBase::~PickerBase() = default;

void PickerBase::SetAutoConnect(bool v) {
  autoConnect_ = v;
  NotifyPropertyChanged("AutoConnect");
}

void PickerBase::SetAppearance(std::int32_t v) {
  appearance_ = v;
  combo_->setFrame(v != 0);
  FitHeight();
  NotifyPropertyChanged("Appearance");
}

bool PickerBase::Enabled() const { return combo_->isEnabled(); }
void PickerBase::SetEnabled(bool v) {
  setEnabled(v);
  combo_->setEnabled(v);
  NotifyPropertyChanged("Enabled");
}

void PickerBase::SetBorderStyle(std::int32_t v) {
  borderStyle_ = v;
  NotifyPropertyChanged("BorderStyle");
}

QFont PickerBase::Font() const { return combo_->font(); }
void PickerBase::SetFont(const QFont& f) {
  combo_->setFont(f);
  NotifyPropertyChanged("Font");
}

// The host's CheckData is raised only for an accepted text, with cancel already false, so a
// handler can still set it to hold the focus.
void PickerBase::Validate(bool& cancel) {
  bool force = true;
  bool ok = ConfirmAddNew(force);
  cancel = !ok;
  if (ok) CheckData.Raise(cancel);
}

void PickerBase::FocusCombo() { combo_->setFocus(Qt::OtherFocusReason); }

// Leaves suppress_ false whatever it was before, so code inside a suppressed stretch has to call
// the combo directly, as FindEntryByText does.
void PickerBase::SetComboRow(std::int32_t row) {
  suppress_ = true;
  combo_->SetListIndex(row);
  suppress_ = false;
}

bool PickerBase::FindEntryByText(const std::string& typed) {
  if (!typed.empty()) {
    std::int32_t r = SearchPasses(typed);
    std::string shown = r >= 0 ? EntryText(r) : std::string();
    if (r >= 0 && !shown.empty()) {
      suppress_ = true;
      currentRow_ = r;
      // The row goes first: choosing it puts the key column's text into the edit, which SetText
      // then replaces with the entry's text. The selection comes last because setting the text
      // drops it.
      combo_->SetListIndex(r);
      combo_->SetText(shown);
      FocusCombo();
      Highlight h = HighlightAfter(typed, shown);
      keptStart_ = h.start;
      keptLength_ = h.length;
      combo_->SetSelection(keptStart_, keptLength_);
      suppress_ = false;
      return true;
    }
  }
  // Reached for an empty text, for no match and for a row without an entry. The typed text stays
  // as it is with the caret at its end and no row chosen.
  suppress_ = true;
  keptLength_ = 0;
  combo_->SetListIndex(-1);
  combo_->SetText(typed);
  FocusCombo();
  keptStart_ = Chars(typed);
  combo_->SetSelection(keptStart_, 0);
  suppress_ = false;
  currentRow_ = -1;
  return false;
}

// True means the key is used up; false lets the combo and its edit handle it.
bool PickerBase::KeyPressed(std::int16_t& keyAscii, const std::string& character) {
  std::int16_t asked = keyAscii;
  KeyPress.Raise(keyAscii);
  // A handler may have replaced the code, and then the character is rebuilt from it. An unchanged
  // code keeps the original character, which the 15-bit code cannot always give back.
  std::string c = keyAscii == asked ? character : platform::Utf8Encode(std::u32string(1, char32_t(keyAscii)));
  switch (keyAscii) {
    // A host handler cancels the key by setting its code to 0.
    case 0:
      return true;
    case 3:
    case 13:
    case 22:
    case 24:
    case 27:
      return false;
    case 9:
      TabPressed.Raise(shiftHeld_);
      return false;
    default:
      break;
  }
  // Asked before the control codes are passed on, so a picker can claim one of them as well.
  if (ControlKey(keyAscii)) return true;
  if (keyAscii < 32 && keyAscii != 8) return false;
  const std::string text = combo_->Text();
  const std::int32_t selStart = combo_->SelStart(), selLength = combo_->SelLength();
  const bool ours = selStart == keptStart_ && selLength == keptLength_;
  if (keyAscii == 8) {
    if (selLength != 0) {
      // With "Ada" typed and "Adams" shown, "ms" is highlighted. Backspace makes typed_ "Ad" and
      // searches again; left to the edit, it would only remove the highlight.
      if (selLength == Chars(text) || ours) {
        typed_ = DropLastChar(typed_);
        FindEntryByText(typed_);
        return true;
      }
      typed_.clear();
      keptStart_ = keptLength_ = 0;
      return false;
    }
    typed_ = DropLastChar(text);
    FindEntryByText(typed_);
    return true;
  }
  // Also true for an empty text, where both lengths are 0. Either way the new character starts the
  // typed text afresh.
  if (selLength == Chars(text)) {
    typed_ = c;
  } else if (selLength != 0) {
    if (!ours) {
      typed_.clear();
      keptStart_ = keptLength_ = 0;
      return false;
    }
    // Adds to typed_ and not to the shown text, which already holds the completion: "Ada" and "m"
    // give "Adam", not "Adamsm".
    typed_ += c;
  } else {
    typed_ = text + c;
  }
  FindEntryByText(typed_);
  return true;
}

// Shift value 2 is Ctrl alone. At either end the row stays but the key still counts as used; from
// -1, Down goes to row 0.
bool PickerBase::CtrlArrow(std::int16_t& keyCode, std::int16_t shift) {
  if ((keyCode != 38 && keyCode != 40) || shift != 2) return false;
  bool up = keyCode == 38;
  keyCode = 0;
  if (up && currentRow_ >= 1) {
    --currentRow_;
    SetComboRow(currentRow_);
  } else if (!up && currentRow_ < combo_->RowCount() - 1) {
    ++currentRow_;
    SetComboRow(currentRow_);
  }
  return true;
}

bool PickerBase::eventFilter(QObject* watched, QEvent* event) {
  bool consumed = false;
  // A return in here leaves only the guarded block; the event then goes on to the base class
  // unless consumed was set.
  controlhost::Guarded(this, [&] {
    if (watched == combo_->view()->viewport()) {
      if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        mouseDown_ = true;
      else if (event->type() == QEvent::MouseButtonRelease)
        // Cleared once the release has been handled: the pick it makes
        // comes while the button still counts as held.
        QTimer::singleShot(0, this, [this] { mouseDown_ = false; });
      return;
    }
    if (watched == combo_ && event->type() == QEvent::FocusIn) {
      FocusIn();
      return;
    }
    // The keys reach the combo, which has the focus and hands them to its
    // edit itself, or the edit when sent to it.
    if (watched != combo_->lineEdit() && watched != combo_) return;
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      std::int16_t code = controlhost::KeyCodeOf(k->key());
      std::int16_t shift = controlhost::ShiftOf(k->modifiers());
      std::string character;
      std::int16_t ascii = AsciiOf(*k, character);
      // Runs for every key press, before KeyPressed. Its result decides only for keys without a
      // character code; for the others KeyPressed decides.
      bool down = HandleKeyDown(code, shift);
      if (ascii == 0) {
        consumed = down;
        return;
      }
      consumed = KeyPressed(ascii, character);
    } else if (event->type() == QEvent::KeyRelease) {
      auto* k = static_cast<QKeyEvent*>(event);
      std::int16_t code = controlhost::KeyCodeOf(k->key());
      std::int16_t shift = controlhost::ShiftOf(k->modifiers());
      KeyUp.Raise(code, shift);
    }
  });
  return consumed || UserControl::eventFilter(watched, event);
}

void PickerBase::SetColumns(const std::vector<float>& fractions) {
  std::vector<std::int32_t> widths;
  // A fraction of 0.25 of a 4000 twip list gives 1000 twips, and 0 hides the column. listWidth_
  // must be set before this is called.
  for (float f : fractions) widths.push_back(std::int32_t(f * float(listWidth_)));
  combo_->SetColumns(widths, listWidth_);
}

void PickerBase::ReadLeadingKeys(const controlhost::PropertyBag& bag, std::int32_t& listType, std::int32_t& filter) {
  listType = bag.ReadProperty("ListId", 5).toInt();
  listWidth_ = bag.ReadProperty("ListWidth", 4000).toInt();
  allowAdd_ = bag.ReadProperty("AllowAdd", false).toBool();
  filter = bag.ReadProperty("ListFilter", 0).toInt();
  // ListWidth has to be read by now, as SetColumns works out the columns from it.
  if (Ambient().userMode) SetupCombo();
  // Sets the fields directly, so loading raises no property change notices as the setters would.
  appearance_ = bag.ReadProperty("Appearance", 1).toInt();
  combo_->setFrame(appearance_ != 0);
  FitHeight();
  combo_->setEnabled(bag.ReadProperty("Enabled", true).toBool());
  autoConnect_ = bag.ReadProperty("AutoConnect", true).toBool();
}

// The defaults here repeat those of ReadLeadingKeys; change them in both places.
void PickerBase::WriteLeadingKeys(controlhost::PropertyBag& bag, std::int32_t listType, std::int32_t filter) const {
  bag.WriteProperty("ListId", listType, 5);
  bag.WriteProperty("ListWidth", listWidth_, 4000);
  bag.WriteProperty("AllowAdd", allowAdd_, false);
  bag.WriteProperty("ListFilter", filter, 0);
  bag.WriteProperty("Appearance", appearance_, 1);
  bag.WriteProperty("Enabled", combo_->isEnabled(), true);
  bag.WriteProperty("AutoConnect", autoConnect_, true);
}

void PickerBase::FitHeight() {
  // At 96 dpi a pixel is 15 twips, so the default appearance of 1 gives 285 / 15 = 19 pixels.
  int twips = appearance_ == 2 ? 315 : appearance_ == 1 ? 285 : 260;
  setFixedHeight(controlhost::TwipsToPixelsY(twips, this));
}

void PickerBase::resizeEvent(QResizeEvent* e) {
  UserControl::resizeEvent(e);
  setUpdatesEnabled(false);
  // ComboExtraWidth may be negative, and the lower bound of 0 keeps a narrow control from giving
  // the combo a negative width.
  combo_->setGeometry(0, 0, std::max(0, width() + controlhost::TwipsToPixelsX(ComboExtraWidth(), this)), height());
  setUpdatesEnabled(true);
}

bool PickerBase::MessageYes(const std::string& text) {
  return controlhost::ShowMessageBox(this, text, controlhost::mb::kYesNo | controlhost::mb::kQuestion) ==
         controlhost::MsgResult::Yes;
}

void PickerBase::Warn(const std::string& text, int style, const std::string& title) {
  controlhost::ShowMessageBox(this, text, style, title);
}

}  // namespace Fennick6
