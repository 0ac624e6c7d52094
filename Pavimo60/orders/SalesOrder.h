#pragma once
// SalesOrder and SalesOrders: one QuickBooks sales order (what a customer
// ordered: item lines that know how much was invoiced and whether they were
// closed by hand, the invoices made from it) and its collection.
//
// A loaded order refuses changes on sessions older than qbXML 3.0
// (0x800403EA, Source "SalesOrder"); RefNumber is changed on any version.
// The flags go out as "true" or "false", all but IsTaxIncluded ("1" or "0").
// A new order takes the company's preferences. TotalAmount is the lines'
// subtotal plus the sales tax.
//
// The collection keys loaded members by TxnID, asks for links in every query
// the collection's switch allows (GetMultiple included) but not in the lazy
// re-read of lines, and can have QuickBooks number an order committed alone
// (AutoGenerateSONumbers: the numbering round of the transaction pattern).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/sales/SalesDocument.h"
#include "platform/runtime/Event.h"

namespace Pavimo60 {

#define PV_SALESORDER_FIELDS(X)                                        \
  PV_SALES_HEADER_FIELDS(X, FromV3)                                    \
  X(Template, "TemplateRef", Ref, FromV3, voListTemplates)             \
  X(ShipTo, "ShipAddress", Aggregate, None, Pavimo60::Address)         \
  X(PONumber, "PONumber", Text, FromV3, 0)                             \
  X(Terms, "TermsRef", Ref, None, voListTerms)                         \
  X(ShipDate, "ShipDate", Date, FromV3, 0)                             \
  X(ShipMethod, "ShipMethodRef", Ref, FromV3, voListShipMethods)       \
  X(TotalAmount, "TotalAmount", Currency, None, 0)                     \
  X(IsManuallyClosed, "IsManuallyClosed", Bool, FromV3, 0)             \
  X(IsFullyInvoiced, "IsFullyInvoiced", Bool, FromV3, 0)

// The arguments of SalesOrders::Add, in their order.
#define PV_SALESORDER_ADD(X, A)                                                                             \
  X(Text, Customer, Own) X(Text, RefNumber, Txn) X(Date, TxnDate, Txn) PV_SALES_ADDRESS_ARGS(A, Bill, BillTo) \
  PV_SALES_ADDRESS_ARGS(A, Ship, ShipTo) X(Text, Class, Own) X(Text, CustomerMessage, Own)                  \
  X(Date, DueDate, Own) X(Text, FOB, Own) X(Bool, IsToBePrinted, Own) X(Text, Memo, Own)                    \
  X(Text, PONumber, Own) X(Text, SalesRep, Own) X(Date, ShipDate, Own) X(Text, ShipMethod, Own)

class SalesOrder : public SalesDocument {
  PV_RECORD_FIELDS(PV_SALESORDER_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<SalesOrder> Create();
  SalesOrder();

  // Never set: a sales order is no finance charge.
  bool IsFinanceCharge() const { return false; }

  // Resolved terms set the due date from the transaction date.
  void SetTerms(const std::string& name) { LetTerms(name); }
  // Never refused for the version: a loaded order becomes Dirty.
  void SetRefNumber(const std::string& v);

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
};

class SalesOrders : public TxnCollectionOf<SalesOrders, SalesOrder> {
 public:
  static const schema::TxnProfile kProfile;

  // An Add that names only a customer keeps the company's FOB and ship
  // method; an omitted IsToBePrinted clears the preference's flag.
  PV_SALES_ADD(SalesOrder, PV_SALESORDER_ADD);

  // GetByEntity for callers that hold the names as Variants (a number goes
  // as its decimal text). An empty list adds 0x800403FB to the Errors
  // already there and is the result; nothing is sent.
  std::int32_t GetByEntityV(const std::vector<platform::Variant>& EntityList, bool WithChildren = false,
                            bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                            const std::string& sMDBPath = {});

  // Numbering through the thread's second session; stays False at qbXML 2.1
  // and older.
  bool AutoGenerateSONumbers() const { return autoNumbers_; }
  void SetAutoGenerateSONumbers(bool v);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
