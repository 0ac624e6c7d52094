/*
 * Supplies the fields, checks and session tests that the concrete name types build their schemas
 * from. Most of it is static functions taking a Record, which they cast to NameEntity, so they may
 * only be used in schemas of derived types.
 */
#include "Pavimo60/names/NameEntity.h"

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

#define PV_CLASS NameEntity
PV_RECORD_FIELD_TABLE(PV_NAMEENTITY_FIELDS)
#undef PV_CLASS

namespace {
const schema::Field* const kNameReadFields[] = {
    &ListObject::kListID,         &ListObject::kTimeCreated, &ListObject::kTimeModified,
    &ListObject::kEditSequence,   &ListObject::kName,        &ListObject::kUserData,
    &F(NameEntity::F_IsActive),     &F(NameEntity::F_Salutation),
    &F(NameEntity::F_FirstName),    &F(NameEntity::F_MiddleName),
    &F(NameEntity::F_LastName),     &F(NameEntity::F_Suffix),
    &F(NameEntity::F_Phone),        &F(NameEntity::F_AltPhone),
    &F(NameEntity::F_Email),        &F(NameEntity::F_AccountNumber),
};
}  // namespace

const std::span<const schema::Field* const> NameEntity::kRead = kNameReadFields;

// Sets the flag directly, without MarkSet, so the default of true does not count as set by the
// caller.
NameEntity::NameEntity(const schema::RecordSchema& s, schema::Setter isActiveRule)
    : ListObject(s), isActiveRule_(isActiveRule) {
  m_IsActive = true;
}

// The rule is checked before the store, so a refused change leaves the flag untouched.
void NameEntity::SetIsActive(bool v) {
  if (isActiveRule_ != schema::Setter::None) CheckSetter(isActiveRule_);
  m_IsActive = v;
  MarkSet(F(F_IsActive));
}

void NameEntity::AddressRead(Record&, Address& address) {
  if (address.ObjectState() != voObjectStateClean) address.SetObjectState(voObjectStateClean);
}

bool NameEntity::LastNameDiffers(const Record& r) {
  auto& n = static_cast<const NameEntity&>(r);
  return n.m_LastName != n.m_FirstName;
}

// A last name over 25 characters is left to the length rule, so it does not get a second error
// here.
void NameEntity::CheckLastNameNotFirst(Record& r) {
  auto& n = static_cast<NameEntity&>(r);
  if (platform::Utf8Length(n.m_LastName) <= 25 && !LastNameDiffers(r))
    n.Errors()->Add(err::kLastNameSameAsFirst, "Last Name", msg::kLastNameSameAsFirst);
}

bool NameEntity::IsUSEdition(const Record&) { return !SessionState::Current().IsNonUSEdition; }

bool NameEntity::BelowV3(const Record&) {
  return SessionState::Current().SessionQBXMLVersionNumber < platform::Currency::FromInt(3);
}

// A non-US edition is decided first. Otherwise version 7 answers false without touching the
// company, and the null test guards the call to Preferences.
bool NameEntity::CurrenciesApply() {
  auto& s = SessionState::Current();
  if (s.IsNonUSEdition) return true;
  if (s.SessionQBXMLVersionNumber < platform::Currency::FromInt(8) || !s.Company) return false;
  return s.Company->Preferences()->IsMultiCurrencyOn();
}

void NameEntity::CheckAddressOnce(Record& r, Address& address, const char* field) {
  if (!address.Validate()) static_cast<NameEntity&>(r).Errors()->Add(err::kAddress, field, msg::kAddress);
}

}  // namespace Pavimo60
