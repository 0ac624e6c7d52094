/*
 * Checks the calling thread's SessionState before a property is used or a request element is
 * written. The version tests go through Reaches, which reads the session number afresh on each
 * call, so a gate answers for the session as it stands at that moment. A refusal leaves by
 * platform::Raise, so callers run a gate before they change anything.
 */
#include "Pavimo60/session/VersionGates.h"

#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60::modQBObjLib {

namespace {

bool Reaches(std::int16_t N) {
  return SessionState::Current().SessionQBXMLVersionNumber >= platform::Currency::FromInt(N);
}

[[noreturn]] void RaiseNotSupported() {
  platform::Raise(err::kFeatureNotSupported, src::kPavimo, msg::kFeatureNotSupported);
}

}  // namespace

void RequireQBXMLVersion(std::int16_t N) {
  if (!Reaches(N)) RaiseNotSupported();
}

void MarkDirtyIfVersion(std::int16_t N, voEnumObjectState& state) {
  // Besides New, a state outside these two also returns here untouched and without a version test.
  if (state != voObjectStateClean && state != voObjectStateDirty) return;
  if (!Reaches(N)) RaiseNotSupported();
  state = voObjectStateDirty;
}

void RequirePersonalDataAccess() {
  auto& s = SessionState::Current();
  // Below version 2 the flag is not consulted, so its initial false refuses nobody there.
  if (Reaches(2) && !s.PersonalDataAccessAllowed)
    platform::Raise(err::kPersonalDataDenied, src::kPersonalData, "");
}

void RequireNonUSVersion(bool nonUSOnly) {
  if (!nonUSOnly) return;
  if (!SessionState::Current().IsNonUSEdition)
    platform::Raise(err::kNonUSOnly, src::kPavimoLower, msg::kNonUSOnly);
}

void WriteTaxIncluded(xmlBldr& builder, bool value) {
  const char* tag = Reaches(6) ? "IsTaxIncluded" : "AmountIncludesVAT";
  builder.CreateElement(tag, ModConvertDtypes::BoolToQBText(value));
}

bool IsTxnObjectType(std::int32_t objectType) { return ObjectTypeHas(objectType, kLibraryTxnType); }

}  // namespace Pavimo60::modQBObjLib
