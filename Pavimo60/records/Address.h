#pragma once
// Address: the postal address of the company, the names and the transactions
// (bill-to, ship-to, vendor addresses). A record of the engine with a schema
// of its own, so an owner holds it as an Aggregate field: it reads itself
// from a response's address aggregate, writes its elements in the order and
// under the names the session's edition and qbXML version expect, checks its
// lengths when its owner validates, and follows the object-state rule so the
// owner can tell whether it changed. The owner opens and closes the
// enclosing aggregate.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordSchema.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;
class xmlBldr;

// The note is read through Note (a version gate); the lines through Line1 to
// Line5.
#define PV_ADDRESS_FIELDS(X)                    \
  X(Addr1, "Addr1", Text, None, 0)              \
  X(Addr2, "Addr2", Text, None, 0)              \
  X(Addr3, "Addr3", Text, None, 0)              \
  X(Addr4, "Addr4", Text, None, 0)              \
  X(Addr5, "Addr5", Text, None, 0)              \
  X(City, "City", Text, None, 0)                \
  X(State, "State", Text, None, 0)              \
  X(PostalCode, "PostalCode", Text, None, 0)    \
  X(Country, "Country", Text, None, 0)          \
  X(AddressNote, "Note", Text, None, 0)

class Address : public Record {
  PV_RECORD_FIELDS(PV_ADDRESS_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  // Library only: every owner makes its own addresses.
  static std::shared_ptr<Address> Create();

  voEnumObjectState ObjectState() const override { return state_; }
  // The problems found by the last Validate; made on first use, never replaced.
  std::shared_ptr<pvErrors> Errors() override;
  // An object is held without keeping it alive; any other value is copied.
  void SetUserData(const platform::Variant& v);
  platform::Variant UserData() const;
  // True when every field but Note is empty.
  bool IsEmpty() const;

  // Getters and lets. Line4 needs qbXML 2.0, Line5 and Note 6.0 (both ways;
  // 0x800403ED otherwise). A let on a Clean or Dirty address makes it Dirty;
  // values are stored as given.
  const std::string& Line1() const { return m_Addr1; }
  void SetLine1(std::string v);
  const std::string& Line2() const { return m_Addr2; }
  void SetLine2(std::string v);
  const std::string& Line3() const { return m_Addr3; }
  void SetLine3(std::string v);
  const std::string& Line4() const;
  void SetLine4(std::string v);
  const std::string& Line5() const;
  void SetLine5(std::string v);
  const std::string& Note() const;
  void SetNote(std::string v);
  void SetCity(std::string v);
  void SetState(std::string v);
  void SetPostalCode(std::string v);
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
  void SetObjectState(voEnumObjectState state) override { state_ = state; }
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

  Address();
  Address(const Address&) = delete;
  Address& operator=(const Address&) = delete;

 private:
  void MarkModified();
  void Store(std::string& field, std::string v, int index);
  void CheckLineLength(std::string& line, const char* field);
  static void CheckLengths(Record& record);
  static bool WritesLines3To5(const Record& record);
  static bool WritesAddr5(const Record& record);
  static void WriteState(const Record& record, xmlBldr& builder);
  static bool ReadStateSpellings(Record& record, pugi::xml_node child);
  static const schema::Element kBody[];
  static const schema::Rule kRules[];

  voEnumObjectState state_ = voObjectStateNew;
  // Whether the body being written carries Addr5 (WriteXml's argument).
  mutable bool includeAddr5_ = true;
  std::shared_ptr<pvErrors> errors_;
  platform::Variant userData_;
  std::weak_ptr<platform::Object> userObject_;
  bool userIsObject_ = false;
  std::int32_t ownerType_ = 0;
  bool isListAddress_ = true;
};

}  // namespace Pavimo60
