/*
 * Gives the vendor documents their shared behaviour: line collections read on demand, lets that
 * resolve a name against the company's lists, and the check of vendor and lines. The vendor and
 * account lets look up first, then apply the change rule, and store last, so a refusal leaves the
 * document as it was. The public line getters may have to read the lines first, while the check
 * works on the collections as they stand. The reader hook fills the links that the check may
 * accept in place of lines.
 */
#include "Pavimo60/purchases/VendorDocument.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

const schema::Field* const kReadFields[] = {
    PV_TXN_READ_HEADER, &TxnRecord::kLines1,    &TxnRecord::kLines2,
};

// A link alone is enough to keep an item line; a description alone is not.
bool KeepItemLine(const txnItemLine& l) { return !l.Item().empty() || !l.LinkedTxnId().empty(); }
bool KeepExpenseLine(const txnExpenseLine& l) { return !l.Account().empty(); }

}  // namespace

const std::span<const schema::Field* const> VendorDocument::kRead = kReadFields;

VendorDocument::VendorDocument(const schema::RecordSchema& schema, const Fields& fields, Rules rules,
                               CollectionSlot collection)
    : TxnRecord(schema, std::make_shared<txnItemLines>(schema.objectType),
                std::make_shared<txnExpenseLines>(schema.objectType)),
      fields_(&fields),
      rules_(rules),
      collection_(collection) {
  // Relies on the order given to TxnRecord above: collection 0 is the item lines, 1 the expense
  // lines. The static casts are unchecked, so the two orders must change together.
  items_ = std::static_pointer_cast<txnItemLines>(LinesShared(0));
  expenses_ = std::static_pointer_cast<txnExpenseLines>(LinesShared(1));
}

VendorDocument::~VendorDocument() = default;

txnItemLines& VendorDocument::ItemLines() {
  ReadLinesOnFirstUse(collection_);
  return *items_;
}

txnExpenseLines& VendorDocument::ExpenseLines() {
  ReadLinesOnFirstUse(collection_);
  return *expenses_;
}

// ---------------------------------------------------------------- lets

void VendorDocument::SetTxnDate(platform::OleDate d) {
  LetChecked(kTxnDate, Variant(d), rules_.txnDate);
  // Reached only when the let was accepted, so a refused date derives nothing.
  DateChanged();
}

void VendorDocument::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), rules_.other); }

namespace {
// Keeps the name as the caller gave it, takes the ListID only from an entry that is a
// pvListObject, and then marks the field as set.
void Store(TxnRecord& doc, const schema::Field& field, const std::string& name, const platform::Object& entry) {
  auto& ref = *field.ref(doc);
  ref.SetFullName(name);
  if (auto* listed = dynamic_cast<const pvListObject*>(&entry)) ref.SetListID(listed->ListID());
  doc.MarkSet(field);
}
}  // namespace

void VendorDocument::SetVendor(const std::string& name) {
  auto vendor = std::dynamic_pointer_cast<::Pavimo60::Vendor>(Lookup(voListVendors, name));
  if (!vendor) RaiseError(err::kVendorMissing, msg::kVendorMissing);
  // The lookup comes before the rule, so an unknown vendor reports kVendorMissing even where the
  // rule would refuse the change.
  CheckSetter(rules_.other);
  Store(*this, *fields_->vendor, name, *vendor);
  VendorChanged(*vendor);
}

std::shared_ptr<::Pavimo60::Vendor> VendorDocument::VendorObject() const {
  return std::dynamic_pointer_cast<::Pavimo60::Vendor>(Lookup(voListVendors, fields_->vendor->get(*this).ToString()));
}

void VendorDocument::SetAPAccount(const std::string& name) {
  modQBObjLib::RequireQBXMLVersion(2);
  auto account = std::dynamic_pointer_cast<Account>(Lookup(voListAccounts, name));
  if (!account) RaiseError(err::kBadAccount, msg::kBadAccount);
  if (account->AccountType() != qbAccountsPayable) RaiseError(err::kNeedAPAccount, msg::kNeedAPAccount);
  CheckSetter(rules_.other);
  Store(*this, *fields_->payablesAccount, name, *account);
}

std::string VendorDocument::APAccount() const {
  modQBObjLib::RequireQBXMLVersion(2);
  return fields_->payablesAccount->get(*this).ToString();
}

// ---------------------------------------------------------------- bodies and rules

void VendorDocument::CheckDocument(Record& r) { static_cast<VendorDocument&>(r).CheckVendorAndLines(&KeepItemLine, true); }

void VendorDocument::CheckVendorAndLines(bool (*keepItem)(const txnItemLine&), bool read) {
  if (OwnState() == voObjectStateClean) return;
  auto errors = Errors();
  if (fields_->vendor->get(*this).ToString().empty()) errors->Add(err::kVendorRequired, "Vendor", msg::kVendorRequired);
  // The vendor has been checked by now even if the lines were never read; only the line checks are
  // skipped.
  if (read && LinesNotLoaded() && !TxnId().empty()) return;
  salesbodies::CheckItemLines(*items_, *errors, keepItem);
  // Expense lines are checked as item lines are: trailing ones without an
  // account never reach QuickBooks.
  std::size_t walked = 0, lastUsed = 0;
  for (const auto& l : *expenses_) {
    ++walked;
    auto& line = static_cast<txnExpenseLine&>(*l);
    bool failed = !line.ValidateLine();
    if (failed) errors->Add(err::kValidateFailed, platform::IntToText(std::int64_t(walked)), msg::kValidateFailed);
    if (failed || KeepExpenseLine(line)) lastUsed = walked;
  }
  while (expenses_->Count() > lastUsed) expenses_->RecordLines::Remove(expenses_->Count());
  // walked still counts the dropped lines: two blank expense lines give the error field "2"
  // although none is left.
  if (items_->Count() == 0 && expenses_->Count() == 0 && !(read && LinkedTxns().Count() != 0))
    errors->Add(err::kNoLines, platform::IntToText(std::int64_t(walked)), msg::kNoLines);
}

namespace {
const schema::Rule kDocumentRules[] = {
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &VendorDocument::CheckDocument},
};
}  // namespace
const std::span<const schema::Rule> VendorDocument::kRules = kDocumentRules;

bool VendorDocument::ReadLinkedTxn(Record& r, pugi::xml_node child) {
  if (std::string_view(child.name()) != "LinkedTxn") return false;
  static_cast<VendorDocument&>(r).LinkedTxns().AddFromDom(child);
  return true;
}

}  // namespace Pavimo60
