#pragma once
// ItemReceipt and ItemReceipts: one QuickBooks item receipt (goods received
// from a vendor against the payables account: item and expense lines,
// links to the orders it receives) and its collection, a schema with its
// hooks on the transaction extension of the record engine.
//
// The receipt hears nothing from its lines (it keeps no total); TxnDate and
// ExchangeRate are set only while it is New, every other let makes a
// loaded receipt Dirty on any version. Its echo is empty. Its state is its
// own: the collection looks at both line collections itself. Receipts are
// added from qbXML 4.0 on; the collection has no Commit2.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/purchases/VendorDocument.h"

namespace Pavimo60 {

#define PV_ITEMRECEIPT_FIELDS(X) PV_VENDOR_HEADER_FIELDS(X, PayablesAccount, InsertOnly, Modify)

class ItemReceipt : public VendorDocument {
  PV_RECORD_FIELDS(PV_ITEMRECEIPT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<ItemReceipt> Create();
  ItemReceipt();
  ~ItemReceipt() override;

  // TxnDate (and ExchangeRate) are refused (0x800403EA) once the receipt
  // is not New; every other let makes a loaded receipt Dirty. A vendor
  // changes nothing else.

 protected:
  void OnLineEvent(voEnumEventTypes, std::string&) override {}

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
};

class ItemReceipts : public TxnCollectionOf<ItemReceipts, ItemReceipt> {
 public:
  static const schema::TxnProfile kProfile;

  // Needs qbXML 4.0 (0x800403ED, before anything else); master only
  // (0x800403FD). Memo, then RefNumber when given, TxnDate (0: today),
  // Vendor when given.
  std::shared_ptr<ItemReceipt> Add(const std::string& Vendor = {}, platform::OleDate TxnDate = {},
                                   const std::string& RefNumber = {}, const std::string& Memo = {});

  // A commit of all members is Commit().
  std::int32_t Commit2() = delete;
};

}  // namespace Pavimo60
