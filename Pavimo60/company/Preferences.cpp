/*
 * Reads a preferences reply into typed fields by way of a table that maps each element name to a
 * conversion and a place to store the result. LoadFromDom walks the groups, ReadGroup finds the
 * row for each child element, converts the text by the row's kind and calls the row's function.
 * Reading also changes the current session, since the personal data flag is copied there.
 * Unit-of-measure support is not part of that reply: IsUOMEnabled queries for it when first asked
 * and remembers the answer by company path.
 */
#include "Pavimo60/company/Preferences.h"

#include <string_view>

#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

// Selects the conversion ReadGroup applies to an element before the row's function stores it. Ref
// and FullNameOf read the element's children instead of its own text.
enum class PrefKind { Bool, Text, Int16, Currency, Date, Enum, Ref, FullNameOf };

// Each row fills exactly one of the two function pointers: ref for PrefKind::Ref, store for the
// other kinds. ReadGroup calls them without a null test, so a row whose kind and pointer disagree
// would call through null.
struct PrefField {
  const char* element;
  PrefKind kind;
  std::int32_t table;  // Enum only
  // Where the value goes; set receives the element (not only its text).
  void (*store)(Preferences&, const Variant&);
  pvListObjectRef* (*ref)(Preferences&);
};

}  // namespace

// Field table: one row per element that sets a field.
struct PreferenceFields {
// The lambdas reach private members because they sit inside PreferenceFields, which Preferences
// names as a friend. They capture nothing, which is what lets them convert to plain function
// pointers. The conv given here should suit the type ReadGroup wraps for the row's kind, such as
// ToInt with Int16.
#define PV_PREF_STORE(member, conv) [](Preferences& p, const Variant& v) { p.member = v.conv(); }
// Hands out a bare pointer for immediate use; the Preferences object keeps ownership.
#define PV_PREF_REF(member) [](Preferences& p) { return p.member.get(); }
  // Rows are found by element name alone, whatever group the element came in, and the first match
  // wins. An element name can therefore have only one row, even if two groups were to use it.
  static constexpr PrefField kRows[] = {
      {"IsAutomaticLoginAllowed", PrefKind::Bool, 0, PV_PREF_STORE(isAutomaticLoginAllowed_, ToBool), nullptr},
      {"AutomaticLoginUserName", PrefKind::Text, 0, PV_PREF_STORE(automaticLoginUserName_, ToString), nullptr},
      {"IsPersonalDataAccessAllowed", PrefKind::Bool, 0,
       [](Preferences& p, const Variant& v) {
         p.isSensitiveDataAccessAllowed_ = v.ToBool();
         // Other code can read this flag from the session without holding a Preferences object, so
         // both copies are set together.
         SessionState::Current().PersonalDataAccessAllowed = p.isSensitiveDataAccessAllowed_;
       },
       nullptr},
      {"IsUsingAccountNumbers", PrefKind::Bool, 0, PV_PREF_STORE(isUsingAccountNumbers_, ToBool), nullptr},
      {"IsRequiringAccounts", PrefKind::Bool, 0, PV_PREF_STORE(isRequiringAccounts_, ToBool), nullptr},
      {"IsUsingClassTracking", PrefKind::Bool, 0, PV_PREF_STORE(isUsingClassTracking_, ToBool), nullptr},
      {"IsUsingAuditTrail", PrefKind::Bool, 0, PV_PREF_STORE(isUsingAuditTrail_, ToBool), nullptr},
      {"IsAssigningJournalEntryNumbers", PrefKind::Bool, 0, PV_PREF_STORE(isAssigningJournalNumbers_, ToBool), nullptr},
      {"ClosingDate", PrefKind::Date, 0, PV_PREF_STORE(closingDate_, ToDate), nullptr},
      {"HomeCurrencyRef", PrefKind::FullNameOf, 0, PV_PREF_STORE(homeCurrency_, ToString), nullptr},
      {"AnnualInterestRate", PrefKind::Currency, 0, PV_PREF_STORE(annualInterestRate_, ToCurrency), nullptr},
      {"MinFinanceCharge", PrefKind::Currency, 0, PV_PREF_STORE(minimumFinanceCharge_, ToCurrency), nullptr},
      {"GracePeriod", PrefKind::Int16, 0, PV_PREF_STORE(gracePeriod_, ToInt), nullptr},
      {"FinanceChargeAccountRef", PrefKind::Ref, 0, nullptr, PV_PREF_REF(financeChargeAccount_)},
      {"IsAssessingForOverdueCharges", PrefKind::Bool, 0, PV_PREF_STORE(isAssessingForOverdueCharges_, ToBool), nullptr},
      {"CalculateChargesFrom", PrefKind::Enum, voeCalculateChargesFrom, PV_PREF_STORE(calculateChargesFrom_, ToLong), nullptr},
      {"IsMarkedToBePrinted", PrefKind::Bool, 0, PV_PREF_STORE(isMarkedToBePrinted_, ToBool), nullptr},
      {"IsUsingEstimates", PrefKind::Bool, 0, PV_PREF_STORE(isUsingEstimates_, ToBool), nullptr},
      {"IsUsingProgressInvoicing", PrefKind::Bool, 0, PV_PREF_STORE(isUsingProgressInvoicing_, ToBool), nullptr},
      {"IsPrintingItemsWithZeroAmounts", PrefKind::Bool, 0, PV_PREF_STORE(isPrintingItemsWithZeroAmounts_, ToBool), nullptr},
      {"IsUsingInventory", PrefKind::Bool, 0, PV_PREF_STORE(isUsingInventory_, ToBool), nullptr},
      {"DaysBillsAreDue", PrefKind::Int16, 0, PV_PREF_STORE(daysBillsAreDue_, ToInt), nullptr},
      {"IsAutomaticallyUsingDiscounts", PrefKind::Bool, 0, PV_PREF_STORE(isAutomaticallyUsingDiscounts_, ToBool), nullptr},
      {"DefaultDiscountAccountRef", PrefKind::Ref, 0, nullptr, PV_PREF_REF(defaultDiscountAccount_)},
      {"AgingReportBasis", PrefKind::Enum, voeAgingReportBasis, PV_PREF_STORE(agingReportBasis_, ToLong), nullptr},
      {"SummaryReportBasis", PrefKind::Enum, voeSummaryReportBasis, PV_PREF_STORE(summaryReportBasis_, ToLong), nullptr},
      {"DefaultShipMethodRef", PrefKind::Ref, 0, nullptr, PV_PREF_REF(defaultShipMethod_)},
      {"DefaultFOB", PrefKind::Text, 0, PV_PREF_STORE(defaultFOB_, ToString), nullptr},
      {"DefaultMarkup", PrefKind::Currency, 0, PV_PREF_STORE(defaultMarkup_, ToCurrency), nullptr},
      {"IsTrackingReimbursedExpensesAsIncome", PrefKind::Bool, 0, PV_PREF_STORE(isTrackingReimbursedExpensesAsIncome_, ToBool), nullptr},
      {"IsAutoApplyingPayments", PrefKind::Bool, 0, PV_PREF_STORE(isAutoApplyingPayments_, ToBool), nullptr},
      {"DefaultItemSalesTaxRef", PrefKind::Ref, 0, nullptr, PV_PREF_REF(defaultItemSalesTax_)},
      {"PaySalesTax", PrefKind::Enum, voePaySalesTax, PV_PREF_STORE(paySalesTax_, ToLong), nullptr},
      {"DefaultTaxableSalesTaxCodeRef", PrefKind::Ref, 0, nullptr, PV_PREF_REF(defaultTaxableSalesTaxCode_)},
      {"DefaultNonTaxableSalesTaxCodeRef", PrefKind::Ref, 0, nullptr, PV_PREF_REF(defaultNonTaxableSalesTaxCode_)},
      {"FirstDayOfWeek", PrefKind::Enum, voeDayOfWeek,
       [](Preferences& p, const Variant& v) {
         // No row reads a time tracking switch of its own; the arrival of a first day of the week
         // is what turns the flag on.
         p.timeTrackingEnabled_ = true;
         p.firstDayOfWeek_ = v.ToLong();
       },
       nullptr},
      {"IsMultiCurrencyOn", PrefKind::Bool, 0, PV_PREF_STORE(isMultiCurrencyOn_, ToBool), nullptr},
  };
#undef PV_PREF_STORE
#undef PV_PREF_REF
};

namespace {

// Only children of these groups are read. A new group needs its name here as well as rows in the
// field table, or its elements are never reached.
constexpr std::string_view kGroups[] = {
    "AccountingPreferences",        "FinanceChargePreferences", "JobsAndEstimatesPreferences",
    "PurchasesAndVendorsPreferences", "ReportsPreferences",     "SalesAndCustomersPreferences",
    "SalesTaxPreferences",          "TimeTrackingPreferences",  "CurrentAppAccessRights",
    "MultiCurrencyPreferences",
};

// Elements QuickBooks sends that the preferences do not keep.
constexpr std::string_view kSkipped[] = {
    "IsUsingMulticurrency", "IsUsingUnitsOfMeasure", "IsUsingForeignPricesOnItems",
    "ForeignCurrencyRef",
};

template <class R, std::size_t N>
bool Contains(const R (&list)[N], std::string_view name) {
  for (auto& n : list)
    if (n == name) return true;
  return false;
}

// Drops a namespace prefix, so "x:ClosingDate" and "ClosingDate" both give "ClosingDate". The
// result is a view into the node's own name and must not outlive the document.
std::string_view LocalName(pugi::xml_node n) {
  std::string_view name = n.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void LogUnknownValue(std::string_view element, std::string_view text) {
  auto log = SessionState::Current().DBLog;
  // The database log is optional; without it the unknown value passes unrecorded.
  if (!log) return;
  log->LogEntry(err::kInvalidEnumString,
                "Preferences: " + std::string(element) + " \"" + std::string(text) +
                    "\" is not a known value; the default is kept");
}

}  // namespace

std::shared_ptr<Preferences> Preferences::Create() { return std::make_shared<Preferences>(); }

// Creates the six references up front, so the getters and the table's Ref rows can use them
// without a null test. Each is told which list it points into, and loading later fills these same
// objects in place.
Preferences::Preferences()
    : financeChargeAccount_(pvListObjectRef::Create()),
      defaultDiscountAccount_(pvListObjectRef::Create()),
      defaultShipMethod_(pvListObjectRef::Create()),
      defaultItemSalesTax_(pvListObjectRef::Create()),
      defaultTaxableSalesTaxCode_(pvListObjectRef::Create()),
      defaultNonTaxableSalesTaxCode_(pvListObjectRef::Create()) {
  defaultDiscountAccount_->SetListType(voListAccounts);
  financeChargeAccount_->SetListType(voListAccounts);
  defaultShipMethod_->SetListType(voListShipMethods);
  defaultItemSalesTax_->SetListType(voListItems);
  defaultTaxableSalesTaxCode_->SetListType(voListSalesTaxCodes);
  defaultNonTaxableSalesTaxCode_->SetListType(voListSalesTaxCodes);
}

Preferences::~Preferences() = default;

// The version is tested on each read, not while loading, so a session that is too old raises here
// even though the preferences themselves loaded.
bool Preferences::IsAutomaticLoginAllowed() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return isAutomaticLoginAllowed_;
}
std::string Preferences::AutomaticLoginUserName() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return automaticLoginUserName_;
}
bool Preferences::IsSensitiveDataAccessAllowed() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return isSensitiveDataAccessAllowed_;
}

// The account, ship method, sales tax item and tax code getters return just the name from the
// reference; its other parts are not offered by this class.
std::string Preferences::FinanceChargeAccount() const { return financeChargeAccount_->FullName(); }
std::string Preferences::DefaultDiscountAccount() const { return defaultDiscountAccount_->FullName(); }
std::string Preferences::DefaultShipMethod() const { return defaultShipMethod_->FullName(); }
std::string Preferences::DefaultItemSalesTax() const { return defaultItemSalesTax_->FullName(); }
std::string Preferences::DefaultTaxableSalesTaxCode() const {
  return defaultTaxableSalesTaxCode_->FullName();
}
std::string Preferences::DefaultNonTaxableSalesTaxCode() const {
  return defaultNonTaxableSalesTaxCode_->FullName();
}

// Nothing is reset first: a field whose element is absent keeps the value it had, which on a new
// object is its default.
void Preferences::LoadFromDom(pugi::xml_node preferencesRet) {
  for (auto group : platform::xml::ChildElements(preferencesRet)) {
    auto name = LocalName(group);
    if (Contains(kGroups, name)) ReadGroup(group);
    else modQBObjLib::ReportUnknownField("Preferences", std::string(msg::kUnknownFieldPrefix) + std::string(name));
  }
}

// Does not test the group's own name; LoadFromDom has done that before calling.
void Preferences::ReadGroup(pugi::xml_node group) {
  for (auto child : platform::xml::ChildElements(group)) {
    auto name = LocalName(child);
    const PrefField* field = nullptr;
    for (const auto& row : PreferenceFields::kRows)
      if (name == row.element) {
        field = &row;
        break;
      }
    if (!field) {
      // Elements known to be dropped pass silently, and other unmatched names are reported. Either
      // way reading goes on with the next element.
      if (!Contains(kSkipped, name))
        modQBObjLib::ReportUnknownField("Preferences", std::string(msg::kUnknownFieldPrefix) + std::string(name));
      continue;
    }
    std::string text = platform::xml::Text(child);
    switch (field->kind) {
      // The text is converted to the row's type first and then wrapped again for the store
      // function. A GracePeriod of "30" becomes the 16-bit number 30, and the row's ToInt puts it
      // in gracePeriod_.
      case PrefKind::Bool: field->store(*this, Variant(Variant(text).ToBool())); break;
      case PrefKind::Text: field->store(*this, Variant(text)); break;
      case PrefKind::Int16: field->store(*this, Variant(Variant(text).ToInt())); break;
      case PrefKind::Currency: field->store(*this, Variant(ModConvertDtypes::TextToCurrency(text))); break;
      case PrefKind::Date: field->store(*this, Variant(ModConvertDtypes::TextToDate(text))); break;
      // The reference reads the whole element itself, so it gets the node and not the text.
      case PrefKind::Ref: field->ref(*this)->FromDom(child); break;
      case PrefKind::FullNameOf:
        // The reference's name, never its ListID, whatever order its parts come in.
        if (auto full = platform::xml::Child(child, "FullName"))
          field->store(*this, Variant(platform::xml::Text(full)));
        break;
      case PrefKind::Enum: {
        // A value a newer QuickBooks added is no reason to fail the connect.
        std::int32_t code = 0;
        try {
          code = modQBObjLib::TextToEnum(text, field->table);
        } catch (const platform::ComponentError& e) {
          // Only an unknown enumeration text is tolerated; other errors from the lookup go on to
          // the caller.
          if (e.Number != err::kInvalidEnumString) throw;
          LogUnknownValue(name, text);
          // Leaves the switch before the store call, so the zero in code never overwrites the
          // field.
          break;
        }
        field->store(*this, Variant(code));
        break;
      }
    }
  }
}

// Switching to another company file changes the session's path and so causes a new query. A repeat
// call for the same path returns the remembered answer, which means that a unit set added in the
// meantime is not noticed. On a new object both paths are empty when no company is open, so the
// answer is false without a query.
bool Preferences::IsUOMEnabled() {
  auto& s = SessionState::Current();
  if (s.CompanyPath == uomCompanyPath_) return uomEnabled_;
  uomCompanyPath_ = s.CompanyPath;
  auto b = xmlBldr::Create();
  // The status filter is "any", so a company whose unit sets are all inactive still counts as
  // using them.
  auto doc = b->QuerySingleExecute(RequestOf("UnitOfMeasureSet"),
                                   modQBObjLib::EnumToText(qbStatusAny, voeActiveStatus),
                                   "ActiveStatus", 1, voObjectTypeUnitOfMeasure);
  // One returned set is enough for a yes. The error number is tested first, so the reply is
  // examined only when the query succeeded; a reported error counts as no and is remembered like
  // any other answer.
  uomEnabled_ = b->ErrNumber() == 0 &&
                platform::xml::Child(FirstResponseElement(*doc), "UnitOfMeasureSetRet");
  return uomEnabled_;
}

}  // namespace Pavimo60
