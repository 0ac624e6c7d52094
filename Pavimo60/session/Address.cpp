/*
 * Keeps one postal address with its change state and its list of problems. Values arrive through
 * the lets, which mark a read address Dirty, or through FromDom, which fills the fields directly
 * and leaves it Clean. Validate relies on that state, passing a Clean address without measuring
 * it, and CopyErrorsTo hands its findings to the owner's list. WriteXml sends the fields under
 * names that depend on the session's edition.
 */
#include "Pavimo60/session/Address.h"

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

namespace {
constexpr const char* kObjectName = "Address";
}

std::shared_ptr<Address> Address::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Address>();
}

std::shared_ptr<pvErrors> Address::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// The flag records which of the two stores is in use, because an expired weak pointer looks the
// same as one never set. Each branch empties the other store, so no earlier value lingers.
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
  // Once the object held here has been destroyed, lock gives a null pointer and the caller gets a
  // Variant made from that.
  if (userIsObject_) return platform::Variant(userObject_.lock());
  return userData_;
}

bool Address::IsEmpty() const {
  // Reads the fields themselves, as the Line4 and Line5 getters would raise in a session below
  // their qbXML version.
  return line1_.empty() && line2_.empty() && line3_.empty() && line4_.empty() && line5_.empty() &&
         city_.empty() && state_text_.empty() && postalCode_.empty() && country_.empty();
}

void Address::MarkModified() {
  switch (state_) {
    case voObjectStateNew:
      // A New address stays New however often it is edited, so it is not mistaken for a changed
      // one that was read before.
      return;
    case voObjectStateClean:
    case voObjectStateDirty:
      state_ = voObjectStateDirty;
      return;
    default:
      modQBObjLib::RaiseObjectError(kObjectName, msg::kUnknownAddressObjectState);
  }
}

void Address::SetLine1(std::string v) {
  MarkModified();
  line1_ = std::move(v);
}
void Address::SetLine2(std::string v) {
  MarkModified();
  line2_ = std::move(v);
}
void Address::SetLine3(std::string v) {
  MarkModified();
  line3_ = std::move(v);
}
const std::string& Address::Line4() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return line4_;
}
void Address::SetLine4(std::string v) {
  // The version check comes before MarkModified, so a refused let leaves both the state and the
  // text as they were.
  modQBObjLib::RequireQBXMLVersion(2);
  MarkModified();
  line4_ = std::move(v);
}
const std::string& Address::Line5() const {
  modQBObjLib::RequireQBXMLVersion(6);
  return line5_;
}
void Address::SetLine5(std::string v) {
  modQBObjLib::RequireQBXMLVersion(6);
  MarkModified();
  line5_ = std::move(v);
}
const std::string& Address::Note() const {
  modQBObjLib::RequireQBXMLVersion(6);
  return note_;
}
void Address::SetNote(std::string v) {
  modQBObjLib::RequireQBXMLVersion(6);
  MarkModified();
  note_ = std::move(v);
}
void Address::SetCity(std::string v) {
  MarkModified();
  city_ = std::move(v);
}
void Address::SetState(std::string v) {
  MarkModified();
  state_text_ = std::move(v);
}
void Address::SetPostalCode(std::string v) {
  MarkModified();
  postalCode_ = std::move(v);
}
void Address::SetCountry(std::string v) {
  MarkModified();
  country_ = std::move(v);
}

// Works on the stored line itself, so the dropped line feed is gone for good. Only one is dropped,
// and before measuring: a line feed followed by 41 characters passes, one followed by 42 is
// reported under the given field name.
void Address::CheckLineLength(std::string& line, const char* field) {
  if (line.empty()) return;
  if (line.front() == '\n') line.erase(0, 1);
  if (platform::Utf8Length(line) > 41) Errors()->Add(err::kAddressLength, field, msg::kAddressLineLength);
}

bool Address::Validate() {
  auto& errors = *Errors();
  // Cleared before the state is looked at, so a Clean address also loses the problems of an
  // earlier check.
  errors.Clear();
  if (state_ == voObjectStateClean) return true;
  CheckLineLength(line1_, "Line1");
  CheckLineLength(line2_, "Line2");
  CheckLineLength(line3_, "Line3");
  CheckLineLength(line4_, "Line4");
  if (platform::Utf8Length(city_) > 31) errors.Add(err::kAddressLength, "City", msg::kAddressCityLength);
  if (platform::Utf8Length(state_text_) > 21)
    errors.Add(err::kAddressLength, "State", msg::kAddressStateLength);
  if (platform::Utf8Length(postalCode_) > 13)
    errors.Add(err::kAddressLength, "Postal Code", msg::kAddressPostalCodeLength);
  if (platform::Utf8Length(country_) > 31)
    errors.Add(err::kAddressLength, "Country", msg::kAddressCountryLength);
  return errors.Count() == 0;
}

void Address::CopyAddress(Address& toAddress) const {
  const auto version = SessionState::Current().SessionQBXMLVersionNumber;
  toAddress.SetLine1(line1_);
  toAddress.SetLine2(line2_);
  toAddress.SetLine3(line3_);
  // Tested here because the let would raise in an older session and stop the copy halfway. At
  // qbXML 5.0, for example, Line4 is copied while Line5 and Note keep what the target had.
  if (version >= platform::Currency::FromInt(2)) toAddress.SetLine4(line4_);
  if (version >= platform::Currency::FromInt(6)) {
    toAddress.SetLine5(line5_);
    toAddress.SetNote(note_);
  }
  toAddress.SetCity(city_);
  toAddress.SetState(state_text_);
  toAddress.SetPostalCode(postalCode_);
  toAddress.SetCountry(country_);
}

std::int32_t Address::FromDom(pugi::xml_node element) {
  for (auto child : element.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string_view name = child.name();
    // Drops a namespace prefix, so a child named "x:City" is matched as "City".
    if (auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    std::string* field = nullptr;
    if (name == "Addr1") field = &line1_;
    else if (name == "Addr2") field = &line2_;
    else if (name == "Addr3") field = &line3_;
    else if (name == "Addr4") field = &line4_;
    else if (name == "Addr5") field = &line5_;
    else if (name == "City") field = &city_;
    else if (name == "State" || name == "Province" || name == "County") field = &state_text_;
    else if (name == "PostalCode") field = &postalCode_;
    else if (name == "Country") field = &country_;
    else if (name == "Note") field = &note_;
    if (field) *field = platform::xml::Text(child);
    else modQBObjLib::ReportUnknownField(kObjectName, std::string(msg::kUnknownFieldPrefix) + std::string(name));
  }
  // Set after the loop, which bypasses the lets and so neither checks versions nor marks changes.
  // A field whose element is absent keeps its former value.
  state_ = voObjectStateClean;
  return 0;
}

std::int32_t Address::WriteXml(xmlBldr& builder, bool includeAddr5) const {
  const auto& s = SessionState::Current();
  const bool employee = ownerType_ == voObjectTypeEmployee;
  builder.CreateElement("Addr1", line1_);
  builder.CreateElement("Addr2", line2_);
  if (!employee) {
    builder.CreateElement("Addr3", line3_);
    builder.CreateElement("Addr4", line4_);
    if (includeAddr5) builder.CreateElement("Addr5", line5_, platform::Currency::FromInt(6));
  }
  builder.CreateElement("City", city_);
  // The UK and Australian flags are tested first, so a session that also has the non-US flag set
  // still writes County rather than Province.
  const char* stateTag = (s.IsUKEdition || s.IsAustralianEdition) ? "County"
                         : s.IsNonUSEdition                      ? "Province"
                                                                 : "State";
  builder.CreateElement(stateTag, state_text_);
  builder.CreateElement("PostalCode", postalCode_);
  if (!employee) builder.CreateElement("Country", country_);
  return 0;
}

void Address::CopyErrorsTo(const std::string& prefix, pvErrors& target) {
  // Runs the check afresh so that the list matches the present fields. The target must not be this
  // address's own list, which the loop is walking while it adds.
  Validate();
  for (const auto& e : *Errors()) target.Add(e->Number(), e->Field(), prefix + " " + e->Description());
}

}  // namespace Pavimo60
