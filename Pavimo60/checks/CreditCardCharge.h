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

#include "Pavimo60/checks/AccountTxn.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"

namespace Pavimo60 {

#define PV_CARD_FIELDS(X)                                                    \
  X(Account, "AccountRef", Ref, InsertOnly, voListAccounts)                  \
  PV_ACCOUNT_TXN_FIELDS(X, InsertOnly)

// What the charge and the credit share.
class CardTransaction : public AccountTxn {
  PV_RECORD_FIELDS(PV_CARD_FIELDS)

 public:
  ~CardTransaction() override;

  // The shared pieces of the two schemas.
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void AfterRead(Record& r);
  static void CheckAccount(Record& r);
  static void CheckLines(Record& r);
  static const schema::Field* const kReadFields[];

 protected:
  // Insert-only (0x800403EA once not New): TxnDate, RefNumber and the
  // generated Account, PayeeEntity, Amount, Memo and ExchangeRate.
  explicit CardTransaction(const schema::RecordSchema& schema);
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

// The collection `Self` of one kind of card transaction (Self::kProfile),
// whose members are of the class `Doc`.
template <class Self, class Doc>
class CardCollectionOf : public TxnCollectionOf<Self, Doc, CardTransactions> {
 public:
  std::shared_ptr<Doc> Add(const std::string& Account = {}, const std::string& PayeeEntity = {},
                           platform::OleDate TxnDate = {}, const std::string& RefNumber = {},
                           const std::string& Memo = {}) {
    return std::static_pointer_cast<Doc>(this->AddCard(Account, PayeeEntity, TxnDate, RefNumber, Memo));
  }

 protected:
  CardCollectionOf() = default;
};

class CreditCardCharges : public CardCollectionOf<CreditCardCharges, CreditCardCharge> {
 public:
  static const schema::TxnProfile kProfile;
};

class CreditCardCredits : public CardCollectionOf<CreditCardCredits, CreditCardCredit> {
 public:
  static const schema::TxnProfile kProfile;
};

}  // namespace Pavimo60
