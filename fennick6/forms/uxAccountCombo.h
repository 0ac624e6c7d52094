#pragma once
// uxAccountCombo: a drop-down of the company's accounts, found by number
// first and by name then, kept to the types of its filter, opening at the
// first account of its starting type. Its edit shows the account's number
// and name joined by the middle dot; FullNameFromText turns such a text back
// into the account's full name.
#include <cstdint>
#include <memory>
#include <string>

#include "fennick6/ListRows.h"
#include "fennick6/forms/PickerBase.h"

namespace Pavimo60 {
class QBConnection;
class pvList;
class pvListObject;
}  // namespace Pavimo60

namespace Fennick6 {

class uxAccountCombo : public PickerBase {
  Q_OBJECT
 public:
  explicit uxAccountCombo(QWidget* parent = nullptr);
  ~uxAccountCombo() override;

  void SetAllowAdd(bool v) { allowAdd_ = v; }
  std::int32_t ListFilter() const { return filter_; }
  void SetListFilter(std::int32_t v);
  std::int32_t ListCount() const;
  std::int32_t ListIndex() const;
  void SetListIndex(std::int32_t v);
  // The account at ListIndex + 1 of the company's accounts, or for a
  // negative index the current row's account (none without one).
  std::shared_ptr<Pavimo60::pvListObject> ListObject(std::int32_t ListIndex);
  std::string FullNameFromText(const std::string& sText);
  std::int32_t SearchNameWithNumber(const std::string& sText);
  std::int32_t StartingType() const { return startingType_; }
  void SetStartingType(std::int32_t v);
  std::int32_t StartRow() const { return startRow_; }
  std::int32_t SetAccounts(std::shared_ptr<Pavimo60::pvList> oCol);
  std::string Text() const;
  void SetText(const std::string& text);
  std::string FullName() const;
  // An account the list does not hold raises the collection's error.
  void SetFullName(const std::string& name);

  std::int32_t Search(std::string& s) override;
  void LoadAccounts();
  void FillAccountList();

  void InitProperties() override;
  void ReadProperties(const controlhost::PropertyBag& bag) override;
  void WriteProperties(controlhost::PropertyBag& bag) const override;

 protected:
  std::int32_t SearchPasses(const std::string& text) override;
  std::string EntryText(std::int32_t row) override;
  bool HandleKeyDown(std::int16_t& keyCode, std::int16_t shift) override;
  void RowChanged() override;
  void DroppedDown() override;
  bool ConfirmAddNew(bool& ForceCorrection) override;
  void showEvent(QShowEvent* e) override;

 private:
  void SetupCombo() override;
  std::string NameWithNumberOf(const std::string& fullName);

  std::shared_ptr<Pavimo60::pvList> accounts_;
  std::int32_t storedListType_ = 5;
  std::int32_t filter_ = uxAccountAll;
  std::int32_t startRow_ = -1;
  std::int32_t startingType_ = 0;
  std::shared_ptr<Pavimo60::QBConnection> conn_;
  platform::Connection opened_;
};

}  // namespace Fennick6
