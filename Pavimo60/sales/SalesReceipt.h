#pragma once
// SalesReceipt and SalesReceipts: one QuickBooks sale paid on the spot and
// its collection.
//
// A loaded receipt refuses every rule setter on every version (0x800403EA)
// and has no Mod body; its state is its own (addresses and lines do not
// make it Dirty). It has no links, terms or receivables account, and needs
// no customer. A new receipt takes nothing from the company's preferences.
#include <memory>
#include <string>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/sales/SalesDocument.h"

namespace Pavimo60 {

class pvItemTax;

#define PV_SALESRECEIPT_FIELDS(X)                                                \
  PV_SALES_HEADER_FIELDS(X, InsertOnly)                                          \
  X(Template, "TemplateRef", Ref, InsertOnly, voListTemplates)                   \
  X(ShipTo, "ShipAddress", Aggregate, None, Pavimo60::Address)                   \
  X(IsPending, "IsPending", Bool, InsertOnly, 0)                                 \
  X(CheckNumber, "CheckNumber", Text, InsertOnly, 0)                             \
  X(PaymentMethod, "PaymentMethodRef", Ref, InsertOnly, voListPaymentMethods)    \
  X(ShipDate, "ShipDate", Date, InsertOnly, 0)                                   \
  X(ShipMethod, "ShipMethodRef", Ref, InsertOnly, voListShipMethods)             \
  X(Total, "TotalAmount", Currency, None, 0)                                     \
  X(AmountIncludesVAT, "AmountIncludesVAT", Bool, Modify, 0)                     \
  X(DepositToAccount, "DepositToAccountRef", Ref, None, voListAccounts)          \
  PV_TXN_TAX_TOTALS(X)

// The arguments of SalesReceipts::Add, in their order.
#define PV_SALESRECEIPT_ADD(X, A)                                                                         \
  X(Text, Customer, Own) X(Text, CheckNumber, Own) X(Text, RefNumber, Txn) X(Date, TxnDate, Txn)          \
  X(Text, DepositToAccount, Own) X(Text, PaymentMethod, Own) PV_SALES_ADDRESS_ARGS(A, Bill, BillTo)       \
  PV_SALES_ADDRESS_ARGS(A, Ship, ShipTo) X(Text, Class, Own) X(Text, CustomerMessage, Own)                \
  X(Date, DueDate, Own) X(Text, FOB, Own) X(Bool, IsPending, Own) X(Bool, IsToBePrinted, Own)             \
  X(Text, Memo, Own) X(Text, SalesRep, Own) X(Date, ShipDate, Own) X(Text, ShipMethod, Own)

class SalesReceipt : public SalesDocument {
  PV_RECORD_FIELDS(PV_SALESRECEIPT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<SalesReceipt> Create();
  SalesReceipt();

  // No check and no state change: the account may change on any receipt.
  void SetDepositToAccount(const std::string& name) { DepositToAccountRef().SetFullName(name); }

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void AfterRead(Record& r);
};

class SalesReceipts : public TxnCollectionOf<SalesReceipts, SalesReceipt> {
 public:
  static const schema::TxnProfile kProfile;

  PV_SALES_ADD(SalesReceipt, PV_SALESRECEIPT_ADD);
};

}  // namespace Pavimo60
