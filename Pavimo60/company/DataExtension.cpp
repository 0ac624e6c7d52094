/*
 * Holds one custom-field value with its owner, converts it between QuickBooks text and typed
 * Variants, and writes the request that adds, modifies or deletes it. The data type steers each
 * conversion, so it must be set before a value is. FromDom fills the current and original values
 * alike, while SetValue changes only the current one. ObjectState compares the two, and AddRequest
 * picks the request from that result and lets XMLInsert or XMLModify write the body.
 */
#include "Pavimo60/company/DataExtension.h"

#include <cmath>

#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

// Both bounds are inclusive: 0 and 9 are refused.
bool KnownType(std::int32_t t) { return t >= 1 && t <= 8; }

[[noreturn]] void RaiseUnknownType(std::int32_t t) {
  modQBObjLib::RaiseObjectError(src::kDataExt, "Unknown Data Type: " + platform::IntToText(t));
}

// An empty string or a 0 is still a value here; IsZeroLike is the wider test that counts those as
// empty too.
bool IsNothing(const Variant& v) { return v.IsEmpty() || v.IsNull() || v.IsMissing(); }

// Unset variants are settled first, so no conversion below is tried on them. A value that is
// neither text, date nor number, such as an object, is not zero-like.
bool IsZeroLike(const Variant& v) {
  if (IsNothing(v)) return true;
  if (v.IsString()) return v.StringPtr()->empty();
  if (v.Type() == platform::VarType::Date) return v.ToDate().IsNone();
  if (v.IsNumeric()) return v.ToDouble() == 0;
  return false;
}

}  // namespace

std::shared_ptr<DataExtension> DataExtension::Create() { return std::make_shared<DataExtension>(); }

DataExtension::DataExtension() = default;

std::shared_ptr<pvErrors> DataExtension::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// Zero-like values equal each other across types: Empty, "" and 0 all match, and none matches a 5.
// Beyond that, text equals only identical text, so "5" and 5 differ, and objects match by
// identity. Text and objects must be sorted out before the last line, which converts both sides to
// double.
bool DataExtension::SameValue(const Variant& a, const Variant& b) {
  bool az = IsZeroLike(a), bz = IsZeroLike(b);
  if (az || bz) return az && bz;
  if (a.IsString() && b.IsString()) return *a.StringPtr() == *b.StringPtr();
  if (a.IsString() || b.IsString()) return false;
  if (a.IsObject() || b.IsObject()) return a.IsObject() && b.IsObject() && a.ToObject() == b.ToObject();
  // Numbers and dates by value, whatever their representation: a Single
  // against the same amount as Currency compares equal.
  return a.ToDouble() == b.ToDouble();
}

// The comparison wins over the stored state: changing 5 to 7 and back to 5 gives Clean again. A
// new field whose value is still zero-like, with no original, is Clean as well, so no add is sent
// for it.
voEnumObjectState DataExtension::ObjectState() const {
  if (SameValue(value_, original_)) return voObjectStateClean;
  return state_ == voObjectStateNew ? voObjectStateNew : voObjectStateDirty;
}

void DataExtension::RequireKnownType() const {
  if (!KnownType(dataType_)) RaiseUnknownType(dataType_);
}

Variant DataExtension::TextToValue(qbEnumDataExtDataType type, const std::string& text) {
  if (!KnownType(type)) RaiseUnknownType(type);
  // Text types leave before the blank test below, so a value of spaces only is kept as it is.
  if (type == qbDataExtTypeSTR255TYPE || type == qbDataExtTypeSTR1024TYPE) return Variant(text);
  // An empty amount, price or date reads as its zero, as the converters
  // read it. An empty integer, quantity or percent is no value rather than a
  // type mismatch: it must not abort the reading of the whole owner, and
  // unset equals the type's empty value.
  if (platform::Trim(text).empty()) {
    switch (type) {
      case qbDataExtTypeAMTTYPE: return Variant(platform::Currency());
      case qbDataExtTypePRICETYPE: return Variant(0.0f);
      case qbDataExtTypeDATETIMETYPE: return Variant(platform::OleDate());
      default: return Variant();
    }
  }
  switch (type) {
    case qbDataExtTypeINTTYPE: return Variant(Variant(text).ToLong());
    case qbDataExtTypeAMTTYPE: return Variant(ModConvertDtypes::TextToCurrency(text));
    case qbDataExtTypePRICETYPE: {
      // Held as a double: a price keeps every digit it was given.
      auto d = platform::ParseDouble(platform::Trim(text));
      if (!d) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
      return Variant(*d);
    }
    case qbDataExtTypeQUANTYPE: return Variant(ModConvertDtypes::TextToCurrency(text));
    case qbDataExtTypePERCENTTYPE: return Variant(ModConvertDtypes::TextToSingleViaCurrency(text));
    case qbDataExtTypeDATETIMETYPE: return Variant(ModConvertDtypes::TextToDate(text));
    default: break;
  }
  return Variant(text);
}

// Converts to the field's own type, so "3" given to an integer field is stored as the Long 3. A
// New field stays New through edits, which keeps it an add rather than a modify. The original
// value is left alone as the baseline for ObjectState.
void DataExtension::SetValue(const Variant& v) {
  if (state_ != voObjectStateNew) state_ = voObjectStateDirty;
  RequireKnownType();
  // Null and Missing are both stored as Empty, so later code meets one form of unset.
  if (IsNothing(v)) {
    value_ = Variant();
    return;
  }
  switch (dataType_) {
    case qbDataExtTypeINTTYPE: value_ = Variant(v.ToLong()); break;
    case qbDataExtTypeAMTTYPE: value_ = Variant(v.ToCurrency()); break;
    case qbDataExtTypePRICETYPE: value_ = Variant(v.ToDouble()); break;
    case qbDataExtTypeQUANTYPE: value_ = Variant(v.ToCurrency()); break;
    case qbDataExtTypePERCENTTYPE: value_ = Variant(v.ToSingle()); break;
    case qbDataExtTypeDATETIMETYPE: value_ = Variant(v.ToDate()); break;
    default: value_ = Variant(v.ToString()); break;
  }
}

// Leaves state_ untouched; ObjectState still notices the change because it compares the value with
// the original.
void DataExtension::SetValueAsString(const std::string& text) { value_ = TextToValue(dataType_, text); }

void DataExtension::SetOriginalValue(const std::string& text) { original_ = TextToValue(dataType_, text); }

// A 0 counts as empty, so setting a quantity from 5 to 0 makes XMLModify write a delete.
bool DataExtension::IsEmptyValue() const {
  RequireKnownType();
  return IsZeroLike(value_);
}

// The flag is ignored: adds and modifies get the same text for the same value.
std::string DataExtension::ValueText(bool) const {
  RequireKnownType();
  switch (dataType_) {
    case qbDataExtTypeINTTYPE: return platform::IntToText(IsNothing(value_) ? 0 : value_.ToLong());
    case qbDataExtTypeAMTTYPE: return ModConvertDtypes::AmountToQBText(value_.ToCurrency());
    case qbDataExtTypePRICETYPE: return ModConvertDtypes::DoubleToFixed5(IsNothing(value_) ? 0.0 : value_.ToDouble());
    case qbDataExtTypeQUANTYPE: return ModConvertDtypes::CurrencyToFixed5(value_.ToCurrency());
    case qbDataExtTypePERCENTTYPE:
      return ModConvertDtypes::SingleToFixed5b(float(value_.ToCurrency().ToDouble()));
    case qbDataExtTypeDATETIMETYPE: return ModConvertDtypes::DateToQBDate(value_.ToDate());
    default: return value_.ToString();
  }
}

void DataExtension::WriteOwner(xmlBldr& b) const {
  // The word is looked up first: an owner type the tables do not hold
  // (0 included) raises before anything of the element is written.
  std::string word = modQBObjLib::EnumToXMLTag(ownerType_, voeObjectType);
  // The owner takes one of three shapes: a list object with its ListID, the company with no ID at
  // all, or a transaction. Any type not named here that has a word is written as a transaction.
  switch (ownerType_) {
    case voObjectTypeAccount:
    case voObjectTypeCustomer:
    case voObjectTypeVendor:
    case voObjectTypeOtherName:
    case voObjectTypeEmployee:
    case voObjectTypeItem:
      b.CreateElement("ListDataExtType", word);
      b.OpenAggregateOnly("ListObjRef");
      b.CreateElement("ListID", listOrTxnId_);
      b.EndAggregate("ListObjRef");
      return;
    case voObjectTypeCompany:
      b.CreateElement("OtherDataExtType", word);
      return;
    default:
      b.CreateElement("TxnDataExtType", word);
      b.CreateElement("TxnID", listOrTxnId_);
      // With a line ID the value belongs to that transaction line; without one, to the transaction
      // itself.
      if (!txnLineId_.empty()) b.CreateElement("TxnLineID", txnLineId_);
      return;
  }
}

std::int32_t DataExtension::XMLInsert(xmlBldr& b) {
  // The text is made before the aggregate is opened, so an unknown type or failed conversion
  // raises with nothing written. The elements below follow the fixed order qbXML expects.
  std::string text = ValueText(false);
  b.OpenAggregateOnly("DataExtAdd");
  b.CreateElement("OwnerID", ownerId_);
  b.CreateElement("DataExtName", name_);
  WriteOwner(b);
  b.CreateElement("DataExtValue", text);
  b.EndAggregate("DataExtAdd");
  return 0;
}

std::int32_t DataExtension::XMLModify(xmlBldr& b) {
  // An empty value turns the change into a delete, which names the field and owner but carries no
  // DataExtValue.
  bool del = IsEmptyValue();
  const char* tag = del ? "DataExtDel" : "DataExtMod";
  std::string text = del ? std::string() : ValueText(true);
  b.OpenAggregateOnly(tag);
  b.CreateElement("OwnerID", ownerId_);
  b.CreateElement("DataExtName", name_);
  WriteOwner(b);
  if (!del) b.CreateElement("DataExtValue", text);
  b.EndAggregate(tag);
  return 0;
}

// Returns whether a request was written. With an original of 5, a value of 7 gives DataExtModRq, 0
// gives DataExtDelRq, and 5 writes nothing and returns false.
bool DataExtension::AddRequest(xmlBldr& b, std::int16_t requestID) {
  std::string id = platform::IntToText(requestID);
  switch (ObjectState()) {
    case voObjectStateNew:
      b.OpenAggregate("DataExtAddRq", "requestID", id);
      XMLInsert(b);
      b.EndAggregate("DataExtAddRq");
      return true;
    case voObjectStateDirty: {
      // XMLModify makes the same IsEmptyValue test for its inner tag, so the value must not change
      // between the two or wrapper and body would disagree.
      const char* rq = IsEmptyValue() ? "DataExtDelRq" : "DataExtModRq";
      b.OpenAggregate(rq, "requestID", id);
      XMLModify(b);
      b.EndAggregate(rq);
      return true;
    }
    default: return false;
  }
}

// Both values become Empty, so the field reads as Clean and sends nothing. The New state makes a
// value set later go out as an add; name, owner and type are kept for it.
void DataExtension::MarkDeleted() {
  value_ = Variant();
  original_ = Variant();
  state_ = voObjectStateNew;
}

// Children are taken in document order, so DataExtType has to come before DataExtValue, which is
// converted by the type read so far.
Variant DataExtension::FromDom(pugi::xml_node node) {
  for (auto child : platform::xml::ChildElements(node)) {
    std::string_view n = child.name();
    std::string text = platform::xml::Text(child);
    if (n == "OwnerID") {
      ownerId_ = text;
    } else if (n == "DataExtName") {
      name_ = text;
    } else if (n == "DataExtType") {
      dataType_ = qbEnumDataExtDataType(modQBObjLib::TextToEnum(text, voeDataExtDataTypes));
    } else if (n == "DataExtValue") {
      value_ = TextToValue(dataType_, text);
      // Copying the converted value makes the two equal, so the field starts Clean.
      original_ = value_;
    } else {
      modQBObjLib::ReportUnknownField(src::kDataExt, std::string(msg::kUnknownFieldPrefix) + std::string(n));
    }
  }
  // Set only after the whole node was read; a conversion that raises earlier leaves the old state,
  // with the fields read so far already stored.
  state_ = voObjectStateClean;
  return Variant();
}

}  // namespace Pavimo60
