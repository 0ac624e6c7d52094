#pragma once
// VendorCredit and VendorCredits: one QuickBooks vendor credit (a credit from
// a vendor against the payables account, with item and expense lines) and its
// collection, a schema with its hooks on the transaction extension of the
// record engine.
//
// QuickBooks takes new vendor credits only: every let is accepted on every
// version, but a loaded vendor credit that was changed has no Mod body, and
// a commit refuses it in its own Errors while the rest of the batch goes. Its
// state is its own (changed lines leave a loaded credit Clean). Amount
// follows the item and expense lines. It keeps no QuickBooks custom fields:
// such values read from QuickBooks are held aside and never written back;
// only the application's own fields are saved.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/purchases/VendorDocument.h"

namespace Pavimo60 {

#define PV_VENDORCREDIT_FIELDS(X)                                                \
  PV_VENDOR_HEADER_FIELDS(X, APAccount, Modify, Modify)                          \
  X(Amount, "CreditAmount", Currency, None, 0)                                   \
  X(OpenAmount, "OpenAmount", Currency, None, 0)                                 \
  X(CreditAmountInHomeCurrency, "CreditAmountInHomeCurrency", Currency, None, 0) \
  PV_TXN_TAX_TOTALS(X)                                                           \
  X(AmountIncludesVAT, "AmountIncludesVAT", Bool, Modify, 0)

class VendorCredit : public VendorDocument {
  PV_RECORD_FIELDS(PV_VENDORCREDIT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<VendorCredit> Create();
  VendorCredit();
  ~VendorCredit() override;

  // Lets: none is refused for a loaded credit; each makes it Dirty (the
  // vendor document's lets under Modify). The payables account's getter is
  // the field's own: unlike a bill's, it needs no qbXML version.

 protected:
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;

 private:
  static const schema::Element kAdd[];
  static const schema::Element kRet[];
};

class VendorCredits : public TxnCollectionOf<VendorCredits, VendorCredit> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). The memo always, the reference and the vendor
  // when given, then the date: a TxnDate of 0 becomes today, in the
  // caller's variable too.
  std::shared_ptr<VendorCredit> Add(const std::string& Vendor = {}, platform::OleDate* TxnDate = nullptr,
                                    const std::string& RefNumber = {}, const std::string& Memo = {});
};

}  // namespace Pavimo60
