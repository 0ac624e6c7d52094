#pragma once
// Bill and Bills: one QuickBooks vendor bill (its vendor, payables account,
// dates, terms, item and expense lines, linked transactions and application
// fields) and its collection, a schema with its hooks on the transaction
// extension of the record engine.
//
// A loaded bill refuses changes on qbXML 2.0 and older (0x800403EA). Its
// state is its own: changed lines do not make it Dirty, the collection
// looks at both line collections itself. The due date follows every TxnDate
// and Terms let (the terms' date, or ten days on without terms); the
// discount date and amount come from the terms. A bill has no custom fields
// of its own: a commit saves its application fields only.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/purchases/VendorDocument.h"

namespace Pavimo60 {

#define PV_BILL_FIELDS(X)                                            \
  PV_VENDOR_HEADER_FIELDS(X, PayablesAccount, AboveV2, AboveV2)      \
  X(DueDate, "DueDate", Date, AboveV2, 0)                            \
  X(AmountDue, "AmountDue", Currency, None, 0)                       \
  X(Terms, "TermsRef", Ref, None, voListTerms)                       \
  X(OpenAmount, "OpenAmount", Currency, None, 0)                     \
  X(Paid, "IsPaid", Bool, None, 0)                                   \
  X(SalesTaxCode, "SalesTaxCodeRef", Ref, None, voListSalesTaxCodes) \
  X(IsTaxIncluded, "IsTaxIncluded", Bool, AboveV2, 0)                \
  PV_TXN_TAX_TOTALS(X)                                               \
  X(AmountIncludesVAT, "AmountIncludesVAT", Bool, Modify, 0)         \
  X(AmountDueInHomeCurrency, "AmountDueInHomeCurrency", Currency, None, 0)

class Bill : public VendorDocument {
  PV_RECORD_FIELDS(PV_BILL_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Bill> Create();
  Bill();
  ~Bill() override;

  // Lets (the rule refuses a change of a loaded bill on qbXML 2.0 and
  // older; the resolving lets raise with Source "Pavimo:Bill"). Besides the
  // vendor document's: a TxnDate let recomputes the due date, a vendor with
  // terms gives the bill its terms.
  //
  // Terms: unknown 0x800407D4; empty changes nothing; found, the due date
  // follows.
  void SetTerms(const std::string& name);
  // Needs qbXML 2.0 (0x800403ED).
  bool IsPaid() const;
  // The rule first: an unknown name raises 0x800407DF with the bill marked.
  void SetSalesTaxCode(const std::string& name);
  // Kept by the bill alone: neither read nor sent.
  bool IsToBePrinted() const { return isToBePrinted_; }
  void SetIsToBePrinted(bool v);

  // From the terms; 0 without terms.
  platform::OleDate DiscountDate() const;
  platform::Currency DiscountAmount() const;

  // A new bill is dated today and due in ten days.
  void ApplyAddDefaults() override;

 protected:
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;
  void DateChanged() override { ComputeDueDate(); }
  void VendorChanged(::Pavimo60::Vendor& vendor) override;

 private:
  void ComputeDueDate();
  void RecalcAmountDue();
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];

  bool isToBePrinted_ = false;
};

class Bills : public TxnCollectionOf<Bills, Bill> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). Memo, then the values given: RefNumber,
  // TxnDate (0: today), Terms, Vendor (whose terms replace the Terms given);
  // a DueDate given last wins over the one the terms computed.
  std::shared_ptr<Bill> Add(const std::string& Vendor = {}, platform::OleDate TxnDate = {},
                            platform::OleDate DueDate = {}, const std::string& Terms = {},
                            const std::string& RefNumber = {}, const std::string& Memo = {});

  // Library only: the lazy line load of one bill (the pattern's re-read: its
  // lines and links, the header kept; no answer leaves it as it was with the
  // status in Errors).
  void LoadFullBill(Bill& bill) { GetMe(bill); }
};

}  // namespace Pavimo60
