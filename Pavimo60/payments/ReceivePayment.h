#pragma once
// ReceivePayment and ReceivePayments: one customer payment received in
// QuickBooks (the customer, the receivables account, the amount, the payment
// method, the deposit account and the transactions it pays) and its
// collection, a schema with its hooks on the transaction extension of the
// record engine.
//
// QuickBooks cannot modify a received payment: its Mod is refused, and once
// it was read every let that tests the state refuses (0x800403EA) instead of
// marking it Dirty, so a payment is New or Clean and never Dirty. Total and
// IsAutoApply store without a test.
//
// The unused amounts follow every change of the applied amounts: UnusedPayment
// is what Total leaves after the applied amounts, discounts and credits
// (applied amounts above Total raise 0x800407EF, the change itself kept);
// UnusedCredit is what the credit memos used leave after the credits.
//
// Card data: QuickBooks answers a payment query with the card's number,
// expiry and holder (CreditCardTxnInfo) unless ExcludeCCRetFields asks for a
// field selection without it. A payment keeps none of it.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/payments/AppliedPayment.h"
#include "platform/runtime/Event.h"

namespace Pavimo60 {

class CreditMemos;

#define PV_RECEIVEPAYMENT_FIELDS(X)                                               \
  X(Customer, "CustomerRef", Ref, None, voListCustomers)                          \
  X(ARAccount, "ARAccountRef", Ref, None, voListAccounts)                         \
  X(Total, "TotalAmount", Currency, None, 0)                                      \
  X(PaymentMethod, "PaymentMethodRef", Ref, None, voListPaymentMethods)           \
  PV_PAYMENT_HEADER_FIELDS(X, InsertOnly)                                         \
  X(DepositToAccount, "DepositToAccountRef", Ref, None, voListAccounts)           \
  X(UnusedPayment, "UnusedPayment", Currency, None, 0)                            \
  X(UnusedCredit, "UnusedCredits", Currency, None, 0)                             \
  X(IsAutoApply, "IsAutoApply", Bool, None, 0)                                    \
  X(TotalAmountInHomeCurrency, "TotalAmountInHomeCurrency", Currency, None, 0)

class ReceivePayment : public AppliedPayment {
  PV_RECORD_FIELDS(PV_RECEIVEPAYMENT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<ReceivePayment> Create();
  ReceivePayment();
  ~ReceivePayment() override;

  // Declared for callers that listen; a received payment never raises it.
  platform::Event<std::int32_t, std::string> Warning;

  // Every let that tests the state (the date and number too) is refused
  // once the payment was read (0x800403EA, Source "ReceivePayment").
  // The references resolve first: a name that resolves to nothing raises
  // (0x800407E2 customer, 0x800407E3 account, 0x800407EC payment method;
  // Source "Pavimo:ReceivePayment"), the empty name changes nothing; a
  // resolved one is then refused on a payment that was read.
  void SetCustomer(const std::string& name);
  void SetARAccount(const std::string& name);
  void SetDepositToAccount(const std::string& name);
  void SetPaymentMethod(const std::string& name);
  // Stored as given: no test, no recalculation.
  void SetTotal(platform::Currency v) { m_Total = v; }
  void SetIsAutoApply(bool v) { m_IsAutoApply = v; }

  // The company's receivables account, as a new payment starts.
  void ApplyAddDefaults() override;

 protected:
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;

 private:
  void RecalcTotals();
  void RecalcUnusedCredit(platform::Currency totalCredits);
  static void WriteAutoApply(const Record& r, xmlBldr& b);
  static bool AppliedLinesGo(const Record& r);
  static bool AutoApplyGoes(const Record& r);
  static void CheckCustomer(Record& r);
  static void CheckARAccount(Record& r);
  static void CheckApplied(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kReadFields[];

  std::shared_ptr<CreditMemos> creditMemos_;
};

class ReceivePayments : public TxnCollectionOf<ReceivePayments, ReceivePayment> {
 public:
  static const schema::TxnProfile kProfile;

  // When set, every query asks for the payment's own fields only (from
  // qbXML 4.0), so QuickBooks sends no card data.
  bool ExcludeCCRetFields() const { return excludeCCRetFields_; }
  void SetExcludeCCRetFields(bool v);

  // Master only (0x800403FD). The values through the payment's lets, in
  // order: Customer (when given), DepositToAccount, PaymentMethod,
  // RefNumber, TxnDate (when given), Memo, Total, IsAutoApply; a name that
  // does not resolve raises and nothing is added.
  std::shared_ptr<ReceivePayment> Add(const std::string& Customer = {}, const std::string& RefNumber = {},
                                      platform::OleDate TxnDate = {}, const std::string& DepositToAccount = {},
                                      const std::string& PaymentMethod = {}, const std::string& Memo = {},
                                      platform::Currency Total = {}, bool IsAutoApply = false);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

 private:
  bool excludeCCRetFields_ = false;
};

}  // namespace Pavimo60
