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

#include "Pavimo60/purchases/txnExpenseLine.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "platform/runtime/Event.h"

namespace Pavimo60 {

#define PV_VENDORCREDIT_FIELDS(X)                                                  \
  X(Vendor, "VendorRef", Ref, None, voListVendors)                                 \
  X(APAccount, "APAccountRef", Ref, None, voListAccounts)                          \
  X(Amount, "CreditAmount", Currency, None, 0)                                     \
  X(OpenAmount, "OpenAmount", Currency, None, 0)                                   \
  X(Memo, "Memo", Text, Modify, 0)                                                 \
  X(CurrencyRef, "CurrencyRef", Ref, None, voListCurrencies)                       \
  X(ExchangeRate, "ExchangeRate", Single, Modify, 0)                               \
  X(CreditAmountInHomeCurrency, "CreditAmountInHomeCurrency", Currency, None, 0)   \
  PV_TXN_TAX_TOTALS(X)                                                             \
  X(AmountIncludesVAT, "AmountIncludesVAT", Bool, Modify, 0)

class VendorCredit : public TxnRecord {
  PV_RECORD_FIELDS(PV_VENDORCREDIT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<VendorCredit> Create();
  VendorCredit();
  ~VendorCredit() override;

  // Declared for callers that listen; a vendor credit never raises it.
  platform::Event<std::int32_t, std::string> Warning;

  // The lines; a vendor credit read without them reads both at the first
  // use of either.
  txnItemLines& ItemLines();
  txnExpenseLines& ExpenseLines();

  // Lets: none is refused for a loaded credit; each makes it Dirty. The
  // resolving lets raise with Source "Pavimo:VendorCredit".
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);
  // An empty name or one that names no vendor raises 0x800407D3.
  void SetVendor(const std::string& name);
  // Needs qbXML 2.0 (0x800403ED); an unknown name (the empty one included)
  // raises 0x800403F6, an account that is not accounts payable 0x800407F1;
  // both leave the account and the state as they were.
  void SetAPAccount(const std::string& name);

  // Commits only the application's own fields; the number of errors left.
  std::int32_t SaveDataExtensions(const std::string& ListOrTxnId) override;

 protected:
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;

 private:
  void RecalcAmount();
  static void CheckCredit(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kReadFields[];

  std::shared_ptr<txnItemLines> items_;
  std::shared_ptr<txnExpenseLines> expenses_;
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
