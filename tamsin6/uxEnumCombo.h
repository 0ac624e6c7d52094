#pragma once
// uxEnumCombo: a drop-down list of the values of one enumeration table of
// the object library, shown by their display texts over a hidden column of
// codes. The host reads and sets the choice as text (Text) or code
// (EnumValue); a pick made with the mouse raises SelChange(code, text).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/controlhost/UserControl.h"
#include "platform/runtime/Event.h"

class QComboBox;
class QStandardItemModel;

namespace Pavimo60 {
class PVEnum;
class QBConnection;
}  // namespace Pavimo60

namespace Tamsin6 {

class uxEnumCombo : public controlhost::UserControl {
  Q_OBJECT
 public:
  explicit uxEnumCombo(QWidget* parent = nullptr);
  ~uxEnumCombo() override;

  std::string Text() const;
  void SetText(const std::string& text);
  std::int32_t EnumValue() const;
  void SetEnumValue(std::int32_t value);
  std::int32_t ListWidth() const { return listWidth_; }
  void SetListWidth(std::int32_t twips) { listWidth_ = twips; }
  std::int16_t Appearance() const { return appearance_; }
  void SetAppearance(std::int16_t v);
  bool Enabled() const;
  void SetEnabled(bool v);
  std::int32_t Enumeration() const { return enumeration_; }
  // A value of 0 is ignored. Lays the list out again in run mode; the rows
  // are loaded only with the saved state.
  void SetEnumeration(std::int32_t v);
  QFont Font() const;
  void SetFont(const QFont& f);
  bool CausesValidation() const;
  void SetCausesValidation(bool v);

  void InitProperties() override;
  void ReadProperties(const controlhost::PropertyBag& bag) override;
  void WriteProperties(controlhost::PropertyBag& bag) const override;
  void Validate(bool& cancel) override { ValidateEvent.Raise(cancel); }

  // The inner list-combo.
  QComboBox* fpCombo1() const { return combo_; }

  platform::Event<std::int32_t&, std::string&> SelChange;
  platform::Event<bool&> ValidateEvent;
  platform::Event<> Click;  // declared; never raised

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetupCombo();
  void ApplyListWidth();
  void FitHeight();
  void FillFromEnumeration();
  void Picked();

  QComboBox* combo_;
  QStandardItemModel* model_;
  std::int32_t enumeration_ = 0;
  std::int32_t listWidth_ = 0;
  std::int16_t appearance_ = 1;
  std::shared_ptr<Pavimo60::PVEnum> enum_;
  bool mouseDown_ = false;
  std::shared_ptr<Pavimo60::QBConnection> connection_;
};

}  // namespace Tamsin6
