#pragma once
// Estimate and Estimates: one QuickBooks estimate (a quote to a customer,
// whose lines may carry a markup) and its collection.
//
// A loaded estimate refuses changes on sessions older than qbXML 3.0
// (0x800403EA, Source "Estimate"); the template is set without any check.
// A new estimate is active. Total is the lines' subtotal plus the sales tax.
// The collection asks for links from qbXML 3.0 and has no Void, no
// GetMultiple and no entity filter on its date queries.
#include <memory>
#include <string>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/sales/SalesDocument.h"

namespace Pavimo60 {

// ShipAddress is the ship-to address as the engine reads and writes it; the
// public ShipTo gates it by version.
#define PV_ESTIMATE_FIELDS(X)                                                  \
  PV_SALES_HEADER_FIELDS(X, FromV3)                                            \
  X(Template, "TemplateRef", Ref, None, voListTemplates)                       \
  X(ShipAddress, "ShipAddress", Aggregate, None, Pavimo60::Address)            \
  X(IsActive, "IsActive", Bool, FromV3, 0)                                     \
  X(PONumber, "PONumber", Text, FromV3, 0)                                     \
  X(Terms, "TermsRef", Ref, None, voListTerms)                                 \
  X(Total, "TotalAmount", Currency, None, 0)                                   \
  X(TotalAmountInHomeCurrency, "TotalAmountInHomeCurrency", Currency, None, 0) \
  PV_TXN_TAX_TOTALS(X)

// The arguments of Estimates::Add, in their order.
#define PV_ESTIMATE_ADD(X, A)                                                                                 \
  X(Text, Customer, Own) X(Text, RefNumber, Txn) X(Date, TxnDate, Txn) PV_SALES_ADDRESS_ARGS(A, Bill, BillTo) \
  X(Text, Class, Own) X(Text, CustomerMessage, Own) X(Date, DueDate, Own) X(Text, FOB, Own)                   \
  X(Bool, IsToBePrinted, Own) X(Text, Memo, Own) X(Text, PONumber, Own) X(Text, SalesRep, Own)

class Estimate : public SalesDocument {
  PV_RECORD_FIELDS(PV_ESTIMATE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Estimate> Create();
  Estimate();

  // The ship-to address; 0x800403ED on sessions older than qbXML 7.0.
  Address& ShipTo() const;

  // Resolved terms set the due date from the transaction date.
  void SetTerms(const std::string& name) { LetTerms(name); }
  // No check and no state change.
  void SetTemplate(const std::string& name) { TemplateRef().SetFullName(name); }
};

class Estimates : public TxnCollectionOf<Estimates, Estimate> {
 public:
  static const schema::TxnProfile kProfile;

  PV_SALES_ADD(Estimate, PV_ESTIMATE_ADD);
};

}  // namespace Pavimo60
