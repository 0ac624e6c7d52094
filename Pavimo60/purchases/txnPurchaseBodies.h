#pragma once
// The pieces the vendor documents share (bills, item receipts, ...): the
// vendor and payables-account lets, the line check of Validate and the
// empty link writer of a Mod. A document type passes its own field and
// setter rule; errors raise with Source "Pavimo:" and the type's class.
#include <memory>
#include <string>

#include "Pavimo60/records/RecordSchema.h"

namespace Pavimo60 {
class TxnRecord;
class txnItemLines;
class txnExpenseLines;
class xmlBldr;
}  // namespace Pavimo60

namespace Pavimo60::purchasebodies {

// The vendor let: a name that names no vendor (the empty one included)
// raises 0x800407D3 and changes nothing; otherwise the rule runs and the
// reference takes the name and the vendor's ListID. The vendor found.
std::shared_ptr<platform::Object> LetVendor(TxnRecord& doc, const schema::Field& field, const std::string& name,
                                            schema::Setter rule);

// The accounts-payable account let: needs qbXML 2.0 (0x800403ED); an
// unknown name (the empty one included) raises 0x800403F6, another kind of
// account 0x800407F1, both before the rule, so the account and the state
// stay as they were.
void LetPayablesAccount(TxnRecord& doc, const schema::Field& field, const std::string& name, schema::Setter rule);

// The checks of a New or Dirty vendor document: a vendor; each item and
// expense line validated (a failure in Errors under its number, counted per
// collection); trailing item lines with neither an item nor a link and
// trailing expense lines without an account dropped; at least one line or
// link. Lines read from QuickBooks but never fetched stand as QuickBooks
// holds them and are not checked.
void CheckVendorDocument(TxnRecord& doc, const std::string& vendor, txnItemLines& items, txnExpenseLines& expenses);

// A Mod never sends links: QuickBooks keeps the ones it reported.
void WriteNoLinks(const Record&, xmlBldr&);

}  // namespace Pavimo60::purchasebodies
