#pragma once
// What the session and the record engine ask of the domain folders above
// them. Each routine is declared here and defined by the folder that owns the
// answer (company/, accounts/, payments/), so the lower layers name no header
// above them while the one library links the answers in.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <pugixml.hpp>

namespace platform {
class Object;
}

namespace Pavimo60 {

enum class CollectionSlot : std::int8_t;
class Company;
class Lists;
class pvListObject;

// company/CompanyHooks.cpp
// A new Company read from the CompanyQueryRs of a connect; raises what the
// read raises.
std::shared_ptr<Company> ReadCompanyRecord(pugi::xml_node companyQueryRs);
// The connect's PreferencesRet read into the company's preferences.
void ReadCompanyPreferences(Company& company, pugi::xml_node preferencesRet);
// Asks QuickBooks once whether units of measure are on (from qbXML 7.0).
void AskUnitsOfMeasure(Company& company);
bool CompanyMultiCurrencyOn(Company& company);
// The company's lists by collection key.
std::shared_ptr<Lists> CompanyLists(Company& company);
// The company's collection in a slot, made first where it is made on first
// use; none for a type the library does not model.
std::shared_ptr<platform::Object> CompanyCollection(Company& company, CollectionSlot slot);

// accounts/AccountHooks.cpp
// The account type of an account; none for any other object.
std::optional<std::int32_t> AccountTypeOf(const std::shared_ptr<pvListObject>& object);

// payments/BillPaymentForm.cpp
// The form QuickBooks shows for an existing bill payment ("BillPaymentCheck"
// or "BillPaymentCreditCard"); raises 0x80040407 when there is none.
std::string BillPaymentFormType(const std::string& txnId);

}  // namespace Pavimo60
