#pragma once
// Deposit, DepositLine, DepositLines and Deposits: one bank deposit (money
// put into an account, made of lines, with an optional cash back), its
// lines and its collection, a schema with its hooks on the transaction
// extension of the record engine.
//
// A deposit is added and read, never modified: QuickBooks takes no Mod of
// it, so every header let but UserData, CashBackTotal and (under the
// multicurrency gate) CurrencyType refuses once the deposit is read, and a
// read deposit never becomes Dirty. A line either names a payment waiting
// for deposit (its TxnID, and its line's TxnLineID for an invoice's payment
// line) and then sends nothing else, or carries an amount from an account.
// Total is QuickBooks' DepositTotal once read and the sum of the lines
// after a line was added, removed or its amount changed; the cash back is
// never taken off it.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "platform/runtime/Currency.h"

namespace Pavimo60 {

class pvEventSink;

#define PV_DEPOSITLINE_FIELDS(X)                                          \
  X(TxnType, "TxnType", Enum, None, voeTxnType)                           \
  X(TxnId, "TxnID", Text, None, 0)                                        \
  X(Entity, "EntityRef", Ref, None, voListEntity)                         \
  X(Account, "AccountRef", Ref, None, voListAccounts)                     \
  X(Memo, "Memo", Text, None, 0)                                          \
  X(CheckNumber, "CheckNumber", Text, None, 0)                            \
  X(PaymentMethod, "PaymentMethodRef", Ref, None, voListPaymentMethods)   \
  X(Class, "ClassRef", Ref, None, voListClasses)                          \
  X(Amount, "Amount", Currency, None, 0)

class DepositLine : public LineRecord {
  PV_RECORD_FIELDS(PV_DEPOSITLINE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const schema::LinesSpec kLinesSpec;
  static std::shared_ptr<DepositLine> Create();
  DepositLine();
  ~DepositLine() override;

  const std::string& TxnLineId() const { return TxnLineID(); }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }
  // A payment line: it names a payment waiting for deposit.
  bool IsPaymentLine() const { return !m_TxnId.empty(); }

  // Stored at any time, unchecked.
  void SetTxnType(std::int32_t v) { m_TxnType = v; }
  void SetTxnId(const std::string& v) { m_TxnId = v; }
  void SetTxnLineId(const std::string& v) { SetTxnLineID(v); }
  // Refused on a read line (0x800403EA, Source "DepositLine"); a name that
  // does not resolve raises (Source "Pavimo:DepositLine"): 0x800407DA,
  // 0x800403F6 (or 0x8004070F for a non-posting account), 0x800407EC,
  // 0x800407DD. The empty name clears the reference.
  void SetEntity(const std::string& name);
  void SetAccount(const std::string& name);
  void SetPaymentMethod(const std::string& name);
  void SetClass(const std::string& name);
  void SetMemo(const std::string& v);
  void SetCheckNumber(const std::string& v);
  // The same amount changes nothing; another is refused on a read line, or
  // stored and told to the deposit.
  void SetAmount(platform::Currency v);
  // "#,##0.00", the empty text for 0. A number sets the amount, the empty
  // text 0; neither is told to the deposit. Other text raises 0x80040404.
  std::string AmountAsString() const;
  void SetAmountAsString(const std::string& text);

  // Library only.
  void SetEventSink(std::shared_ptr<pvEventSink> sink) { sink_ = std::move(sink); }
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  std::int32_t OwnerType() const { return ownerType_; }
  void SetLineNumber(std::string n) { lineNumber_ = std::move(n); }
  const std::string& LineNumber() const { return lineNumber_; }
  // Neither a payment nor an account: 0x80040B4A in the line's Errors.
  bool ValidateLine();

 private:
  [[noreturn]] void RaiseError(ErrNum number, const char* message) const;
  void SetResolved(const schema::Field& field, const std::string& name, ErrNum error, const char* message);
  platform::Variant userData_;
  std::shared_ptr<pvEventSink> sink_;
  std::int32_t ownerType_ = 0;
  std::string lineNumber_;
};

class DepositLines : public RecordLines {
 public:
  explicit DepositLines(std::int32_t ownerType = voObjectTypeDeposit);

  // New until a line was read.
  voEnumObjectState ObjectState() const { return state_; }
  void SetObjectState(voEnumObjectState) {}
  std::shared_ptr<pvErrors> Errors();
  std::shared_ptr<DepositLine> Item(std::size_t position) const;
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  // Refused once a line was read (0x800403EA, Source "DepositLines"). The
  // values through the line's lets (a let that raises adds nothing); the
  // deposit hears of the new line.
  std::shared_ptr<DepositLine> Add(const std::string& TxnId = {}, const std::string& TxnLineId = {},
                                   const std::string& Account = {}, platform::Currency Amount = {},
                                   const std::string& CheckNumber = {}, const std::string& Class = {},
                                   const std::string& Entity = {}, const std::string& Memo = {},
                                   const std::string& PaymentMethod = {}, std::size_t Before = 0);
  // Refused as Add; the deposit hears of it.
  void RemoveLine(std::size_t position);
  // The sum of the line amounts.
  platform::Currency Total() const;

  // Library only.
  void SetEventSink(std::shared_ptr<pvEventSink> sink) { sink_ = std::move(sink); }

 protected:
  void Prepare(LineRecord& line, bool group) override;

 private:
  void CheckModify() const;
  void Tell() const;
  voEnumObjectState state_ = voObjectStateNew;
  bool handAdd_ = false;
  std::shared_ptr<pvEventSink> sink_;
  std::shared_ptr<pvErrors> errors_;
};

#define PV_DEPOSIT_FIELDS(X)                                            \
  X(DepositToAccount, "DepositToAccountRef", Ref, None, voListAccounts) \
  X(Memo, "Memo", Text, None, 0)                                        \
  X(Total, "DepositTotal", Currency, None, 0)                           \
  X(CashBackAccount, "AccountRef", Ref, None, voListAccounts)           \
  X(CashBackMemo, "Memo", Text, None, 0)                                \
  X(CashBackTotal, "Amount", Currency, None, 0)                         \
  X(CurrencyType, "CurrencyRef", Ref, None, 0)                          \
  X(ExchangeRate, "ExchangeRate", Single, None, 0)

class Deposit : public TxnRecord {
  PV_RECORD_FIELDS(PV_DEPOSIT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Deposit> Create();
  Deposit();
  ~Deposit() override;

  DepositLines& Lines() const { return *lines_; }
  std::int32_t TxnState() const { return txnState_; }

  // Refused once read (0x800403EA, Source "Deposit").
  void SetTxnDate(platform::OleDate d);
  void SetMemo(const std::string& v);
  void SetCashBackMemo(const std::string& v);
  // The name resolves first: an unknown one raises 0x800407E3 (Source
  // "Pavimo:Deposit"), a known one is refused once read; the empty name
  // changes nothing.
  void SetDepositToAccount(const std::string& name);
  void SetCashBackAccount(const std::string& name);
  // At any time; Total stays as it is.
  void SetCashBackTotal(platform::Currency v) { m_CashBackTotal = v; }
  // Under the multicurrency gate only (elsewhere ignored): the currency at
  // any time, the rate refused once read.
  void SetCurrencyType(const std::string& name);
  void SetExchangeRate(float v);

  std::shared_ptr<DataExtensions> ApplicationFields() { return AppFieldValues(); }

  // Library only.
  void SetTxnState(std::int32_t s) { txnState_ = s; }
  void RecalcTotal();
  // Non-US, or qbXML 8.0 with multicurrency on.
  static bool MultiCurrencyGate();

 protected:
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;

 private:
  friend struct DepositHooks;
  void SetAccountRef(const schema::Field& field, const std::string& name);
  std::shared_ptr<DepositLines> lines_;
  std::int32_t txnState_ = 0;
};

class Deposits : public TxnCollectionOf<Deposits, Deposit> {
 public:
  static const schema::TxnProfile kProfile;
  // Master only (0x800403FD). The empty account is the company's default
  // bank account; a TxnDate of 0 keeps today's.
  std::shared_ptr<Deposit> Add(const std::string& DepositToAccount = {}, const std::string& Memo = {},
                               platform::OleDate TxnDate = {}, const std::string& CashBackAccount = {},
                               const std::string& CashBackMemo = {}, platform::Currency CashBackTotal = {});

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
