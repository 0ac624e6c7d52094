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

#include "Pavimo60/purchases/txnExpenseLine.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnItemLine.h"

namespace Pavimo60 {

class Vendor;

#define PV_ITEMRECEIPT_FIELDS(X)                                                     \
  X(Vendor, "VendorRef", Ref, None, voListVendors)                                   \
  X(PayablesAccount, "APAccountRef", Ref, None, voListAccounts)                      \
  X(Memo, "Memo", Text, Modify, 0)                                                   \
  X(ExchangeRate, "ExchangeRate", Single, InsertOnly, 0)                             \
  X(CurrencyRef, "CurrencyRef", Ref, None, voListCurrencies)

class ItemReceipt : public TxnRecord {
  PV_RECORD_FIELDS(PV_ITEMRECEIPT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<ItemReceipt> Create();
  ItemReceipt();
  ~ItemReceipt() override;

  // The lines; a receipt read without them reads them first through the
  // company's item receipts (header, unsaved edits and state kept).
  txnItemLines& ItemLines();
  txnExpenseLines& ExpenseLines();

  // Refused (0x800403EA) once the receipt is not New.
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);
  // Unknown or empty: 0x800407D3; nothing else changes.
  void SetVendor(const std::string& name);
  // Needs qbXML 2.0 (also the getter); unknown 0x800403F6, not payables
  // 0x800407F1.
  void SetAPAccount(const std::string& name);
  std::string APAccount() const;
  std::shared_ptr<::Pavimo60::Vendor> VendorObject() const;

  // Commits only the application fields; the number of errors it left.
  std::int32_t SaveDataExtensions(const std::string& ListOrTxnId) override;

 protected:
  void OnLineEvent(voEnumEventTypes, std::string&) override {}

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void CheckReceipt(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Rule kRules[];
  static const schema::Field* const kReadFields[];

  std::shared_ptr<txnItemLines> items_;
  std::shared_ptr<txnExpenseLines> expenses_;
};

class ItemReceipts : public TxnCollection {
 public:
  static const schema::TxnProfile kProfile;
  static std::shared_ptr<ItemReceipts> Create();
  ItemReceipts();

  std::shared_ptr<ItemReceipt> Item(const platform::Variant& vntIndexKey) const;

  // Needs qbXML 4.0 (0x800403ED, before anything else); master only
  // (0x800403FD). Memo, then RefNumber when given, TxnDate (0: today),
  // Vendor when given.
  std::shared_ptr<ItemReceipt> Add(const std::string& Vendor = {}, platform::OleDate TxnDate = {},
                                   const std::string& RefNumber = {}, const std::string& Memo = {});

  // A commit of all members is Commit().
  std::int32_t Commit2() = delete;
};

}  // namespace Pavimo60
