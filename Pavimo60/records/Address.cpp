/*
 * Holds one postal address and carries it between XML, its lets and its owner's errors. The field
 * table and kBody drive the record engine: WriteXml writes the body through hooks that look at the
 * owner's type, the session's edition and the Addr5 flag, FromDom reads with a hook for the other
 * spellings of the state, and Validate runs the length rule into Errors. The lets go through
 * Store, which settles the object state before the value changes.
 */
#include "Pavimo60/records/Address.h"

#include <string_view>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS Address
PV_RECORD_FIELD_TABLE(PV_ADDRESS_FIELDS)
#undef PV_CLASS

namespace {

constexpr const char* kObjectName = "Address";

}  // namespace

// Decides Country as well as the three lines. The cast holds because the hook is named only in
// this class's own body.
bool Address::WritesLines3To5(const Record& r) {
  return static_cast<const Address&>(r).ownerType_ != voObjectTypeEmployee;
}

// Addr5 has to pass three tests: the minimum version in kBody, an owner that is no employee, and
// the flag WriteXml set.
bool Address::WritesAddr5(const Record& r) {
  return WritesLines3To5(r) && static_cast<const Address&>(r).includeAddr5_;
}

// The state goes under the edition's name.
void Address::WriteState(const Record& r, xmlBldr& builder) {
  const auto& s = SessionState::Current();
  // County is tested first, so a UK or Australian session that also has IsNonUSEdition set still
  // writes County and not Province.
  const char* tag = (s.IsUKEdition || s.IsAustralianEdition) ? "County" : s.IsNonUSEdition ? "Province" : "State";
  builder.CreateElement(tag, static_cast<const Address&>(r).m_State);
}

// "State", "Province" and "County" all fill State; the last one wins.
bool Address::ReadStateSpellings(Record& r, pugi::xml_node child) {
  std::string_view name = child.name();
  // A namespace prefix is cut off before the comparison: "x:County" is compared as "County". A
  // plain State returns false, so this hook leaves it alone.
  if (auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  if (name != "Province" && name != "County") return false;
  static_cast<Address&>(r).m_State = platform::xml::Text(child);
  return true;
}

// Only the employee (26) leaves out Addr3 to Addr5 and Country; Note is
// never written.
const Element Address::kBody[] = {
    {&F(Address::F_Addr1)},
    {&F(Address::F_Addr2)},
    {.field = &F(Address::F_Addr3), .when = When::Hook, .whenHook = &Address::WritesLines3To5},
    {.field = &F(Address::F_Addr4), .when = When::Hook, .whenHook = &Address::WritesLines3To5},
    {.field = &F(Address::F_Addr5), .when = When::Hook, .minVersion = platform::Currency::FromInt(6),
     .whenHook = &Address::WritesAddr5},
    {&F(Address::F_City)},
    {.write = &Address::WriteState},
    {&F(Address::F_PostalCode)},
    {.field = &F(Address::F_Country), .when = When::Hook, .whenHook = &Address::WritesLines3To5},
};

const Rule Address::kRules[] = {
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &Address::CheckLengths},
};

// Add, Mod and Ret share one body, so a change to the order or conditions in kBody alters all of
// them. The state's entry there has a write function and no field, because its tag depends on the
// session.
const RecordSchema Address::kSchema{
    .className = kObjectName,
    .objectType = voEnumListObjectType(0),
    .read = {},
    .add = {Address::kBody},
    .mod = {Address::kBody},
    .ret = {Address::kBody},
    .rules = Address::kRules,
    .readHook = &Address::ReadStateSpellings,
    .fields = Address::kFields,
    .empty = [](const Record& r) { return static_cast<const Address&>(r).IsEmpty(); },
    .make = [] { return std::shared_ptr<Record>(Address::Create()); },
};

Address::Address() : Record(kSchema) {}

std::shared_ptr<Address> Address::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Address>();
}

std::shared_ptr<pvErrors> Address::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// Each branch clears what the other one stores, so a value set after an object does not leave the
// old reference behind, nor the reverse. Only a weak reference is kept: the caller must keep the
// object alive.
void Address::SetUserData(const platform::Variant& v) {
  if (v.IsObject()) {
    userObject_ = v.ToObject();
    userIsObject_ = true;
    userData_ = platform::Variant();
  } else {
    userObject_.reset();
    userIsObject_ = false;
    userData_ = v;
  }
}

platform::Variant Address::UserData() const {
  // Once the object is gone, lock gives a null pointer and the caller gets a Variant made from it.
  // The flag is what tells this case from a plain value, since an expired reference alone could
  // not.
  if (userIsObject_) return platform::Variant(userObject_.lock());
  return userData_;
}

// An address with nothing but a note counts as empty, in line with a body that never writes the
// note. A field holding a single blank counts as filled.
bool Address::IsEmpty() const {
  return m_Addr1.empty() && m_Addr2.empty() && m_Addr3.empty() && m_Addr4.empty() && m_Addr5.empty() &&
         m_City.empty() && m_State.empty() && m_PostalCode.empty() && m_Country.empty();
}

void Address::MarkModified() {
  switch (state_) {
    // A New address stays New however often it is changed; turning it Dirty would lose the fact
    // that it was not yet Clean.
    case voObjectStateNew:
      return;
    case voObjectStateClean:
    case voObjectStateDirty:
      state_ = voObjectStateDirty;
      return;
    default:
      modQBObjLib::RaiseObjectError(kObjectName, msg::kUnknownAddressObjectState);
  }
}

void Address::Store(std::string& field, std::string v, int index) {
  // Comes first because it raises on an unknown state: the old value and the field's set mark then
  // stay as they were.
  MarkModified();
  field = std::move(v);
  MarkSet(kFields[index]);
}

void Address::SetLine1(std::string v) { Store(m_Addr1, std::move(v), F_Addr1); }
void Address::SetLine2(std::string v) { Store(m_Addr2, std::move(v), F_Addr2); }
void Address::SetLine3(std::string v) { Store(m_Addr3, std::move(v), F_Addr3); }
// Reading is gated like writing, so IsEmpty and CopyAddress use the members directly; through this
// getter they would raise in a session below 2.0.
const std::string& Address::Line4() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return m_Addr4;
}
void Address::SetLine4(std::string v) {
  // The gate stands before Store, so a refused let changes neither the value nor the state.
  modQBObjLib::RequireQBXMLVersion(2);
  Store(m_Addr4, std::move(v), F_Addr4);
}
const std::string& Address::Line5() const {
  modQBObjLib::RequireQBXMLVersion(6);
  return m_Addr5;
}
void Address::SetLine5(std::string v) {
  modQBObjLib::RequireQBXMLVersion(6);
  Store(m_Addr5, std::move(v), F_Addr5);
}
const std::string& Address::Note() const {
  modQBObjLib::RequireQBXMLVersion(6);
  return m_AddressNote;
}
void Address::SetNote(std::string v) {
  modQBObjLib::RequireQBXMLVersion(6);
  Store(m_AddressNote, std::move(v), F_AddressNote);
}
void Address::SetCity(std::string v) { Store(m_City, std::move(v), F_City); }
void Address::SetState(std::string v) { Store(m_State, std::move(v), F_State); }
void Address::SetPostalCode(std::string v) { Store(m_PostalCode, std::move(v), F_PostalCode); }
void Address::SetCountry(std::string v) { Store(m_Country, std::move(v), F_Country); }

void Address::CheckLineLength(std::string& line, const char* field) {
  if (line.empty()) return;
  // The line feed goes before the count: a line feed and 41 characters pass, while 42 characters
  // without one fail. The stored text itself is changed, without passing through Store, so the
  // state does not move.
  if (line.front() == '\n') line.erase(0, 1);
  // Counts characters, not bytes, so an accented letter that takes two bytes in UTF-8 uses up one
  // of the 41.
  if (platform::Utf8Length(line) > 41) Errors()->Add(err::kAddressLength, field, msg::kAddressLineLength);
}

// A New or Dirty address; the engine passes over a Clean one.
void Address::CheckLengths(Record& record) {
  auto& a = static_cast<Address&>(record);
  // The reference stays good after the returned pointer is gone, because errors_ holds the same
  // collection.
  auto& errors = *a.Errors();
  a.CheckLineLength(a.m_Addr1, "Line1");
  a.CheckLineLength(a.m_Addr2, "Line2");
  a.CheckLineLength(a.m_Addr3, "Line3");
  a.CheckLineLength(a.m_Addr4, "Line4");
  if (platform::Utf8Length(a.m_City) > 31) errors.Add(err::kAddressLength, "City", msg::kAddressCityLength);
  if (platform::Utf8Length(a.m_State) > 21) errors.Add(err::kAddressLength, "State", msg::kAddressStateLength);
  if (platform::Utf8Length(a.m_PostalCode) > 13)
    errors.Add(err::kAddressLength, "Postal Code", msg::kAddressPostalCodeLength);
  if (platform::Utf8Length(a.m_Country) > 31)
    errors.Add(err::kAddressLength, "Country", msg::kAddressCountryLength);
}

bool Address::Validate() { return ValidateRecord(*this); }

void Address::CopyAddress(Address& toAddress) const {
  // The gated lets would raise in an older session, so the version is asked first. At 5.0, Line4
  // is copied while Line5 and Note keep whatever toAddress already had. A Clean target becomes
  // Dirty even when the values are equal.
  const auto version = SessionState::Current().SessionQBXMLVersionNumber;
  toAddress.SetLine1(m_Addr1);
  toAddress.SetLine2(m_Addr2);
  toAddress.SetLine3(m_Addr3);
  if (version >= platform::Currency::FromInt(2)) toAddress.SetLine4(m_Addr4);
  if (version >= platform::Currency::FromInt(6)) {
    toAddress.SetLine5(m_Addr5);
    toAddress.SetNote(m_AddressNote);
  }
  toAddress.SetCity(m_City);
  toAddress.SetState(m_State);
  toAddress.SetPostalCode(m_PostalCode);
  toAddress.SetCountry(m_Country);
}

// Unknown children are reported as every record's are and passed over.
std::int32_t Address::FromDom(pugi::xml_node element) {
  ReadRecord(*this, element);
  return 0;
}

std::int32_t Address::WriteXml(xmlBldr& builder, bool includeAddr5) const {
  // The hooks receive only the record, so the argument reaches WritesAddr5 through this mutable
  // member. It must be set before WriteBody runs.
  includeAddr5_ = includeAddr5;
  WriteBody(*this, kSchema.add, builder);
  // Back to the default, so a body written from the schema without this method does not inherit
  // the last call's choice.
  includeAddr5_ = true;
  return 0;
}

void Address::CopyErrorsTo(const std::string& prefix, pvErrors& target) {
  Validate();
  for (const auto& e : *Errors()) target.Add(e->Number(), e->Field(), prefix + " " + e->Description());
}

}  // namespace Pavimo60
