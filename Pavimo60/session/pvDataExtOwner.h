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

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvBase;

// One custom-field value of an object.
class pvDataExtension : public virtual platform::Object {
 public:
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
