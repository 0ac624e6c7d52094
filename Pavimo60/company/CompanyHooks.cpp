// The company's answers to the session (session/DomainHooks.h), and the
// global object's master-collection getters, which return the Company's
// members of the same name.
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/session/DomainHooks.h"
#include "Pavimo60/session/PavimoGlobals.h"

namespace Pavimo60 {

// The fresh Company is filled before it is handed out, so when LoadFromDom raises, the caller gets
// no half-read object.
std::shared_ptr<Company> ReadCompanyRecord(pugi::xml_node companyQueryRs) {
  auto company = Company::Create();
  company->LoadFromDom(companyQueryRs);
  return company;
}

// Preferences() makes the object on first use, and the same instance is loaded here and returned
// to later callers.
void ReadCompanyPreferences(Company& company, pugi::xml_node preferencesRet) {
  company.Preferences()->LoadFromDom(preferencesRet);
}

// The answer is dropped; the call matters only for what asking does inside Preferences.
void AskUnitsOfMeasure(Company& company) { company.Preferences()->IsUOMEnabled(); }

bool CompanyMultiCurrencyOn(Company& company) { return company.Preferences()->IsMultiCurrencyOn(); }

std::shared_ptr<Lists> CompanyLists(Company& company) { return company.Lists(); }

// Returns null for a slot whose type the library does not model yet, so callers must test the
// result.
std::shared_ptr<platform::Object> CompanyCollection(Company& company, CollectionSlot slot) {
  return company.Collection(slot);
}

#define PV_SLOT(property, list, ...)                                            \
  std::shared_ptr<Pavimo60::property> PavimoGlobals::property() {              \
    auto company = Company();                                                  \
    if (!company) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet); \
    return company->property();                                                \
  }
// Expands to nothing, so rows of this kind get no getter on the global object.
#define PV_COMPANY_SLOT(property, list, ...)
#include "Pavimo60/catalogue/RecordTypeRows.inc"

}  // namespace Pavimo60
