#pragma once
// DataExtension: the value of one custom field on one owner (a list entry, a
// transaction, a transaction line or the company). It is typed by its
// field's definition, read from the owner's "DataExtRet" elements and written
// back as "DataExtAdd", "DataExtMod" or "DataExtDel" when its collection
// commits after the owner.
//
// State: the stored state starts New; reading makes it Clean; setting the
// value of a value that is not New makes it Dirty. What is reported compares
// the value with the one last read, so a value set back reads Clean again.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;
class xmlBldr;

class DataExtension : public virtual pvBase, public virtual pvDataExtension {
 public:
  static std::shared_ptr<DataExtension> Create();
  DataExtension();

  const std::string& TxnLineId() const { return txnLineId_; }
  void SetTxnLineId(const std::string& v) { txnLineId_ = v; }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }
  // Clean while Value equals OriginalValue; otherwise New or Dirty by the
  // stored state.
  voEnumObjectState ObjectState() const override;
  // Sets the stored state.
  void SetObjectState(voEnumObjectState state) override { state_ = state; }
  std::shared_ptr<pvErrors> Errors();
  const std::string& ListOrTxnId() const { return listOrTxnId_; }
  void SetListOrTxnId(const std::string& v) { listOrTxnId_ = v; }
  const std::string& Name() const override { return name_; }
  const std::string& OwnerId() const { return ownerId_; }
  std::int32_t OwnerType() const { return ownerType_; }
  // No check, and the value is not converted.
  qbEnumDataExtDataType DataType() const { return dataType_; }
  void SetDataType(qbEnumDataExtDataType t) { dataType_ = t; }
  // The text converted by the data type; the stored state does not change.
  void SetValueAsString(const std::string& text) override;
  const platform::Variant& Value() const override { return value_; }
  const platform::Variant& OriginalValue() const override { return original_; }
  // A value that is not New becomes Dirty; then the value is converted to the
  // data type (0x800403EB for a type outside 1 to 8, the value unchanged).
  void SetValue(const platform::Variant& v) override;

  // pvBase. XMLInsert writes "DataExtAdd", XMLModify "DataExtDel" (the value
  // is its type's empty value) or "DataExtMod"; XMLQueryRs writes nothing.
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
  voEnumListObjectType ObjectType() const override { return voObjectTypeDataExtension; }
  // Reads a "DataExtRet" or "DataExtDelRet"; the value ends Clean.
  platform::Variant FromDom(pugi::xml_node obj) override;

  // Library only.
  void SetOwnerType(std::int32_t code) { ownerType_ = code; }
  void SetOwnerId(const std::string& v) { ownerId_ = v; }
  void SetName(const std::string& v) { name_ = v; }
  void SetOriginalValue(const std::string& text) override;
  // Writes the value's request by its state: New an add, Dirty a modify or
  // a delete, Clean nothing. True when a request was written.
  bool AddRequest(xmlBldr& b, std::int16_t requestID);
  // After QuickBooks confirmed a delete: the value no longer exists there, so
  // it ends unset and New (reading Clean), and a value set later is added.
  void MarkDeleted();
  // True when Value is its type's empty value (or unset).
  bool IsEmptyValue() const;

  // The value as a request carries it (add or modify form).
  std::string ValueText(bool forModify) const;
  // The value of a text for a data type; empty text leaves a number unset.
  static platform::Variant TextToValue(qbEnumDataExtDataType type, const std::string& text);
  // Tagged-value equality: numbers by value, texts exactly, unset equal to 0,
  // the empty text and the zero date.
  static bool SameValue(const platform::Variant& a, const platform::Variant& b);

 private:
  void RequireKnownType() const;
  void WriteOwner(xmlBldr& b) const;

  std::string name_;
  qbEnumDataExtDataType dataType_ = qbEnumDataExtDataType(0);
  platform::Variant value_;
  platform::Variant original_;
  std::string ownerId_;
  std::int32_t ownerType_ = 0;
  std::string listOrTxnId_;
  std::string txnLineId_;
  voEnumObjectState state_ = voObjectStateNew;
  std::shared_ptr<pvErrors> errors_;
  platform::Variant userData_;
};

}  // namespace Pavimo60
