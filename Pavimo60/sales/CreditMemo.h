#pragma once
// CreditMemo and CreditMemos: one QuickBooks credit memo (a credit given to a
// customer: header, addresses, item lines, linked transactions, custom
// fields) and its collection, a schema with its hooks on the sales-document
// layer of the record engine.
//
// A loaded memo refuses changes on qbXML 2.0 and older (0x800403EA, Source
// "CreditMemo"); the e-mail flag, Other and the non-US tax totals are changed
// without that refusal, the template without any check. Terms are stored as
// a reference only (no due date follows from them). Its state is its own:
// addresses, lines and links do not make it Dirty. Total, CreditRemaining
// and its home-currency value are what QuickBooks last reported.
//
// The collection keys every member: a memo made by Add by a temporary
// TxnID ("CreditMemo" and the library's pending-key number), which stays
// its key after the commit; a loaded one by its TxnID. A Clean memo whose
// lines changed goes out as a Mod. Links are asked for in every query when
// the collection says so, never in the re-read of a memo's lines.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/sales/SalesDocument.h"
#include "platform/runtime/Event.h"

namespace Pavimo60 {

#define PV_CREDITMEMO_FIELDS(X)                                                        \
  PV_SALES_HEADER_FIELDS(X, AboveV2)                                                   \
  X(ARAccount, "ARAccountRef", Ref, None, voListAccounts)                              \
  X(Template, "TemplateRef", Ref, None, voListTemplates)                               \
  X(ShipTo, "ShipAddress", Aggregate, None, Pavimo60::Address)                         \
  X(IsPending, "IsPending", Bool, AboveV2, 0)                                          \
  X(PONumber, "PONumber", Text, AboveV2, 0)                                            \
  X(Terms, "TermsRef", Ref, None, voListTerms)                                         \
  X(ShipDate, "ShipDate", Date, AboveV2, 0)                                            \
  X(ShipMethod, "ShipMethodRef", Ref, AboveV2, voListShipMethods)                      \
  X(Total, "TotalAmount", Currency, None, 0)                                           \
  PV_TXN_TAX_TOTALS(X)                                                                 \
  X(CreditRemaining, "CreditRemaining", Currency, None, 0)                             \
  X(CreditRemainingInHomeCurrency, "CreditRemainingInHomeCurrency", Currency, None, 0)

// The arguments of CreditMemos::Add, in their order.
#define PV_CREDITMEMO_ADD(X, A)                                                                            \
  X(Text, Customer, Own) X(Text, RefNumber, Txn) X(Date, TxnDate, Txn) X(Text, ARAccount, Own)             \
  PV_SALES_ADDRESS_ARGS(A, Bill, BillTo) PV_SALES_ADDRESS_ARGS(A, Ship, ShipTo) X(Text, Class, Own)        \
  X(Text, CustomerMessage, Own) X(Date, DueDate, Own) X(Text, FOB, Own) X(Bool, IsPending, Own)            \
  X(Bool, IsToBePrinted, Own) X(Text, Memo, Own) X(Text, PONumber, Own) X(Text, SalesRep, Own)             \
  X(Date, ShipDate, Own) X(Text, ShipMethod, Own)

class CreditMemo : public SalesDocument {
  PV_RECORD_FIELDS(PV_CREDITMEMO_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<CreditMemo> Create();
  CreditMemo();
  ~CreditMemo() override;

  // Lets. The resolving ones raise with Source "Pavimo:CreditMemo".
  // The customer brings its terms, its US sales-tax code and tax item (on
  // every edition) and both addresses.
  void SetCustomer(const std::string& name) override;
  // Stores the reference alone.
  void SetTerms(const std::string& name);
  // Must name a receivables account; an empty name raises too.
  void SetARAccount(const std::string& name);
  // No check and no state change.
  void SetTemplate(const std::string& name);

  // Commits only the application fields (the QuickBooks fields are the
  // caller's to commit); the number of errors of that commit.
  std::int32_t SaveDataExtensions(const std::string& ListOrTxnId) override;

  // A new memo takes today's date only, nothing from the preferences.
  void ApplyAddDefaults() override { TxnRecord::ApplyAddDefaults(); }

 private:
  static void AfterRead(Record& r);
  static const schema::Rule kRules[];
};

class CreditMemos : public TxnCollectionOf<CreditMemos, CreditMemo> {
 public:
  static const schema::TxnProfile kProfile;

  // The receivables account, then the customer (so what it brings is in
  // place), then only the values given. A value the memo refuses raises and
  // takes no temporary number.
  PV_SALES_ADD(CreditMemo, PV_CREDITMEMO_ADD);
};

}  // namespace Pavimo60
