#pragma once
// Invoice and Invoices: one QuickBooks invoice and its collection.
//
// A loaded invoice refuses changes on qbXML 2.0 and older (0x800403EA); the
// VAT flag is changed without that refusal. Terms bring the due and discount
// dates and the suggested discount; the balance and the discount follow
// every line change. A new invoice takes the company's preferences.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/sales/SalesDocument.h"
#include "platform/runtime/Event.h"

namespace Pavimo60 {

class pvItem;
class pvItemTax;

#define PV_INVOICE_FIELDS(X)                                                           \
  PV_SALES_HEADER_FIELDS(X, AboveV2)                                                   \
  X(ARAccount, "ARAccountRef", Ref, None, voListAccounts)                              \
  X(Template, "TemplateRef", Ref, AboveV2, voListTemplates)                            \
  X(ShipTo, "ShipAddress", Aggregate, None, Pavimo60::Address)                         \
  X(IsPending, "IsPending", Bool, AboveV2, 0)                                          \
  X(IsFinanceCharge, "IsFinanceCharge", Bool, None, 0)                                 \
  X(PONumber, "PONumber", Text, AboveV2, 0)                                            \
  X(Terms, "TermsRef", Ref, None, voListTerms)                                         \
  X(ShipDate, "ShipDate", Date, AboveV2, 0)                                            \
  X(ShipMethod, "ShipMethodRef", Ref, AboveV2, voListShipMethods)                      \
  X(AppliedAmount, "AppliedAmount", Currency, None, 0)                                 \
  X(BalanceRemaining, "BalanceRemaining", Currency, None, 0)                           \
  X(SuggestedDiscountAmount, "SuggestedDiscountAmount", Currency, None, 0)             \
  X(SuggestedDiscountDate, "SuggestedDiscountDate", Date, None, 0)                     \
  X(IsPaid, "IsPaid", Bool, None, 0)                                                   \
  PV_TXN_TAX_TOTALS(X)                                                                 \
  X(AmountIncludesVAT, "AmountIncludesVAT", Bool, Modify, 0)                           \
  X(BalanceRemainingInHomeCurrency, "BalanceRemainingInHomeCurrency", Currency, None, 0)

class Invoice : public SalesDocument {
  PV_RECORD_FIELDS(PV_INVOICE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Invoice> Create();
  Invoice();

  platform::Event<std::shared_ptr<pvItem>> NoQuantity;

  void SetTerms(const std::string& name) {
    if (LetTerms(name)) ApplyTerms();
  }
  void SetARAccount(const std::string& name) { LetARAccount(F(F_ARAccount), name); }

  // File export: the invoice's terms, the company as a vendor and the
  // invoice as three query responses under one root. 0.
  std::int32_t SaveAsTolvik(const std::string& FilePath);

 protected:
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;
  void TakeTerms(const std::string& name) override { SetTerms(name); }

 private:
  void ApplyTerms();
  void RecalcTotals() override;
  static void CheckCurrencies(Record& r);
  static const schema::Rule kRules[];
};

class Invoices : public TxnCollectionOf<Invoices, Invoice> {
 public:
  static const schema::TxnProfile kProfile;

  // The company's receivables account when none is given.
  PV_SALES_ADD(Invoice, PV_SALES_RECEIVABLE_ADD);

  // Numbering through a second session; stays False at qbXML 2.1 and older.
  bool AutoGenerateInvoiceNumbers() const { return autoNumbers_; }
  void SetAutoGenerateInvoiceNumbers(bool v);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
