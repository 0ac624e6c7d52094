/*
 * Invoice-specific behaviour on top of SalesDocument: terms, balance, suggested discount and a
 * currency check, plus the collection that creates invoices. A line change arrives in OnLineEvent,
 * which runs RecalcTotals: the base class works out subtotal and tax, then the discount and the
 * balance are derived from the subtotal. Setting terms goes through ApplyTerms instead, which
 * counts the due and discount dates from the transaction date. Invoices::Add fills a document
 * through SetGiven between BeginAdd and EndAdd.
 */
#include "Pavimo60/sales/Invoice.h"

#include <cmath>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/AccountsArgs.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvItem.h"
#include "Pavimo60/session/pvItemTax.h"
#include "Pavimo60/session/pvTerm.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS Invoice
PV_RECORD_FIELD_TABLE(PV_INVOICE_FIELDS)
PV_AGGREGATE_GETTER(Invoice, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(Invoice, ShipTo, Pavimo60::Address)
#undef PV_CLASS

namespace {
using I = Invoice;
namespace sb = salesbodies;
const SessionState& S() { return SessionState::Current(); }
constexpr const char* kClassName = "Invoice";

// Currency from a double-precision result, half to even at the fourth decimal.
Currency Round4(double v) { return Currency::FromRaw(std::int64_t(std::nearbyint(v * 10000.0))); }

// Returns false and leaves currency untouched when the name does not resolve to a customer, so the
// caller can tell an unknown customer from one with an empty currency.
bool CurrencyOf(const std::string& name, std::string& currency) {
  auto c = std::dynamic_pointer_cast<::Pavimo60::Customer>(TxnRecord::Lookup(voListCustomers, name));
  if (!c) return false;
  currency = c->CurrencyType();
  return true;
}

// A line with a description or an amount is kept.
bool KeepLine(const txnItemLine& l) { return !l.Description().empty() || l.Amount() != Currency{}; }
}  // namespace

// Adds an error instead of raising, so it can stand beside the findings of CheckHeader. It needs a
// non-US edition and both sides resolved: an account or customer that is empty or unknown ends the
// check without an error, because there is nothing to compare.
void Invoice::CheckCurrencies(Record& r) {
  auto& i = static_cast<I&>(r);
  if (!S().IsNonUSEdition || i.ARAccount().empty() || i.Customer().empty()) return;
  auto account = std::dynamic_pointer_cast<Account>(Lookup(voListAccounts, i.ARAccount()));
  std::string customerCurrency;
  if (!account || !CurrencyOf(i.Customer(), customerCurrency)) return;
  if (account->CurrencyType() != customerCurrency)
    i.Errors()->Add(err::kCurrencyMismatch, "Customer", msg::kCurrencyMismatch);
}

const Rule Invoice::kRules[] = {
    // A New or Dirty invoice (its own state: a Clean one whose lines or
    // addresses changed is not checked); its links stand for lines.
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &SalesDocument::CheckHeader},
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &Invoice::CheckCurrencies},
};

// The Add and Mod carry the links the caller added (QuickBooks keeps the
// links it reported).
const RecordSchema Invoice::kSchema = SalesSchema<Invoice>(
    kClassName, voObjectTypeInvoice,
    {.taxItemWhen = &sb::USCompanyTaxItem, .sendsLinks = true, .echoesLinks = true}, [](RecordSchema& s) {
  s.rules = kRules;
  // In contrast to PartsState::Own on CreditMemo, changed lines and addresses count toward the
  // invoice's state; CheckHeader still goes by OwnState alone.
  s.partsState = PartsState::AnyPart;
});

std::shared_ptr<Invoice> Invoice::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Invoice>();
}

Invoice::Invoice()
    : SalesDocument(kSchema, FieldsOf<Invoice>(),
                    {.rule = Setter::AboveV2, .collection = CollectionSlot::Invoices, .keepsLine = &KeepLine,
                     .linksStandForLines = true, .takesPreferences = true}) {
  SalesTaxCodeRef();  // made now: the lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
}

// ---------------------------------------------------------------- totals

void Invoice::ApplyTerms() {
  auto term = std::dynamic_pointer_cast<pvTerm>(Lookup(voListTerms, TermsRef().FullName()));
  // Terms that do not resolve leave the dates and the discount as they were.
  if (!term) return;
  m_DueDate = term->CalculateDueDate(TxnDate());
  m_SuggestedDiscountDate = term->CalculateDiscountDate(TxnDate());
  // A percentage of the open balance, rounded to four decimals: 2 percent of 150.00 gives 3.00.
  m_SuggestedDiscountAmount = Round4(term->DiscountPercent().ToDouble() * m_BalanceRemaining.ToDouble() / 100.0);
}

void Invoice::RecalcTotals() {
  // The base call comes first because it stores the subtotal that both steps below read. With a
  // subtotal of 200.00, 50.00 applied and terms of 2 percent, the discount becomes 4.00 and the
  // balance 150.00.
  SalesDocument::RecalcTotals();
  if (auto term = std::dynamic_pointer_cast<pvTerm>(Lookup(voListTerms, TermsRef().FullName())))
    m_SuggestedDiscountAmount = Round4(m_Subtotal.ToDouble() * (term->DiscountPercent().ToDouble() / 100.0));
  m_BalanceRemaining = m_Subtotal - m_AppliedAmount;
}

// Replaces the base handler without calling it. A tax item contained in the header's raises an
// error here, where the base clears param, and warnings are passed on without asking the
// passesWarnings trait.
void Invoice::OnLineEvent(voEnumEventTypes id, std::string& param) {
  switch (id) {
    case voEventAmountChange: RecalcTotals(); break;
    case voEventItemTaxCodeQuery:
      if (TaxItem() && TaxItem()->ContainsTax(param)) RaiseError(err::kTaxItemInHeader, msg::kTaxItemInHeader);
      break;
    case voEventWarning: RaiseLineWarning(param); break;
    case voEventNoQuantity: {
      // param names the item, but NoQuantity hands out the item object, so nothing is raised
      // without a company or when the item list does not hold that name.
      auto company = S().Company;
      if (!company) break;
      auto items = modQBObjLib::ListCollection(voListItems);
      if (items && items->ItemExists(Variant(param)))
        NoQuantity.Raise(std::dynamic_pointer_cast<pvItem>(items->Item(Variant(param))));
      break;
    }
  }
}

// ---------------------------------------------------------------- file export

std::int32_t Invoice::SaveAsTolvik(const std::string& FilePath) {
  auto term = std::dynamic_pointer_cast<pvBase>(Lookup(voListTerms, TermsRef().FullName()));
  // Terms that do not resolve leave their response out: the file still
  // carries the company and the invoice.
  auto b = xmlBldr::Create();
  b->IOClear();
  // The second argument is fixed for each response: without terms, the company and the invoice
  // still go in with 2 and 3.
  if (term) b->InsertQueryRs(*term, 1);
  if (auto company = S().Company) company->XMLVendorQueryRs(*b, 2);
  b->InsertQueryRs(*this, 3);
  b->SaveToFile(FilePath);
  return 0;
}

// ---------------------------------------------------------------- Invoices

constinit const TxnProfile Invoices::kProfile =
    SalesProfile<Invoice>(kClassName, [](TxnProfile& p) { p.maxOnNameQueries = true; });

std::shared_ptr<Invoice> Invoices::Add(PV_SALES_ADD_PARAMS(PV_SALES_RECEIVABLE_ADD)) {
  using Doc = Invoice;
  auto doc = std::static_pointer_cast<Invoice>(BeginAdd());
  auto company = SessionState::Current().Company;
  // A company file without a receivables account leaves it empty (QuickBooks
  // then picks its own).
  std::string ar;
  // The company is asked only when the caller named no account. A ComponentError leaves ar empty
  // and the Add goes on; other exceptions still end it.
  if (ARAccount.empty() && company) try {
      ar = company->DefaultARAccount();
    } catch (const platform::ComponentError&) {
    }
  doc->SetGiven({{F(I::F_ARAccount), ar}});
  // A value refused here raises out of Add before EndAdd is reached.
  doc->SetGiven({PV_SALES_GIVEN_VALUES(PV_SALES_RECEIVABLE_ADD)});
  EndAdd(doc);
  return doc;
}

void Invoices::SetAutoGenerateInvoiceNumbers(bool v) { SetAutoNumbers(v); }

Variant Invoices::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace accountsargs;
  // One member name serves as getter and setter: without an argument the current flag is returned,
  // with one it is set and an empty Variant comes back. The name is matched without regard to
  // case.
  if (platform::IEquals(member, "AutoGenerateInvoiceNumbers")) {
    Variant v = a.Get(0, "AutoGenerateInvoiceNumbers");
    if (Omitted(v)) return Variant(AutoGenerateInvoiceNumbers());
    SetAutoGenerateInvoiceNumbers(v.ToBool());
    return {};
  }
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(Invoices)

}  // namespace Pavimo60
