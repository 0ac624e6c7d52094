#pragma once
// Custom-field values on objects. A query that asks for data extensions
// returns one "DataExtRet" per value inside each object's Ret element; the
// readers of the objects that carry custom fields hand each one to
// ReadDataExtRet, which files the value in the object's collection of public
// fields (owner "0") or of the application's own fields.
//
// The three interfaces are what that routine needs of the objects, their
// value collections and the values; the custom-field classes implement them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvBase;

// One custom-field value of an object.
class pvDataExtension : public virtual platform::Object {
 public:
  virtual const std::string& Name() const = 0;
  virtual voEnumObjectState ObjectState() const = 0;
  virtual const platform::Variant& Value() const = 0;
  virtual const platform::Variant& OriginalValue() const = 0;
  // A value that is not New becomes Dirty; the value takes the data type.
  virtual void SetValue(const platform::Variant& v) = 0;
  // Converts the text to the value's data type and stores it.
  virtual void SetValueAsString(const std::string& text) = 0;
  // Library only: the value as loaded, against which the state is measured.
  virtual void SetOriginalValue(const std::string& text) = 0;
  virtual void SetObjectState(voEnumObjectState state) = 0;
};

// The custom-field values of one owner, by field name.
class pvDataExtensions : public virtual platform::Object {
 public:
  // The entry of that name; a missing one is made as the collection's rules
  // allow, or refused by raising.
  virtual std::shared_ptr<pvDataExtension> Item(const platform::Variant& vntIndexKey) = 0;
  // The entries in their order.
  virtual std::vector<std::shared_ptr<pvDataExtension>> Entries() const = 0;
  virtual void SetOwnerId(const std::string& id) = 0;
  virtual void SetOwnerType(std::int32_t code) = 0;
  // Sends every New or Dirty value in one message (TxnLineId names a
  // transaction line); returns the number of errors left.
  virtual std::int32_t Commit(const std::string& ListOrTxnId, const std::string& TxnLineId = {}) = 0;
};

// An object that carries custom-field values. For the Company (object type
// 56) ApplicationFields is its CompanyApplicationFields: its own
// ApplicationFields are the definitions, not values.
class pvDataExtOwner : public virtual platform::Object {
 public:
  virtual std::shared_ptr<pvDataExtensions> CustomFields() = 0;
  virtual std::shared_ptr<pvDataExtensions> ApplicationFieldValues() = 0;
  // After the owner's own add or modify succeeded: commits its values with
  // the owner's new ListID or TxnID. Returns the number of errors left.
  virtual std::int32_t SaveDataExtensions(const std::string& /*ListOrTxnId*/) { return 0; }
};

class DataExtensions;  // the company's collection of values (company/DataExtensions.h)

// The owner side of the contract: a record type that carries custom fields
// derives from it (beside its list or transaction base). The owner type is
// the owner's object type (pvBase), unless a transaction sets it on its lines.
class DataExtensionsOwner : public virtual pvDataExtOwner {
 public:
  // Owner "0", owner type set at every read. The concrete collection is the
  // company's (V, the default, needs company/DataExtensions.h where called).
  template <class V = DataExtensions>
  std::shared_ptr<V> CustomFieldValues() {
    return std::dynamic_pointer_cast<V>(CustomFields());
  }
  // The registered GUID as owner, owner type set at every read.
  template <class V = DataExtensions>
  std::shared_ptr<V> AppFieldValues() {
    return std::dynamic_pointer_cast<V>(ApplicationFieldValues());
  }

  // pvDataExtOwner
  std::shared_ptr<pvDataExtensions> CustomFields() override;
  std::shared_ptr<pvDataExtensions> ApplicationFieldValues() override;
  // By the catalogue's row of the owner type: a list owner commits its
  // application fields, then (from qbXML 3.0) its QuickBooks fields; a
  // transaction its QuickBooks fields, its lines' and its application
  // fields; a type whose row says so its application fields alone. Returns
  // the number of errors left.
  std::int32_t SaveDataExtensions(const std::string& ListOrTxnId) override;

  // A transaction line takes its transaction's type for its values.
  void SetDataExtOwnerType(std::int32_t code) { ownerType_ = code; }

 protected:
  // A transaction commits its lines' values here (TxnLineID per line).
  virtual std::int32_t SaveLineDataExtensions(const std::string& /*TxnId*/) { return 0; }

 private:
  std::int32_t OwnerTypeCode() const;
  std::shared_ptr<pvDataExtensions> custom_;
  std::shared_ptr<pvDataExtensions> application_;
  std::int32_t ownerType_ = 0;
};

// An empty collection of values, as the company's custom-field values make
// it; defined with them (company/DataExtensions.cpp).
std::shared_ptr<pvDataExtensions> NewDataExtensionValues();

namespace modQBObjLib {

// Files each value of a "DataExtRet" element into obj's collection chosen by
// its "OwnerID", as read (Clean). "DataExtType" is ignored: the definition
// gives the type. A value before any "OwnerID" has no collection and is
// reported as an unknown field. An object that carries no custom fields
// raises 438; a name the collection refuses raises its error.
void ReadDataExtRet(pvBase& obj, pugi::xml_node dataExtRet);
// The same for an owner that is no pvBase (the Company).
void ReadDataExtRet(pvDataExtOwner& owner, pugi::xml_node dataExtRet);

}  // namespace modQBObjLib
}  // namespace Pavimo60
