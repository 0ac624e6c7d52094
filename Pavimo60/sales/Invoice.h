#pragma once
// Invoice and Invoices: one QuickBooks invoice (its header, addresses, item
// lines, linked transactions and custom fields) and its collection, a
// schema with its hooks on the transaction extension of the record engine.
//
// A loaded invoice refuses changes on qbXML 2.0 and older (0x800403EA); the
// e-mail flag, Other, the VAT flag and the non-US tax totals are changed
// without that refusal. The lets of the customer, terms, AR account, tax
// item and tax codes resolve their entry and carry its consequences (the
// customer's terms, tax settings and addresses; due and discount dates;
// totals). Totals follow every line change.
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

// The arguments of Invoices::Add, in their order.
#define PV_INVOICE_ADD(X, A)                                                                               \
  X(Text, Customer, Own) X(Text, RefNumber, Txn) X(Date, TxnDate, Txn) X(Text, ARAccount, Own)             \
  PV_SALES_ADDRESS_ARGS(A, Bill, BillTo) PV_SALES_ADDRESS_ARGS(A, Ship, ShipTo) X(Text, Class, Own)        \
  X(Text, CustomerMessage, Own) X(Date, DueDate, Own) X(Text, FOB, Own) X(Bool, IsPending, Own)            \
  X(Bool, IsToBePrinted, Own) X(Text, Memo, Own) X(Text, PONumber, Own) X(Text, SalesRep, Own)             \
  X(Date, ShipDate, Own) X(Text, ShipMethod, Own)

class Invoice : public SalesDocument {
  PV_RECORD_FIELDS(PV_INVOICE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Invoice> Create();
  Invoice();
  ~Invoice() override;

  platform::Event<std::shared_ptr<pvItem>> NoQuantity;

  // Lets. The rule refuses a change of a loaded invoice on qbXML 2.0 and
  // older; the resolving lets raise with Source "Pavimo:Invoice".
  void SetCustomer(const std::string& name) override;
  void SetTerms(const std::string& name);
  void SetARAccount(const std::string& name);

  // File export: the invoice's terms, the company as a vendor and the
  // invoice as three query responses under one root. 0.
  std::int32_t SaveAsTolvik(const std::string& FilePath);

  // What a new invoice starts with: today's dates and the company's
  // preferences (a default that does not resolve is left empty and logged).
  void ApplyAddDefaults() override;

 protected:
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;

 private:
  void ApplyTerms();
  void RecalcTotals() override;
  static void CheckCurrencies(Record& r);
  static const schema::Rule kRules[];
};

class Invoices : public TxnCollectionOf<Invoices, Invoice> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). The receivables account (the company's
  // default when none is given), then the customer, so what it brings
  // (terms, tax settings, addresses) is in place, then only the values given.
  PV_SALES_ADD(Invoice, PV_INVOICE_ADD);

  // Numbering through a second session; stays False at qbXML 2.1 and older.
  bool AutoGenerateInvoiceNumbers() const { return autoNumbers_; }
  void SetAutoGenerateInvoiceNumbers(bool v);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
