#pragma once
// What the list picker and the account picker share: one PickerCombo
// filling the control, the events a host receives, and the typing rules:
// every character is matched against the rows (the entry found is shown
// whole, the part after the typed text highlighted), Backspace over that
// highlight takes back a character, and a selection the user made hands the
// key to the combo. Leaving the control validates its text; a picker
// decides what its search, its shown text, its keys, a row change and the
// validation do.
#include <cstdint>
#include <string>

#include "platform/controlhost/UserControl.h"

namespace controlhost {
class PropertyBag;
}
#include "platform/runtime/Event.h"

namespace Fennick6 {

class PickerCombo;

class PickerBase : public controlhost::UserControl {
  Q_OBJECT
 public:
  explicit PickerBase(QWidget* parent = nullptr);
  ~PickerBase() override;

  PickerCombo* fpCombo1() const { return combo_; }

  // The row found for `s` (it becomes the current row), or -1.
  virtual std::int32_t Search(std::string& s) = 0;
  // True when the text is acceptable; may ask or warn.
  bool ValidateData(bool& ForceCorrection) { return ConfirmAddNew(ForceCorrection); }
  // The leaving check: the text validated with correction; an accepted text
  // then goes to the host's CheckData.
  void Validate(bool& cancel) override;

  bool AllowAdd() const { return allowAdd_; }
  std::int32_t ListWidth() const { return listWidth_; }
  void SetListWidth(std::int32_t v) { listWidth_ = v; }
  bool AutoConnect() const { return autoConnect_; }
  void SetAutoConnect(bool v);
  std::int32_t Appearance() const { return appearance_; }
  void SetAppearance(std::int32_t v);
  bool Enabled() const;
  void SetEnabled(bool v);
  std::int32_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(std::int32_t v);
  QFont Font() const;
  void SetFont(const QFont& f);
  // The row the picker regards as chosen; -1 for none.
  std::int32_t CurrentRow() const { return currentRow_; }

  platform::Event<std::string&, bool&> AddNew;
  platform::Event<> Click;
  platform::Event<bool&> TabPressed;
  platform::Event<std::int16_t&, std::int16_t&> KeyUp;
  platform::Event<std::int16_t&> KeyPress;
  platform::Event<std::int16_t&, std::int16_t&> KeyDown;
  platform::Event<bool&> CheckData;

 protected:
  // The row of the text (the picker's passes over its columns), or -1.
  virtual std::int32_t SearchPasses(const std::string& text) = 0;
  // The text shown for the entry of a found row; empty when the row names
  // no entry.
  virtual std::string EntryText(std::int32_t row) = 0;
  // True when the key is consumed.
  virtual bool HandleKeyDown(std::int16_t& keyCode, std::int16_t shift) = 0;
  virtual void RowChanged() = 0;
  virtual void DroppedDown() {}
  virtual void FocusIn() {}
  virtual bool ConfirmAddNew(bool& ForceCorrection) = 0;
  // Characters for the control itself rather than the combo; true when used.
  virtual bool ControlKey(std::int16_t) { return false; }
  // The columns of the picker's list.
  virtual void SetupCombo() = 0;
  // The saved keys both pickers begin with, in their order: "ListId",
  // "ListWidth", "AllowAdd", "ListFilter", the columns at run time, then
  // "Appearance", "Enabled", "AutoConnect".
  void ReadLeadingKeys(const controlhost::PropertyBag& bag, std::int32_t& listType, std::int32_t& filter);
  void WriteLeadingKeys(controlhost::PropertyBag& bag, std::int32_t listType, std::int32_t filter) const;
  // The combo's width beside the control's, in twips.
  virtual std::int32_t ComboExtraWidth() const { return 0; }

  // Incremental matching: true when an entry was found.
  bool FindEntryByText(const std::string& typed);
  // The columns as fractions of the list width; the list as wide as it.
  void SetColumns(const std::vector<float>& fractions);
  // The arrows with Ctrl step the current row; true when the key was one.
  bool CtrlArrow(std::int16_t& keyCode, std::int16_t shift);
  void SetComboRow(std::int32_t row);  // with the change suppression on
  void FitHeight();
  bool MessageYes(const std::string& text);
  void Warn(const std::string& text, int style, const std::string& title);
  void FocusCombo();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* e) override;

  PickerCombo* combo_;
  bool allowAdd_ = false;
  bool autoConnect_ = true;
  bool mouseDown_ = false;
  bool suppress_ = false;
  bool shiftHeld_ = false;
  std::int32_t currentRow_ = 0;
  std::int32_t listWidth_ = 4000;
  std::int32_t appearance_ = 1;
  std::int32_t borderStyle_ = 1;
  std::string typed_;
  std::int32_t keptStart_ = 0, keptLength_ = 0;

 private:
  bool KeyPressed(std::int16_t& keyAscii, const std::string& character);
};

}  // namespace Fennick6
