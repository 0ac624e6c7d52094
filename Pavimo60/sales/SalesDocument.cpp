/*
 * Shared header logic for sales documents: checked setters, values copied from the customer, tax
 * and totals, and the checks on header and lines. Derived classes supply a table of field pointers
 * and a set of traits, and the code asks these instead of the concrete type; a null field pointer
 * means the document has no such field. Setters check first, then write, then recalculate. Line
 * events and setters that affect the subtotal or tax meet in the virtual RecalcTotals, which reads
 * the lines and goes on to RecalcSalesTax.
 */
#include "Pavimo60/sales/SalesDocument.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvItemTax.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/pvTerm.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using platform::Currency;
using platform::Variant;
using schema::Setter;

// The base class receives the lines collection; lines_ is a typed second pointer to what it holds.
// fields is kept by address, so the table must outlive the document.
SalesDocument::SalesDocument(const schema::RecordSchema& schema, const Fields& fields, const Traits& traits)
    : TxnRecord(schema, std::make_shared<txnItemLines>(schema.objectType)), fields_(&fields), traits_(traits) {
  lines_ = std::static_pointer_cast<txnItemLines>(LinesShared(0));
}

SalesDocument::~SalesDocument() = default;

void SalesDocument::ShareHeaderTaxCode(std::shared_ptr<pvListObjectRef> code) {
  lines_->SetHeaderTaxCode(std::move(code));
}

// Callers get the lines through the read step; the methods here use lines_ directly and so do not
// trigger it.
txnItemLines& SalesDocument::ItemLines() {
  ReadLinesOnFirstUse(traits_.collection);
  return *lines_;
}

// ---------------------------------------------------------------- lets

void SalesDocument::SetTxnDate(platform::OleDate d) {
  LetChecked(kTxnDate, Variant(d), traits_.rule);
}

void SalesDocument::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), traits_.rule); }

void SalesDocument::SetSalesTaxItem(const std::string& name) {
  // All refusals come before the first write, so a rejected name leaves the item, the percentage
  // and the tax as they were. An empty name is accepted: it clears the reference and sets the
  // percentage to zero.
  CheckSetter(traits_.rule);
  auto tax = std::dynamic_pointer_cast<pvItemTax>(Lookup(voListItems, name));
  if (!name.empty() && !tax) RaiseError(err::kSalesTaxCodeMissing, msg::kSalesTaxCodeMissing);
  if (tax && salesbodies::TaxItemInLines(*tax, *lines_)) RaiseError(err::kTaxItemInLines, msg::kTaxItemInLines);
  fields_->salesTaxItem->ref(*this)->SetFullName(name);
  fields_->salesTaxPercentage->set(*this, Variant(tax ? tax->TaxRate() : Currency{}));
  RecalcSalesTax();
}

void SalesDocument::SetSalesTaxCode(const std::string& name) {
  CheckSetter(traits_.rule);
  auto code = std::dynamic_pointer_cast<::Pavimo60::SalesTaxCode>(Lookup(voListSalesTaxCodes, name));
  if (!name.empty() && !code) RaiseError(err::kSalesTaxCodeMissing, msg::kSalesTaxCodeMissing);
  // An empty name keeps the last known taxability. Dropping the pending flag stops RecalcSalesTax
  // from looking the code up again and replacing the value set here.
  if (code) taxCodeIsTaxable_ = code->IsTaxable();
  taxabilityPending_ = false;
  // The lines share this reference: each re-resolves its own code.
  fields_->salesTaxCode->ref(*this)->SetFullName(name);
  // Handing the lines the reference they already have looks idle, but it must follow the name
  // change above: it is what makes them resolve their codes again, before the totals are taken.
  lines_->SetHeaderTaxCode(lines_->HeaderTaxCode());
  RecalcTotals();
}

void SalesDocument::SetCDNCustomerTaxCode(const std::string& name) {
  // The edition is checked ahead of the setter rule and the name, so a US edition is refused
  // whatever the name is.
  modQBObjLib::RequireNonUSVersion(true);
  CheckSetter(traits_.rule);
  if (!name.empty() && !Lookup(voListTaxCodes, name)) RaiseError(err::kSalesTaxCodeMissing, msg::kSalesTaxCodeMissing);
  fields_->cdnCustomerTaxCode->ref(*this)->SetFullName(name);
  RecalcTotals();
}

// Applies the given values in a fixed order: receivables account, customer, then the rest as
// listed. SetCustomer copies the customer's addresses, terms and tax settings, so it must run
// before values the caller gave explicitly; an address text given along with a customer then
// replaces the copied one.
void SalesDocument::SetGiven(std::initializer_list<Given> values) {
  auto set = [&](const Given& g) {
    if (g.address) (g.address->*g.addressLet)(*g.text);
    else if (g.field == fields_->customer) SetCustomer(*g.text);
    else if (g.field == fields_->arAccount) LetARAccount(*g.field, *g.text);
    else if (g.field == &kRefNumber) SetRefNumber(*g.text);
    else if (g.field == &kTxnDate) SetTxnDate(g.date);
    else LetChecked(*g.field, g.value, g.field->setter);
  };
  // The test of g.field matters for documents without a receivables account: there a null field
  // would equal the null arAccount, and an entry without a field would be taken for a leading one
  // and skipped in the last pass.
  auto leads = [&](const Given& g) { return g.field && (g.field == fields_->arAccount || g.field == fields_->customer); };
  for (const schema::Field* lead : {fields_->arAccount, fields_->customer})
    for (const auto& g : values)
      if (lead && g.given && g.field == lead) set(g);
  for (const auto& g : values)
    if (g.given && !leads(g)) set(g);
}

void SalesDocument::LetARAccount(const schema::Field& field, const std::string& name) {
  CheckSetter(traits_.rule);
  auto account = std::dynamic_pointer_cast<Account>(Lookup(voListAccounts, name));
  // Unlike the tax setters, an empty name gets no exemption: it has to resolve to an account.
  if (!account) RaiseError(err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
  if (account->AccountType() != qbAccountsReceivable) RaiseError(err::kNeedARAccount, msg::kNeedARAccount);
  field.ref(*this)->SetFullName(name);
  field.ref(*this)->SetListID(account->ListID());
}

// The counterpart of LetARAccount for checking a whole document: it collects errors instead of
// raising, and lets an empty name pass.
void SalesDocument::CheckARAccount(const std::string& name, pvErrors& errors) {
  if (name.empty()) return;
  auto account = std::dynamic_pointer_cast<Account>(Lookup(voListAccounts, name));
  if (!account) errors.Add(err::kBadAccount, "ARAccount", msg::kBadAccount);
  else if (account->AccountType() != qbAccountsReceivable)
    errors.Add(err::kNeedARAccount, "ARAccount", msg::kNeedARAccount);
}

void SalesDocument::SetIsToBeEmailed(bool v) {
  modQBObjLib::RequireQBXMLVersion(6);
  LetChecked(*fields_->isToBeEmailed, Variant(v), Setter::Modify);
}

void SalesDocument::SetOther(const std::string& v) {
  modQBObjLib::RequireQBXMLVersion(6);
  LetChecked(*fields_->other, Variant(v), Setter::Modify);
}

// Runs a setter for a default value so that a refusal does not stop the new document: a
// ComponentError is logged, if there is a log, and goes no further. Other exceptions pass through.
void SalesDocument::ApplyDefault(const std::string& value, void (SalesDocument::*let)(const std::string&),
                                 const char* what) {
  if (value.empty()) return;
  try {
    (this->*let)(value);
  } catch (const platform::ComponentError& e) {
    if (auto log = SessionState::Current().DBLog)
      log->LogEntry(e.Number, std::string(Schema().className) + ": default " + what + " \"" + value +
                                  "\" left empty: " + e.Description);
  }
}

// ---------------------------------------------------------------- totals

void SalesDocument::RecalcSalesTax() {
  // The taxability of a code is looked up once, on the first calculation that needs it. A code
  // that does not resolve counts as not taxable.
  if (taxabilityPending_) {
    taxabilityPending_ = false;
    auto code = std::dynamic_pointer_cast<::Pavimo60::SalesTaxCode>(
        Lookup(voListSalesTaxCodes, fields_->salesTaxCode->get(*this).ToString()));
    taxCodeIsTaxable_ = code && code->IsTaxable();
  }
  taxItem_ = std::dynamic_pointer_cast<pvItemTax>(Lookup(voListItems, fields_->salesTaxItem->get(*this).ToString()));
  Currency tax;
  // tax stays zero unless there is a tax item and the header code is taxable, and that zero is
  // stored too, so an earlier tax does not linger.
  if (taxItem_ && taxCodeIsTaxable_) tax = taxItem_->CalculateTax(lines_->TaxableTotal());
  fields_->salesTaxTotal->set(*this, Variant(tax));
}

void SalesDocument::SetCustomer(const std::string& name) {
  std::shared_ptr<platform::Object> entry;
  if (!LetResolved(*fields_->customer, name, Resolve::LookupFirst, traits_.rule, err::kInvalidCustomer,
                   msg::kInvalidCustomer, entry))
    return;
  auto c = std::dynamic_pointer_cast<Customer>(entry);
  if (!c) return;  // no customer: nothing to copy
  // TakeTerms is virtual so that a derived class can add its own steps; Invoice sends it through
  // SetTerms and gets its dates and discount recalculated.
  if (fields_->terms) TakeTerms(c->Terms());
  if (traits_.taxCodeByEdition && SessionState::Current().IsNonUSEdition) {
    SetCDNCustomerTaxCode(c->CDNTaxCode());
  } else {
    // The code goes first: it settles the taxability that the item's tax calculation uses.
    SetSalesTaxCode(c->SalesTaxCode());
    SetSalesTaxItem(c->SalesTaxItem());
  }
  c->BillTo().CopyAddress(static_cast<Address&>(*fields_->billTo->part(*this)));
  c->ShipTo().CopyAddress(static_cast<Address&>(*fields_->shipTo->part(*this)));
}

// Returns false when LetResolved does not take the name, which tells Invoice::SetTerms to skip
// ApplyTerms. The due date is set here only for documents whose traits ask for it.
bool SalesDocument::LetTerms(const std::string& name) {
  std::shared_ptr<platform::Object> entry;
  if (!LetResolved(*fields_->terms, name, Resolve::LookupFirst, traits_.rule, err::kTermMissing, msg::kTermMissing,
                   entry))
    return false;
  if (auto term = std::dynamic_pointer_cast<pvTerm>(entry); term && traits_.termsSetDueDate)
    fields_->dueDate->set(*this, Variant(term->CalculateDueDate(TxnDate())));
  return true;
}

void SalesDocument::OnLineEvent(voEnumEventTypes id, std::string& param) {
  switch (id) {
    case voEventAmountChange: RecalcTotals(); break;
    // A tax item the header's holds is refused by the line itself.
    case voEventItemTaxCodeQuery:
      if (TaxItem() && TaxItem()->ContainsTax(param)) param.clear();
      break;
    case voEventWarning:
      if (traits_.passesWarnings) RaiseLineWarning(param);
      break;
    default: break;
  }
}

void SalesDocument::RaiseLineWarning(const std::string& param) {
  // The event carries the warning code as text: "12" becomes 12, and text that is not a number
  // becomes 0.
  std::int32_t code = std::int32_t(platform::ParseInt(param).value_or(0));
  Warning.Raise(code, modQBObjLib::EnumToText(code, voeWarnings));
}

void SalesDocument::AfterReadHeader(Record& r) {
  auto& d = static_cast<SalesDocument&>(r);
  d.fields_->billTo->part(d)->SetObjectState(voObjectStateClean);
  d.fields_->shipTo->part(d)->SetObjectState(voObjectStateClean);
  d.TaxabilityFromLoadedCode();
}

void SalesDocument::CheckHeader(Record& r) {
  auto& d = static_cast<SalesDocument&>(r);
  if (d.OwnState() == voObjectStateClean) return;
  auto errors = d.Errors();
  if (d.fields_->arAccount) CheckARAccount(d.fields_->arAccount->get(d).ToString(), *errors);
  if (d.traits_.requiresCustomer && d.fields_->customer->get(d).ToString().empty())
    errors->Add(err::kInvalidCustomer, "Customer", msg::kInvalidCustomer);
  // This must run before Count is read below, so that a line dropped for failing keepsLine no
  // longer counts. The number walked goes into the error as text.
  std::size_t walked = salesbodies::CheckItemLines(*d.lines_, *errors, d.traits_.keepsLine);
  // Where links stand for lines, as on an invoice, no lines and one link pass; no lines and no
  // links give the error.
  if (d.lines_->Count() == 0 && !(d.traits_.linksStandForLines && d.LinkedTxns().Count() != 0))
    errors->Add(err::kNoLines, platform::IntToText(std::int64_t(walked)), msg::kNoLines);
}

void SalesDocument::ApplyAddDefaults() {
  TxnRecord::ApplyAddDefaults();
  if (!traits_.takesPreferences) return;
  // Both dates start at the transaction date, even without a company to ask for preferences.
  fields_->dueDate->set(*this, Variant(TxnDate()));
  fields_->shipDate->set(*this, Variant(TxnDate()));
  auto company = SessionState::Current().Company;
  if (!company) return;
  auto prefs = company->Preferences();
  // The two tax defaults go through ApplyDefault because their setters can raise; the other
  // preferences are written straight to the fields.
  ApplyDefault(prefs->DefaultTaxableSalesTaxCode(), &SalesDocument::SetSalesTaxCode, "sales tax code");
  fields_->fob->set(*this, Variant(prefs->DefaultFOB()));
  ApplyDefault(prefs->DefaultItemSalesTax(), &SalesDocument::SetSalesTaxItem, "sales tax item");
  fields_->shipMethod->set(*this, Variant(prefs->DefaultShipMethod()));
  fields_->isToBePrinted->set(*this, Variant(prefs->IsMarkedToBePrinted()));
}

void SalesDocument::RecalcTotals() {
  const Currency subtotal = lines_->Total();
  fields_->subtotal->set(*this, Variant(subtotal));
  RecalcSalesTax();
  // Only documents with a running total field get one: a subtotal of 200.00 and tax of 16.00 store
  // 216.00. The tax has to be recalculated before this sum.
  if (traits_.runningTotal)
    traits_.runningTotal->set(*this, Variant(subtotal + fields_->salesTaxTotal->get(*this).ToCurrency()));
}

}  // namespace Pavimo60
