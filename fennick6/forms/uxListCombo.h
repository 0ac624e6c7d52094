#pragma once
// uxListCombo: a drop-down of one QuickBooks list (customers and jobs,
// items, vendors, classes, terms, ...) in several columns, sub-entries
// indented under their parents, optionally led by "< Add New >". Its entries
// come from a list collection (the object mode: the company's master list,
// or for customers and items a collection of the picker's own) or, for the
// customer and item lists, from the field-selective ListEntries query shared
// by every raw-mode picker of the thread (UseRawXMLInterface). It works
// through the thread's shared session and opens none of its own.
#include <cstdint>
#include <memory>
#include <string>

#include "fennick6/ListRows.h"
#include "fennick6/forms/PickerBase.h"

namespace Pavimo60 {
class ListEntries;
class QBConnection;
class pvList;
class pvListObject;
}  // namespace Pavimo60

namespace Fennick6 {

// The errors of the picker.
inline constexpr std::int32_t kListTypeMismatch = static_cast<std::int32_t>(0x80040000u + 9002);
inline constexpr std::int32_t kListIdNotSet = 1023;
inline constexpr std::int32_t kRawListUnsupported = 999;

class uxListCombo : public PickerBase {
  Q_OBJECT
 public:
  explicit uxListCombo(QWidget* parent = nullptr);
  ~uxListCombo() override;

  // Loads the list when the combo is empty, then builds the rows.
  void Init();
  // Builds the rows again from what is loaded; queries nothing.
  void Refresh() { FillList(); }
  void SetSelection();
  void SetAllowAdd(bool v);
  std::int32_t ListFilter() const { return filter_; }
  void SetListFilter(std::int32_t v) { filter_ = v; }
  // A list of the picker's type becomes its list; another raises 0x8004232A.
  void SetList(std::shared_ptr<Pavimo60::pvList> list);
  std::shared_ptr<Pavimo60::pvList> List() const { return bound_; }
  std::string FullName() const;
  void SetFullName(const std::string& name);
  std::shared_ptr<Pavimo60::pvListObject> ListObject();
  std::string Text() const { return FullName(); }
  void SetText(const std::string& text);
  std::int32_t ListId() const { return listType_; }
  // 0 is ignored; at run time binds that list (the stored type, columns and
  // rows stay); while designed, stores it and lays out the columns.
  void SetListId(std::int32_t v);
  bool UseRawXMLInterface() const { return raw_; }
  void SetUseRawXMLInterface(bool v);
  std::uint32_t BackColor() const { return backColor_; }
  void SetBackColor(std::uint32_t v);
  std::uint32_t ForeColor() const { return foreColor_; }
  void SetForeColor(std::uint32_t v);

  std::int32_t Search(std::string& s) override;
  // Queries the list's active entries when the combo is empty or `reload`.
  void LoadList(bool reload);
  void FillList();

  void InitProperties() override;
  void ReadProperties(const controlhost::PropertyBag& bag) override;
  void WriteProperties(controlhost::PropertyBag& bag) const override;

  platform::Event<std::shared_ptr<Pavimo60::pvListObject>&, bool&> FilterObject;

 protected:
  std::int32_t SearchPasses(const std::string& text) override;
  std::string EntryText(std::int32_t row) override;
  bool HandleKeyDown(std::int16_t& keyCode, std::int16_t shift) override;
  void RowChanged() override;
  void FocusIn() override;
  bool ConfirmAddNew(bool& ForceCorrection) override;
  bool ControlKey(std::int16_t keyAscii) override;
  std::int32_t ComboExtraWidth() const override { return 30; }

 private:
  void SetupCombo() override;
  void GetCompanyList(std::int32_t listType);
  void CheckRawXmlList();
  void FillListRawXml();
  void ConnectionClosed();
  std::string ListName() const;
  void ApplyColours();

  std::int32_t listType_ = 5;
  std::shared_ptr<Pavimo60::pvList> bound_;
  std::shared_ptr<Pavimo60::ListEntries> rawEntries_;
  std::int32_t filter_ = uxListFilterNone;
  bool raw_ = false;
  std::uint32_t backColor_ = 0x80000005u, foreColor_ = 0x80000008u;
  std::shared_ptr<Pavimo60::QBConnection> conn_;
  platform::Connection closed_;
};

}  // namespace Fennick6
