#pragma once
// uxText: a one-line text box that knows the data type of the value it
// edits. Leaving an integer, quantity or amount box checks that its text is
// a number (warning and keeping the focus when it is not), and an amount box
// re-writes its text as a formatted amount. Its look is the inner box's.
#include <cstdint>
#include <string>

#include "platform/controlhost/UserControl.h"
#include "platform/runtime/Event.h"

class QLineEdit;

namespace Tamsin6 {

class uxText : public controlhost::UserControl {
  Q_OBJECT
 public:
  explicit uxText(QWidget* parent = nullptr);

  void SetSelection();
  std::uint32_t BackColor() const { return backColor_; }
  void SetBackColor(std::uint32_t c);
  std::uint32_t ForeColor() const { return foreColor_; }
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
  std::string Text() const;
  void SetText(const std::string& text);
  float FontSize() const;
  void SetFontSize(float points);
  std::string FontName() const;
  void SetFontName(const std::string& name);
  bool FontItalic() const;
  void SetFontItalic(bool v);
  bool FontBold() const;
  void SetFontBold(bool v);
  std::int16_t Appearance() const { return appearance_; }
  void SetAppearance(std::int16_t v);
  std::int16_t Alignment() const { return alignment_; }
  void SetAlignment(std::int16_t v);
  std::int32_t DataType() const { return dataType_; }
  void SetDataType(std::int32_t v);
  bool ValidateData(bool forceCorrection);

  void InitProperties() override;
  void ReadProperties(const controlhost::PropertyBag& bag) override;
  void WriteProperties(controlhost::PropertyBag& bag) const override;
  void Validate(bool& cancel) override { cancel = !ValidateText(true); }

  QLineEdit* Text1() const { return box_; }

  platform::Event<> Click;
  platform::Event<> DblClick;
  platform::Event<std::int16_t&, std::int16_t&> KeyDown;
  platform::Event<std::int16_t&> KeyPress;  // 0 left in KeyAscii discards the key
  platform::Event<std::int16_t&, std::int16_t&> KeyUp;
  platform::Event<> Change;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ValidateText(bool show);
  void ApplyLook();

  QLineEdit* box_;
  std::uint32_t backColor_ = 0x80000005u, foreColor_ = 0x80000008u;
  std::int16_t backStyle_ = 0, borderStyle_ = 1, appearance_ = 1, alignment_ = 0;
  std::int32_t dataType_ = 1;
};

}  // namespace Tamsin6
