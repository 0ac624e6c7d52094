#pragma once
// CreditMemo and CreditMemos: one QuickBooks credit memo (a credit given to a
// customer) and its collection.
//
// A loaded memo refuses changes on qbXML 2.0 and older (0x800403EA, Source
// "CreditMemo"); the template is set without any check. Its state is its
// own: addresses, lines and links do not make it Dirty. Total and
// CreditRemaining are what QuickBooks last reported. A new memo takes
// today's date only, nothing from the preferences.
//
// The collection keys every member: a memo made by Add by a temporary TxnID
// ("CreditMemo" and the library's pending-key number), which stays its key
// after the commit; a loaded one by its TxnID. A Clean memo whose lines
// changed goes out as a Mod. The re-read of a memo's lines asks no links.
#include <memory>
#include <string>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/sales/SalesDocument.h"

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

class CreditMemo : public SalesDocument {
  PV_RECORD_FIELDS(PV_CREDITMEMO_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<CreditMemo> Create();
  CreditMemo();

  // Stores the reference alone (no due date follows).
  void SetTerms(const std::string& name) { LetTerms(name); }
  // Must name a receivables account; an empty name raises too.
  void SetARAccount(const std::string& name) { LetARAccount(F(F_ARAccount), name); }
  // No check and no state change.
  void SetTemplate(const std::string& name) { TemplateRef().SetFullName(name); }

 private:
  static void AfterRead(Record& r);
};

class CreditMemos : public TxnCollectionOf<CreditMemos, CreditMemo> {
 public:
  static const schema::TxnProfile kProfile;

  // A value the memo refuses raises and takes no temporary number.
  PV_SALES_ADD(CreditMemo, PV_SALES_RECEIVABLE_ADD);
};

}  // namespace Pavimo60
