#pragma once
// The chart of accounts: a hierarchical list whose records are added, never
// modified. Every field QuickBooks keeps is given once, before the first
// commit; the balances are QuickBooks' own.
#include "Pavimo60/company/DataExtensions.h"
#include <memory>
#include <string>

#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

#define PV_ACCOUNT_FIELDS(X)                                              \
  X(AccountType, "AccountType", Enum, InsertOnly, voeAccountType)         \
  X(Number, "AccountNumber", Text, InsertOnly, 0)                         \
  X(LastCheckNumber, "LastCheckNumber", Text, InsertOnly, 0)              \
  X(BankNumber, "BankNumber", Text, InsertOnly, 0)                        \
  X(Description, "Desc", Text, InsertOnly, 0)                             \
  X(IsActive, "IsActive", Bool, None, 0)                                  \
  X(Balance, "Balance", Currency, None, 0)                                \
  X(TotalBalance, "TotalBalance", Currency, None, 0)                      \
  X(OpeningBalance, "OpenBalance", Currency, InsertOnly, 0)               \
  X(OpeningBalanceDate, "OpenBalanceDate", Date, InsertOnly, 0)           \
  X(CashFlowClassification, "CashFlowClassification", Text, None, 0)      \
  X(SpecialAccountType, "SpecialAccountType", Text, None, 0)              \
  X(DetailAccountType, "DetailAccountType", Text, None, 0)                \
  X(TaxLineId, "TaxLineID", Int16, None, 0)                               \
  X(TaxLineName, "TaxLineName", Text, None, 0)                            \
  X(TaxCode, "TaxCodeRef", Ref, None, voListTaxCodes)                     \
  X(CurrencyType, "CurrencyRef", Ref, None, voListCurrencies)

// The character between number and name in NameWithNumber (U+00B7).
inline constexpr const char* kAccountNumberDot = "\xC2\xB7";

class Account : public ListObject, public DataExtensionsOwner {
  PV_RECORD_FIELDS(PV_ACCOUNT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Account> Create();
  Account();

  // Stored with no check and no change of state: a changed flag reaches
  // QuickBooks only with a New account.
  void SetIsActive(bool v) { m_IsActive = v; }
  // The tax code of a Canadian account.
  std::string CDNTaxCode() const { return TaxCode(); }

  // Name, or Number, " · " and Name when the account has a number.
  std::string NameWithNumber() const;
  // The NameWithNumber of every ancestor and its own, joined by ":", when
  // the company uses account numbers; else FullName. The ancestors come from
  // the company's accounts.
  std::string FullNameWithNumber() const;
  // Balance plus the balances of every descendant held by the collection the
  // children are linked in.
  platform::Currency RollUpBalances() const;
};

class Accounts : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<Accounts> Create();
  Accounts();

  // A position, a full name, or "number · name": the account with that
  // number (none when no member has it; an empty number raises 5).
  std::shared_ptr<pvListObject> Item(const platform::Variant& vntIndexKey) override;
  bool ItemExists(const platform::Variant& vntIndexKey) override;
  std::shared_ptr<Account> AccountAt(const platform::Variant& vntIndexKey);

  // Master only (0x800403FD otherwise). A New account under Parent (a full
  // name); a key already held raises 457. Nothing is validated or sent here.
  std::shared_ptr<Account> Add(qbEnumAccountType AccountType, const std::string& Name,
                               const std::string& Parent = {}, const std::string& BankNumber = {},
                               const std::string& Description = {}, bool IsActive = true,
                               const std::string& Number = {},
                               platform::Currency OpeningBalance = {},
                               platform::OleDate OpeningBalanceDate = {});

  // Accounts of one type; an unknown type raises 0x800403EF before anything
  // is sent.
  std::int32_t GetByAccountType(qbEnumAccountType AccountType, std::int32_t MaxReturned = 0,
                                const std::string& sMDBPath = {});
  // Income, cost of goods sold, expense, other income and other expense.
  std::int32_t GetProfitAndLossAccounts(std::int32_t MaxReturned = 0,
                                        const std::string& sMDBPath = {});

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
