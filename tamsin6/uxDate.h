#pragma once
// uxDate: the date-entry control: a one-line text box, a calendar button at
// its right edge, and the control's date held apart from the typed text (the
// date the keys move and Value reads). Leaving the box validates the typed
// text: a date is normalised to the regional short date, anything else warns
// and keeps the focus.
#include <cstdint>
#include <string>

#include "platform/controlhost/UserControl.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/OleDate.h"

class QLineEdit;
class QToolButton;

namespace Tamsin6 {

class uxDate : public controlhost::UserControl {
  Q_OBJECT
 public:
  explicit uxDate(QWidget* parent = nullptr);

  // Checks the typed text as leaving the box does; with forceCorrection a
  // bad text is reported in a message box and keeps the focus.
  bool ValidateData(bool forceCorrection);
  // 0 while the box is empty; otherwise the held date (a typed text counts
  // only once validated).
  platform::OleDate Value() const;
  void SetValue(platform::OleDate d);
  void SetSelection();
  std::uint32_t BackColor() const;
  void SetBackColor(std::uint32_t c);
  std::uint32_t ForeColor() const;
  void SetForeColor(std::uint32_t c);
  bool Enabled() const;
  void SetEnabled(bool v);
  QFont Font() const;
  void SetFont(const QFont& f);
  std::int16_t BackStyle() const { return backStyle_; }
  void SetBackStyle(std::int16_t v);
  std::int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(std::int16_t v);
  void Refresh() {}
  bool AllowNull() const { return allowNull_; }
  void SetAllowNull(bool v);
  std::string Text() const;
  void SetText(const std::string& text);
  std::int16_t Appearance() const { return appearance_; }
  void SetAppearance(std::int16_t v);

  // The held date as "yyyymmdd" and in the regional short date form.
  std::string DateValue() const;
  std::string CalendarText() const;

  void InitProperties() override;
  void ReadProperties(const controlhost::PropertyBag& bag) override;
  void WriteProperties(controlhost::PropertyBag& bag) const override;
  void Validate(bool& cancel) override;

  QLineEdit* Text1() const { return text_; }
  QToolButton* Command1() const { return button_; }

  // Every key-down of the text box, with its key code and shift state.
  platform::Event<std::int16_t&, std::int16_t&> KeyDown;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool ParseDateText(bool forceCorrection);
  void ShowCalendarText();
  void DropDown();
  int BorderPixels() const;
  void PositionTextBox();
  void FitHeight();
  void RestoreLastDate();

  QLineEdit* text_;
  QToolButton* button_;
  platform::OleDate calendar_;  // the held date
  platform::OleDate lastDate_;  // the last date accepted or set
  bool allowNull_ = true;
  std::int16_t backStyle_ = 0;
  std::int16_t borderStyle_ = 0;
  std::int16_t appearance_ = 0;
};

}  // namespace Tamsin6
