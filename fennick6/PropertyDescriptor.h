#pragma once
// The sales-form field dictionary: one PropertyDescriptor per field a
// sales-form template can show (the transaction's fields, then customer and
// item fields), kept in a PropertyDescriptors collection keyed by Name
// (letter case ignored). BuildFieldDictionary fills the thread's dictionary
// with the 89 built-in descriptors from one table of data; each connect of
// the connection control gives the customer custom-field descriptors the
// company's own names (LoadCustomFieldCaptions).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Currency.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"
#include "tamsin6/voEnumDataType.h"

namespace Fennick6 {

using Tamsin6::voEnumDataType;

// The transaction-line fields of the object library.
enum voEnumFldTxn : std::int32_t {
  voFldTxnNone = 0,
  voFldTxnItem = 1,
  voFldTxnQuantity = 2,
  voFldTxnDescription = 3,
  voFldTxnCost = 4,
  voFldTxnServiceDate = 5,
  voFldTxnClass = 6,
  voFldTxnAmount = 7,
  voFldTxnTax = 8,
  voFldTxnMarkup = 9,
  voFldTxnCustomer = 10,
};

// What a field refers to.
enum voEnumRefType : std::int32_t { vortNone = 0, vortList = 1, vortEnum = 2 };

class PropertyDescriptor : public virtual platform::Object {
 public:
  voEnumFldTxn PavimoFieldId = voFldTxnNone;

  std::int32_t AppliesTo() const { return appliesTo_; }
  void SetAppliesTo(std::int32_t v) { appliesTo_ = v; }
  const std::string& Name() const { return name_; }
  void SetName(std::string v) { name_ = std::move(v); }
  const std::string& ShortName() const { return shortName_; }
  void SetShortName(std::string v) { shortName_ = std::move(v); }
  const std::string& LongName() const { return longName_; }
  void SetLongName(std::string v) { longName_ = std::move(v); }
  voEnumDataType DataType() const { return dataType_; }
  void SetDataType(voEnumDataType v) { dataType_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  std::int16_t Length() const { return length_; }
  void SetLength(std::int16_t v) { length_ = v; }
  std::int16_t DisplayWidth() const { return displayWidth_; }
  void SetDisplayWidth(std::int16_t v) { displayWidth_ = v; }
  std::int32_t ListRef() const { return listRef_; }
  void SetListRef(std::int32_t v) { listRef_ = v; }
  voEnumRefType RefType() const { return refType_; }
  void SetRefType(voEnumRefType v) { refType_ = v; }
  std::int32_t EnumRef() const { return enumRef_; }
  void SetEnumRef(std::int32_t v) { enumRef_ = v; }
  std::int16_t Id() const { return id_; }
  void SetId(std::int16_t v) { id_ = v; }
  const platform::Currency& ModifyVersion() const { return modifyVersion_; }
  void SetModifyVersion(platform::Currency v) { modifyVersion_ = v; }
  // ModifyVersion is set and at least the library's minimum modify version.
  bool CanModify() const;

 private:
  std::int32_t appliesTo_ = 0;
  std::string name_, shortName_, longName_;
  voEnumDataType dataType_ = voEnumDataType(0);
  bool readOnly_ = false;
  std::int16_t length_ = 0, displayWidth_ = 0;
  std::int32_t listRef_ = 0;
  voEnumRefType refType_ = vortNone;
  std::int32_t enumRef_ = 0;
  std::int16_t id_ = 0;
  platform::Currency modifyVersion_;
};

class PropertyDescriptors : public virtual platform::Object {
 public:
  static std::shared_ptr<PropertyDescriptors> Create() { return std::make_shared<PropertyDescriptors>(); }
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  // A 1-based position (9 outside 1 to Count) or a name (5 when absent).
  std::shared_ptr<PropertyDescriptor> Item(const platform::Variant& vntIndexKey) const;
  // Stores a new descriptor under Name (457 for a name already held, in any
  // letter case; nothing added), then sets its Id to the new Count.
  void Add(std::int32_t AppliesTo, const std::string& Name, const std::string& ShortName,
           const std::string& LongName, voEnumDataType DataType, std::int16_t DisplayWidth,
           std::int16_t Length, bool ReadOnly, platform::Currency ModifyVersion, voEnumRefType RefType,
           std::int32_t ListRef, std::int32_t EnumRef, voEnumFldTxn uxFieldId = voFldTxnNone);

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  platform::KeyedCollection<std::shared_ptr<PropertyDescriptor>> items_;
};

// Fills the thread's dictionary (made when absent) with the built-in rows.
void BuildFieldDictionary();
inline constexpr int kBuiltInFieldCount = 89;
inline constexpr int kCustomerCustomFieldCount = 12;
// The customer custom-field descriptors CustCustom1 ... CustCustom12 take
// the names of the connected company's customer custom fields in order; those
// beyond the twelfth are passed over, and descriptors the company has no
// field for go back to their built-in captions.
void LoadCustomFieldCaptions();

}  // namespace Fennick6
