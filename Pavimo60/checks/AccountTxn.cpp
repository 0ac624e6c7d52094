/*
 * Keeps a transaction's amount in step with its item and expense lines, and applies the change
 * rule given at construction to its date, number and tax code. Line events reach OnLineEvent,
 * which recomputes the amount and stores it through the concrete type's own field table.
 * ShareHeaderTaxCode has to run before LetSalesTaxCode, which renames the shared reference in
 * place.
 */
#include "Pavimo60/checks/AccountTxn.h"

#include "Pavimo60/purchases/txnPurchaseLines.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using platform::Variant;
using schema::Setter;

AccountTxn::AccountTxn(const schema::RecordSchema& schema, const Fields& fields, Setter rule,
                       CollectionSlot collection)
    : TxnRecord(schema, std::make_shared<txnItemLines>(schema.objectType),
                std::make_shared<txnExpenseLines>(schema.objectType)),
      fields_(&fields),
      rule_(rule),
      collection_(collection) {
  // The unchecked casts rely on the order of the base constructor's arguments: item lines first,
  // expense lines second.
  items_ = std::static_pointer_cast<txnItemLines>(LinesShared(0));
  expenses_ = std::static_pointer_cast<txnExpenseLines>(LinesShared(1));
}

AccountTxn::~AccountTxn() = default;

txnItemLines& AccountTxn::ItemLines() {
  ReadLinesOnFirstUse(collection_);
  return *items_;
}

txnExpenseLines& AccountTxn::ExpenseLines() {
  ReadLinesOnFirstUse(collection_);
  return *expenses_;
}

void AccountTxn::SetTxnDate(platform::OleDate d) {
  LetChecked(kTxnDate, Variant(d), rule_);
}

void AccountTxn::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), rule_); }

void AccountTxn::ShareHeaderTaxCode(std::shared_ptr<pvListObjectRef> code) {
  items_->TxnLines::SetHeaderTaxCode(std::move(code));
}

void AccountTxn::LetSalesTaxCode(const schema::Field& field, const std::string& name) {
  CheckSetter(rule_);
  // An empty name skips the lookup; an unknown one raises before the reference, lines or amount
  // change.
  if (!name.empty() && !Lookup(voListSalesTaxCodes, name))
    RaiseError(err::kSalesTaxCodeMissing, msg::kSalesTaxCodeMissing);
  // The lines share this reference: each re-derives its own code.
  field.ref(*this)->SetFullName(name);
  items_->SetHeaderTaxCode(items_->HeaderTaxCode());
  MarkSet(field);
  RecalcAmount();
}

void AccountTxn::AfterReadAddress(Record& r) {
  auto& t = static_cast<AccountTxn&>(r);
  t.fields_->address->part(t)->SetObjectState(voObjectStateClean);
}

// Takes the held lines directly, not through ItemLines(), so recalculating doesn't trigger the
// first-use read.
void AccountTxn::RecalcAmount() { fields_->amount->set(*this, Variant(purchaselines::Amount(*items_, *expenses_))); }

void AccountTxn::OnLineEvent(voEnumEventTypes id, std::string&) {
  if (id == voEventAmountChange) RecalcAmount();
}

}  // namespace Pavimo60
