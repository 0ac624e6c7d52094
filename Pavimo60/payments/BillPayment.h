#pragma once
// BillPayment and BillPayments: one payment of vendor bills, by check from a
// bank account or by credit card, and its collection, a schema with its
// hooks on the transaction extension of the record engine.
//
// QuickBooks keeps a bill payment as one of two kinds, each with its own
// requests and table: "BillPaymentCheck" (PaymentMethod 1) and
// "BillPaymentCreditCard" (any other method). The collection runs every list
// query once per kind, on one worker, and gives each member read the method
// of the request that found it.
//
// A payment whose method was never set (0) goes as a card payment, which
// needs a card account: one that names a bank account and no card account
// fails Validate (0x80040A8C, field "PaymentMethod") instead of being sent
// as a card payment without one.
//
// Every let marks a loaded payment Dirty; QuickBooks has no Mod for it, so a
// Dirty payment is refused in its own Errors at commit. Amount, the method
// and IsToBePrinted store only.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/payments/AppliedPayment.h"
#include "Pavimo60/records/Address.h"

namespace Pavimo60 {

enum qbEnumBillPaymentMethod : std::int32_t {
  qbBillPaymentMethodCheck = 1,
  qbBillPaymentMethodCreditCard = 2,
};

#define PV_BILLPAYMENT_FIELDS(X)                                          \
  X(Payee, "PayeeEntityRef", Ref, None, voListEntity)                     \
  X(APAccount, "APAccountRef", Ref, None, voListAccounts)                 \
  X(BankAccount, "BankAccountRef", Ref, None, voListAccounts)             \
  X(CreditCardAccount, "CreditCardAccountRef", Ref, None, voListAccounts) \
  PV_PAYMENT_HEADER_FIELDS(X, Modify)                                     \
  X(Amount, "Amount", Currency, None, 0)                                  \
  X(IsToBePrinted, "IsToBePrinted", Bool, None, 0)                        \
  X(Address, "Address", Aggregate, None, Pavimo60::Address)               \
  X(AmountInHomeCurrency, "AmountInHomeCurrency", Currency, None, 0)

class BillPayment : public AppliedPayment {
  PV_RECORD_FIELDS(PV_BILLPAYMENT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<BillPayment> Create();
  BillPayment();
  ~BillPayment() override;

  // The ListID the bank account was read with.
  std::string BankAccountListID() const;

  // 0 until set; 1 check, 2 credit card. Any other value raises 0x80040A8C.
  std::int32_t PaymentMethod() const { return paymentMethod_; }
  void SetPaymentMethod(std::int32_t v);
  // The kind QuickBooks keeps the payment as.
  const char* Kind() const;

  // Under Modify, as the date and number, and resolved first: a name that
  // resolves to nothing raises 0x800407E3 (accounts, of any type) or
  // 0x800407DA (payee), Source "Pavimo:BillPayment"; the empty name changes
  // nothing.
  void SetAPAccount(const std::string& name);
  void SetBankAccount(const std::string& name);
  void SetCreditCardAccount(const std::string& name);
  void SetPayee(const std::string& name);
  void SetAmount(platform::Currency v) { m_Amount = v; }
  void SetIsToBePrinted(bool v) { m_IsToBePrinted = v; }

 protected:
  // The lines' amounts are the bills' business: nothing follows them.
  void OnLineEvent(voEnumEventTypes, std::string&) override {}

 private:
  static bool ByCheck(const Record& r);
  static bool ByCard(const Record& r);
  static bool PrintedCheck(const Record& r);
  static bool NumberedCheck(const Record& r);
  static bool MemoGoes(const Record& r);
  static void WritePrinted(const Record& r, xmlBldr& b);
  static void CheckMethod(Record& r);
  static void AfterRead(Record& r);
  static const schema::Element kAdd[];
  static const schema::Rule kRules[];

  std::int32_t paymentMethod_ = 0;
};

class BillPayments : public TxnCollectionOf<BillPayments, BillPayment> {
 public:
  static const schema::TxnProfile kProfile;
  std::shared_ptr<BillPayment> GetPayment(const std::string& TxnId, bool IncludeLineItems = true,
                                          const std::string& sMDBPath = {});

  // Master only (0x800403FD). The values through the payment's lets, in
  // order: Payee, Amount, TxnDate (when given), APAccount, BankAccount,
  // CreditCardAccount, IsToBePrinted, Memo, PaymentMethod (when given),
  // RefNumber; a let that raises leaves nothing added.
  std::shared_ptr<BillPayment> Add(const std::string& Payee = {}, platform::Currency Amount = {},
                                   platform::OleDate TxnDate = {}, const std::string& APAccount = {},
                                   const std::string& BankAccount = {}, const std::string& CreditCardAccount = {},
                                   bool IsToBePrinted = false, const std::string& Memo = {},
                                   std::int32_t PaymentMethod = 0, const std::string& RefNumber = {});

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
