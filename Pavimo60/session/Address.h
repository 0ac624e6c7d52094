#pragma once
// Address: the postal address of the company, the names and the transactions
// (bill-to, ship-to, vendor addresses). It reads itself from a response's
// address aggregate, writes its elements in the order and under the names the
// session's edition and qbXML version expect, checks its lengths when its
// owner validates, and follows the object-state rule so the owner can tell
// whether it changed. The owner opens and closes the enclosing aggregate.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;
class xmlBldr;

class Address : public virtual platform::Object {
 public:
  // Library only: every owner makes its own addresses.
  static std::shared_ptr<Address> Create();

  voEnumObjectState ObjectState() const { return state_; }
  // The problems found by the last Validate; made on first use, never replaced.
  std::shared_ptr<pvErrors> Errors();
  // An object is held without keeping it alive; any other value is copied.
  void SetUserData(const platform::Variant& v);
  platform::Variant UserData() const;
  // True when every field but Note is empty.
  bool IsEmpty() const;

  // Getters and lets. Line4 needs qbXML 2.0, Line5 and Note 6.0 (both ways;
  // 0x800403ED otherwise). A let on a Clean or Dirty address makes it Dirty;
  // values are stored as given.
  const std::string& Line1() const { return line1_; }
  void SetLine1(std::string v);
  const std::string& Line2() const { return line2_; }
  void SetLine2(std::string v);
  const std::string& Line3() const { return line3_; }
  void SetLine3(std::string v);
  const std::string& Line4() const;
  void SetLine4(std::string v);
  const std::string& Line5() const;
  void SetLine5(std::string v);
  const std::string& Note() const;
  void SetNote(std::string v);
  const std::string& City() const { return city_; }
  void SetCity(std::string v);
  const std::string& State() const { return state_text_; }
  void SetState(std::string v);
  const std::string& PostalCode() const { return postalCode_; }
  void SetPostalCode(std::string v);
  const std::string& Country() const { return country_; }
  void SetCountry(std::string v);

  // Checks the lengths (in characters) of a New or Dirty address into Errors;
  // a Clean one, as QuickBooks sent it, is valid. A line's leading line feed
  // is dropped. Never raises.
  bool Validate();
  // Copies this address into toAddress through its lets, leaving out the
  // fields the session's version does not have.
  void CopyAddress(Address& toAddress) const;

  // Library only.
  // Only the employee (26) changes what is written: no Addr3 to Addr5, no Country.
  void SetOwnerType(std::int32_t ownerType) { ownerType_ = ownerType; }
  void SetObjectState(voEnumObjectState state) { state_ = state; }
  void SetIsListAddress(bool v) { isListAddress_ = v; }
  bool IsListAddress() const { return isListAddress_; }
  // Reads the fields from the children of an address aggregate ("State",
  // "Province" and "County" all fill State; the last one wins) and leaves the
  // address Clean. Unknown children are ignored.
  std::int32_t FromDom(pugi::xml_node element);
  // Writes Addr1 to Addr4 (Addr5 from qbXML 6.0 when asked for), City, the
  // state under the edition's name, PostalCode and Country; empty fields as
  // empty elements. Note is never written.
  std::int32_t WriteXml(xmlBldr& builder, bool includeAddr5) const;
  // Validates, then adds each problem to target with prefix, one blank and
  // the description ("Ship To Address city cannot exceed 31 characters.").
  void CopyErrorsTo(const std::string& prefix, pvErrors& target);

  Address() = default;
  Address(const Address&) = delete;
  Address& operator=(const Address&) = delete;

 private:
  void MarkModified();
  void CheckLineLength(std::string& line, const char* field);

  std::string line1_, line2_, line3_, line4_, line5_;
  std::string city_, state_text_, postalCode_, country_, note_;
  voEnumObjectState state_ = voObjectStateNew;
  std::shared_ptr<pvErrors> errors_;
  platform::Variant userData_;
  std::weak_ptr<platform::Object> userObject_;
  bool userIsObject_ = false;
  std::int32_t ownerType_ = 0;
  bool isListAddress_ = true;
};

}  // namespace Pavimo60
