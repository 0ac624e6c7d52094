#pragma once
// Check and Checks: one QuickBooks bank check (a payment written against a
// bank account to a payee, with item lines, expense lines, the address
// printed on it and the to-be-printed flag) and its collection, a schema
// with its hooks on the transaction extension of the record engine.
//
// Every let marks a loaded check Dirty (the account after its lookup, so a
// refused account leaves the check as it was); a New check stays New. The
// reference number and the two non-US tax totals go out only once assigned.
// Amount follows every line change. A loaded check whose lines or address
// changed reports Dirty, so the collection sends it as a Mod; an unchanged
// one sends nothing. QuickBooks takes a check's Mod from qbXML 6.0 on.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/checks/AccountTxn.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"

namespace Pavimo60 {

#define PV_CHECK_FIELDS(X)                                                   \
  X(Account, "AccountRef", Ref, None, voListAccounts)                        \
  PV_ACCOUNT_TXN_FIELDS(X, Modify)                                           \
  X(IsToBePrinted, "IsToBePrinted", Bool, Modify, 0)                         \
  X(SalesTaxCode, "SalesTaxCodeRef", Ref, None, voListSalesTaxCodes)         \
  X(IsTaxIncluded, "IsTaxIncluded", Bool, Modify, 0)

class Check : public AccountTxn {
  PV_RECORD_FIELDS(PV_CHECK_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Check> Create();
  Check();
  ~Check() override;

  // Lets besides the shared ones (the generated ones too: PayeeEntity,
  // Amount, Memo, IsToBePrinted, IsTaxIncluded, AmountIncludesVAT,
  // ExchangeRate); the tax totals are the header's. A bank account only: anything else raises 0x800407E3 (Source
  // "Pavimo:Check") and keeps the old account and state.
  void SetAccount(const std::string& name);
  // A name that does not resolve raises 0x800407DF; the code goes to the
  // item lines (each re-derives its own) and Amount follows.
  void SetSalesTaxCode(const std::string& name);

  // The amount in words, for printing ("... and 56/100").
  std::string AmountAsString() const;

 private:
  static void CheckAccount(Record& r);
  static void CheckNumber(Record& r);
  static void CheckLines(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kReadFields[];
};

class Checks : public TxnCollectionOf<Checks, Check> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). The account first (an unknown or non-bank one
  // raises 0x800407E3 and no check is added); a TxnDate of 0 is today; only
  // the address parts given are set.
  std::shared_ptr<Check> Add(const std::string& Account = {}, const std::string& PayeeEntity = {},
                             platform::OleDate TxnDate = {}, const std::string& RefNumber = {},
                             bool IsToBePrinted = true, const std::string& Memo = {},
                             const std::string& AddressLine1 = {}, const std::string& AddressLine2 = {},
                             const std::string& AddressLine3 = {}, const std::string& AddressCity = {},
                             const std::string& AddressState = {}, const std::string& AddressPostalCode = {},
                             const std::string& AddressCountry = {});

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
