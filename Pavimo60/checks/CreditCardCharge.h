#pragma once
// CreditCardCharge and CreditCardCredit: a purchase paid with a credit card
// and a refund or credit received on one, each with item lines and expense
// lines against a credit-card account and a payee; and their collections.
// One description (CardTransaction, its fields and its bodies) with two
// schemas: the credit is the charge without the sales-tax code and the
// tax-included flag, and it writes the tax-inclusion element from
// AmountIncludesVAT in its echo instead of its Add and Mod.
//
// The header is set while the transaction is New: once loaded, every let
// but AmountIncludesVAT and the two tax totals is refused (0x800403EA), and
// those three make it Dirty. A loaded one whose lines changed stays Clean
// itself; its collection sends it as a Mod then, and only then. The account
// is stored as named: Validate wants a credit-card account. The address is
// read, never sent. QuickBooks takes the Mod at every version.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/purchases/txnExpenseLine.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "platform/runtime/Event.h"

namespace Pavimo60 {

#define PV_CARD_FIELDS(X)                                                    \
  X(Account, "AccountRef", Ref, InsertOnly, voListAccounts)                  \
  X(PayeeEntity, "PayeeEntityRef", Ref, InsertOnly, voListEntity)            \
  X(Amount, "Amount", Currency, InsertOnly, 0)                               \
  X(Memo, "Memo", Text, InsertOnly, 0)                                       \
  X(Address, "Address", Aggregate, None, Pavimo60::Address)                  \
  X(AmountIncludesVAT, "AmountIncludesVAT", Bool, Modify, 0)                 \
  PV_TXN_TAX_TOTALS(X)                                                       \
  X(ExchangeRate, "ExchangeRate", Single, InsertOnly, 0)                     \
  X(CurrencyRef, "CurrencyRef", Ref, None, voListCurrencies)                 \
  X(AmountInHomeCurrency, "AmountInHomeCurrency", Currency, None, 0)

// What the charge and the credit share.
class CardTransaction : public TxnRecord {
  PV_RECORD_FIELDS(PV_CARD_FIELDS)

 public:
  ~CardTransaction() override;

  // Declared for callers that listen; neither type raises it.
  platform::Event<std::int32_t, std::string> Warning;

  // The lines; one read without them reads them first through its master
  // collection (its header and state stay).
  txnItemLines& ItemLines();
  txnExpenseLines& ExpenseLines();

  // Insert-only (0x800403EA once not New), as the generated Account,
  // PayeeEntity, Amount, Memo and ExchangeRate.
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);

  // The application's custom fields (owner type 33 or 34).
  std::shared_ptr<DataExtensions> ApplicationFields() { return AppFieldValues(); }
  std::int32_t SaveDataExtensions(const std::string& ListOrTxnId) override;

  // The shared pieces of the two schemas.
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void AfterRead(Record& r);
  static void CheckAccount(Record& r);
  static void CheckLines(Record& r);
  static const schema::Field* const kReadFields[];

 protected:
  explicit CardTransaction(const schema::RecordSchema& schema);
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;
  void RecalcAmount();

  std::shared_ptr<txnItemLines> items_;
  std::shared_ptr<txnExpenseLines> expenses_;
};

#define PV_CHARGE_FIELDS(X)                                          \
  X(SalesTaxCode, "SalesTaxCodeRef", Ref, None, voListSalesTaxCodes) \
  X(IsTaxIncluded, "IsTaxIncluded", Bool, InsertOnly, 0)

class CreditCardCharge : public CardTransaction {
  PV_RECORD_FIELDS(PV_CHARGE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<CreditCardCharge> Create();
  CreditCardCharge();

  // Insert-only; a name that does not resolve raises 0x800407DF and keeps
  // the old code; the code goes to the item lines and Amount follows.
  void SetSalesTaxCode(const std::string& name);

 private:
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
};

class CreditCardCredit : public CardTransaction {
 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<CreditCardCredit> Create();
  CreditCardCredit();

 private:
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
};

// The two collections differ only in their profile and member class.
class CardTransactions : public TxnCollection {
 public:
  // Master only (0x800403FD). The account as named (Validate checks it),
  // RefNumber when given, Memo, PayeeEntity, TxnDate (0: today).
  std::shared_ptr<CardTransaction> AddCard(const std::string& Account = {}, const std::string& PayeeEntity = {},
                                           platform::OleDate TxnDate = {}, const std::string& RefNumber = {},
                                           const std::string& Memo = {});
  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

 protected:
  using TxnCollection::TxnCollection;
};

class CreditCardCharges : public CardTransactions {
 public:
  static const schema::TxnProfile kProfile;
  static std::shared_ptr<CreditCardCharges> Create();
  CreditCardCharges();

  std::shared_ptr<CreditCardCharge> Item(const platform::Variant& vntIndexKey) const;
  std::shared_ptr<CreditCardCharge> Add(const std::string& Account = {}, const std::string& PayeeEntity = {},
                                        platform::OleDate TxnDate = {}, const std::string& RefNumber = {},
                                        const std::string& Memo = {});
};

class CreditCardCredits : public CardTransactions {
 public:
  static const schema::TxnProfile kProfile;
  static std::shared_ptr<CreditCardCredits> Create();
  CreditCardCredits();

  std::shared_ptr<CreditCardCredit> Item(const platform::Variant& vntIndexKey) const;
  std::shared_ptr<CreditCardCredit> Add(const std::string& Account = {}, const std::string& PayeeEntity = {},
                                        platform::OleDate TxnDate = {}, const std::string& RefNumber = {},
                                        const std::string& Memo = {});
};

}  // namespace Pavimo60
