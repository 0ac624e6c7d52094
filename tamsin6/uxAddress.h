#pragma once
// uxAddress: edits a postal address of the object library as free text in
// one multi-line box. Leaving an edited box parses the text back into the
// bound Address (BadAdress when no line names a state or province);
// ShowDetails opens the details dialog with a box for each field.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/controlhost/UserControl.h"
#include "platform/runtime/Event.h"

class QPlainTextEdit;

namespace Pavimo60 {
class Address;
}

namespace Tamsin6 {

class uxAddress : public controlhost::UserControl {
  Q_OBJECT
 public:
  explicit uxAddress(QWidget* parent = nullptr);

  // Opens the details dialog on the bound address, modal to owner; when it
  // closes the box shows the address again.
  void ShowDetails(QWidget* owner);
  // Binds the address and shows it (an error of the address, such as the
  // version check of Line4, reaches the caller; the address is bound all
  // the same).
  void SetAddress(const std::shared_ptr<Pavimo60::Address>& address);
  std::int16_t Appearance() const { return appearance_; }
  void SetAppearance(std::int16_t v);
  std::int16_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(std::int16_t v);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool v);

  // The box's text with CR LF line breaks.
  std::string Text() const;
  void SetText(const std::string& text);

  void ReadProperties(const controlhost::PropertyBag& bag) override;
  void WriteProperties(controlhost::PropertyBag& bag) const override;
  // Parses an edited text; never keeps the focus.
  void Validate(bool& cancel) override;

  QPlainTextEdit* Text1() const { return box_; }

  platform::Event<> BadAdress;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowAddress();
  void Parse();

  QPlainTextEdit* box_;
  std::shared_ptr<Pavimo60::Address> address_;
  std::string rendered_;
  std::int16_t appearance_ = 0, borderStyle_ = 1;
};

}  // namespace Tamsin6
