#pragma once
// Preferences: the company file's preferences as QuickBooks reports them
// (accounting, finance charges, jobs and estimates, purchases, reports,
// sales, sales tax, time tracking, multicurrency, and the access rights the
// file granted this application). Read once per connection; read-only.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvListObjectRef;

class Preferences : public virtual platform::Object {
 public:
  static std::shared_ptr<Preferences> Create();
  Preferences();
  ~Preferences() override;
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // These three need qbXML 2.0 (0x800403ED on an older session).
  bool IsAutomaticLoginAllowed() const;
  std::string AutomaticLoginUserName() const;
  bool IsSensitiveDataAccessAllowed() const;
  voEnumObjectState ObjectState() const { return voObjectStateNew; }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }

  bool IsUsingAccountNumbers() const { return isUsingAccountNumbers_; }
  bool IsRequiringAccounts() const { return isRequiringAccounts_; }
  bool IsUsingClassTracking() const { return isUsingClassTracking_; }
  bool IsUsingAuditTrail() const { return isUsingAuditTrail_; }
  bool IsAssigningJournalNumbers() const { return isAssigningJournalNumbers_; }
  platform::OleDate ClosingDate() const { return closingDate_; }
  // The FullName of the home currency reference.
  const std::string& HomeCurrency() const { return homeCurrency_; }
  platform::Currency AnnualInterestRate() const { return annualInterestRate_; }
  platform::Currency MinimumFinanceCharge() const { return minimumFinanceCharge_; }
  std::int16_t GracePeriod() const { return gracePeriod_; }
  std::string FinanceChargeAccount() const;
  bool IsAssessingForOverdueCharges() const { return isAssessingForOverdueCharges_; }
  voEnumCalculateChargesFrom CalculateChargesFrom() const { return voEnumCalculateChargesFrom(calculateChargesFrom_); }
  bool IsMarkedToBePrinted() const { return isMarkedToBePrinted_; }
  bool IsUsingEstimates() const { return isUsingEstimates_; }
  bool IsUsingProgressInvoicing() const { return isUsingProgressInvoicing_; }
  bool IsPrintingItemsWithZeroAmounts() const { return isPrintingItemsWithZeroAmounts_; }
  bool IsUsingInventory() const { return isUsingInventory_; }
  std::int16_t DaysBillsAreDue() const { return daysBillsAreDue_; }
  bool IsAutomaticallyUsingDiscounts() const { return isAutomaticallyUsingDiscounts_; }
  std::string DefaultDiscountAccount() const;
  voEnumAgingReportBasis AgingReportBasis() const { return voEnumAgingReportBasis(agingReportBasis_); }
  voEnumSummaryReportBasis SummaryReportBasis() const { return voEnumSummaryReportBasis(summaryReportBasis_); }
  std::string DefaultShipMethod() const;
  const std::string& DefaultFOB() const { return defaultFOB_; }
  platform::Currency DefaultMarkup() const { return defaultMarkup_; }
  bool IsTrackingReimbursedExpensesAsIncome() const { return isTrackingReimbursedExpensesAsIncome_; }
  bool IsAutoApplyingPayments() const { return isAutoApplyingPayments_; }
  std::string DefaultItemSalesTax() const;
  voEnumPaySalesTax PaySalesTax() const { return voEnumPaySalesTax(paySalesTax_); }
  std::string DefaultTaxableSalesTaxCode() const;
  std::string DefaultNonTaxableSalesTaxCode() const;
  voEnumDayOfWeek FirstDayOfWeek() const { return voEnumDayOfWeek(firstDayOfWeek_); }
  bool TimeTrackingEnabled() const { return timeTrackingEnabled_; }
  // Whether the company file uses units of measure: asked of QuickBooks once
  // per company path (false with no company path, nothing sent).
  bool IsUOMEnabled();
  bool IsMultiCurrencyOn() const { return isMultiCurrencyOn_; }

  // Library only. Reads a PreferencesRet: each accepted group is read, any
  // other is passed over. A value that does not convert leaves the reader;
  // an enumeration text the tables do not know keeps the field's default
  // and is written to the database log.
  void LoadFromDom(pugi::xml_node preferencesRet);
  void ReadGroup(pugi::xml_node group);

 private:
  friend struct PreferenceFields;

  bool isAutomaticLoginAllowed_ = false;
  std::string automaticLoginUserName_;
  bool isSensitiveDataAccessAllowed_ = false;
  platform::Variant userData_;
  bool isUsingAccountNumbers_ = false;
  bool isRequiringAccounts_ = false;
  bool isUsingClassTracking_ = false;
  bool isUsingAuditTrail_ = false;
  bool isAssigningJournalNumbers_ = false;
  platform::OleDate closingDate_;
  std::string homeCurrency_;
  platform::Currency annualInterestRate_;
  platform::Currency minimumFinanceCharge_;
  std::int16_t gracePeriod_ = 0;
  bool isAssessingForOverdueCharges_ = false;
  std::int32_t calculateChargesFrom_ = 0;
  bool isMarkedToBePrinted_ = false;
  bool isUsingEstimates_ = false;
  bool isUsingProgressInvoicing_ = false;
  bool isPrintingItemsWithZeroAmounts_ = false;
  bool isUsingInventory_ = false;
  std::int16_t daysBillsAreDue_ = 0;
  bool isAutomaticallyUsingDiscounts_ = false;
  std::int32_t agingReportBasis_ = 0;
  std::int32_t summaryReportBasis_ = 0;
  std::string defaultFOB_;
  platform::Currency defaultMarkup_;
  bool isTrackingReimbursedExpensesAsIncome_ = false;
  bool isAutoApplyingPayments_ = false;
  std::int32_t paySalesTax_ = 0;
  std::int32_t firstDayOfWeek_ = 0;
  bool timeTrackingEnabled_ = false;
  bool isMultiCurrencyOn_ = false;
  std::shared_ptr<pvListObjectRef> financeChargeAccount_;
  std::shared_ptr<pvListObjectRef> defaultDiscountAccount_;
  std::shared_ptr<pvListObjectRef> defaultShipMethod_;
  std::shared_ptr<pvListObjectRef> defaultItemSalesTax_;
  std::shared_ptr<pvListObjectRef> defaultTaxableSalesTaxCode_;
  std::shared_ptr<pvListObjectRef> defaultNonTaxableSalesTaxCode_;
  bool uomEnabled_ = false;
  std::string uomCompanyPath_;
};

}  // namespace Pavimo60
