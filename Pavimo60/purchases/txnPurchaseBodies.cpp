/*
 * Shares the vendor, payables account and line rules among purchase documents. The two lets look a
 * name up and test the entry before they ask the document's CheckSetter, so a failed lookup raises
 * with the document unchanged. CheckVendorDocument instead collects its findings in the document's
 * Errors and also trims unused trailing lines.
 */
#include "Pavimo60/purchases/txnPurchaseBodies.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/purchases/txnExpenseLine.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "Pavimo60/sales/txnLinkedTransactions.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::purchasebodies {

namespace {

[[noreturn]] void Raise(const TxnRecord& doc, ErrNum number, const char* message) {
  platform::Raise(number, std::string(src::kClassSetterPrefix) + doc.Schema().className, message);
}

void Store(TxnRecord& doc, const schema::Field& field, const std::string& name, const platform::Object& entry) {
  auto& ref = *field.ref(doc);
  ref.SetFullName(name);
  // The name is kept as the caller gave it; the ListID comes from the entry found.
  if (auto* listed = dynamic_cast<const pvListObject*>(&entry)) ref.SetListID(listed->ListID());
  doc.MarkSet(field);
}

// Validates each line in order and drops the trailing ones that neither
// failed nor are kept; the number of lines examined.
template <class Line>
std::size_t CheckLines(RecordLines& lines, pvErrors& errors, bool (*keep)(const Line&)) {
  std::size_t walked = 0, lastUsed = 0;
  for (const auto& l : lines) {
    ++walked;
    auto& line = static_cast<Line&>(*l);
    bool failed = !line.ValidateLine();
    if (failed) errors.Add(err::kValidateFailed, platform::IntToText(std::int64_t(walked)), msg::kValidateFailed);
    if (failed || keep(line)) lastUsed = walked;
  }
  while (lines.Count() > lastUsed) lines.Remove(lines.Count());
  return walked;
}

bool KeepItemLine(const txnItemLine& l) { return !l.Item().empty() || !l.LinkedTxnId().empty(); }
// An amount without an account does not keep a line.
bool KeepExpenseLine(const txnExpenseLine& l) { return !l.Account().empty(); }

}  // namespace

std::shared_ptr<platform::Object> LetVendor(TxnRecord& doc, const schema::Field& field, const std::string& name,
                                            schema::Setter rule) {
  auto vendor = TxnRecord::Lookup(voListVendors, name);
  if (!vendor) Raise(doc, err::kVendorMissing, msg::kVendorMissing);
  doc.CheckSetter(rule);
  Store(doc, field, name, *vendor);
  return vendor;
}

void LetPayablesAccount(TxnRecord& doc, const schema::Field& field, const std::string& name, schema::Setter rule) {
  modQBObjLib::RequireQBXMLVersion(2);
  auto account = std::dynamic_pointer_cast<Account>(TxnRecord::Lookup(voListAccounts, name));
  // A name not found and an entry that is no Account both end here as null.
  if (!account) Raise(doc, err::kBadAccount, msg::kBadAccount);
  if (account->AccountType() != qbAccountsPayable) Raise(doc, err::kNeedAPAccount, msg::kNeedAPAccount);
  doc.CheckSetter(rule);
  Store(doc, field, name, *account);
}

void CheckVendorDocument(TxnRecord& doc, const std::string& vendor, txnItemLines& items, txnExpenseLines& expenses) {
  // A Clean document is skipped whole: no errors are added and no lines are dropped.
  if (doc.OwnState() == voObjectStateClean) return;
  auto errors = doc.Errors();
  if (vendor.empty()) errors->Add(err::kVendorRequired, "Vendor", msg::kVendorRequired);
  // Lines still unread say nothing about whether the saved document has any, so only the vendor is
  // checked.
  if (doc.LinesNotLoaded() && !doc.TxnId().empty()) return;
  CheckLines<txnItemLine>(items, *errors, &KeepItemLine);
  // Only the expense count is kept, taken before trimming: two blank expense lines and nothing
  // else report kNoLines with field "2".
  std::size_t walked = CheckLines<txnExpenseLine>(expenses, *errors, &KeepExpenseLine);
  if (items.Count() == 0 && expenses.Count() == 0 && doc.LinkedTxns().Count() == 0)
    errors->Add(err::kNoLines, platform::IntToText(std::int64_t(walked)), msg::kNoLines);
}

void WriteNoLinks(const Record&, xmlBldr&) {}

}  // namespace Pavimo60::purchasebodies
