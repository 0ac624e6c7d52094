#pragma once
// The transactions a payment pays: txnAppliedTo (one open invoice or bill,
// with the amount paid, the discount taken and the credits used against
// it), its collection txnAppliedTos on the shared transaction lines, and the
// credits, txnDetailLine and txnDetailLines.
//
// The owners are the received payment (owner type 41) and the bill payment
// (42); each hands its sink to the collection, which gives it to every line,
// so the owner hears of every change of an applied amount: an Add, a Remove
// and an Amount let that changes the value. A line made by Add gets the sink
// only once it joined, so its values are set without a word and the
// collection speaks once.
//
// Once a line was read from QuickBooks the collection is locked: Add and
// Remove raise 0x800403EA (QuickBooks cannot change what a payment pays).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/records/TxnLines.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;
class xmlBldr;

// One credit used against an applied-to transaction. Every let stores only.
class txnDetailLine : public virtual platform::Object {
 public:
  static std::shared_ptr<txnDetailLine> Create();

  const std::string& CreditTxnID() const { return creditTxnId_; }
  void SetCreditTxnID(const std::string& v) { creditTxnId_ = v; }
  platform::Currency Amount() const { return amount_; }
  void SetAmount(platform::Currency v) { amount_ = v; }
  bool AsCredit() const { return asCredit_; }
  void SetAsCredit(bool v) { asCredit_ = v; }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }
  voEnumObjectState ObjectState() const { return voObjectStateNew; }
  std::shared_ptr<pvErrors> Errors();

  // Library only: clears Errors and passes.
  bool ValidateLine();
  // SetCredit with CreditTxnID and AppliedAmount.
  void BuildSetCreditXml(xmlBldr& b) const;

 private:
  std::string creditTxnId_;
  platform::Currency amount_;
  bool asCredit_ = false;
  platform::Variant userData_;
  std::shared_ptr<pvErrors> errors_;
};

// The credits of one applied-to transaction, keyed by CreditTxnID (letter
// case ignored, so two credits of one memo cannot both be added).
class txnDetailLines {
 public:
  voEnumObjectState ObjectState() const { return voObjectStateNew; }
  std::shared_ptr<pvErrors> Errors();
  // Clears Errors; a credit with that ID and amount (AsCredit True), under
  // its ID. A key already held raises the keyed collection's 457.
  std::shared_ptr<txnDetailLine> AddCredit(const std::string& CreditTxnID = {},
                                           platform::Currency AppliedAmount = {});
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  std::shared_ptr<txnDetailLine> Item(const platform::Variant& vntIndexKey) const;
  std::int32_t Count() const { return std::int32_t(credits_.Count()); }
  void Clear() { credits_.Clear(); }
  void Remove(const platform::Variant& vntIndexKey);
  auto begin() const { return credits_.begin(); }
  auto end() const { return credits_.end(); }

  // The sum of the credits' amounts.
  platform::Currency Total() const;
  void BuildLinesXml(xmlBldr& b) const;

 private:
  platform::KeyedCollection<std::shared_ptr<txnDetailLine>> credits_;
  std::shared_ptr<pvErrors> errors_;
};

// The TxnType of an applied-to line is the object-type code of the paid
// transaction; a type the object-type table lacks (QuickBooks names
// transfers, paychecks and more) reads as 0, so one odd line never fails a
// whole payment's read.
#define PV_TXNAPPLIEDTO_FIELDS(X)                                      \
  X(TxnId, "TxnID", Text, None, 0)                                     \
  X(TxnType, "TxnType", Int32, None, 0)                                \
  X(TxnDate, "TxnDate", Date, None, 0)                                 \
  X(RefNumber, "RefNumber", Text, None, 0)                             \
  X(BalanceRemaining, "BalanceRemaining", Currency, None, 0)           \
  X(DiscountAmount, "DiscountAmount", Currency, None, 0)               \
  X(DiscountAccount, "DiscountAccountRef", Ref, None, voListAccounts)  \
  X(Amount, "Amount", Currency, None, 0)

class txnAppliedTo : public TxnLine {
  PV_RECORD_FIELDS(PV_TXNAPPLIEDTO_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const schema::LinesSpec kLinesSpec;
  static std::shared_ptr<txnAppliedTo> Create();
  txnAppliedTo();
  ~txnAppliedTo() override;

  // Store only, no event.
  void SetTxnId(const std::string& v) { m_TxnId = v; }
  void SetTxnType(std::int32_t v) { m_TxnType = v; }
  void SetTxnDate(platform::OleDate v) { m_TxnDate = v; }
  void SetRefNumber(const std::string& v) { m_RefNumber = v; }
  void SetBalanceRemaining(platform::Currency v) { m_BalanceRemaining = v; }
  void SetDiscountAmount(platform::Currency v) { m_DiscountAmount = v; }
  // The same value does nothing; another marks a loaded line Dirty, is
  // stored and tells the owner.
  void SetAmount(platform::Currency v);
  // An income, expense, other-expense or other-income account; a name that
  // resolves to nothing raises 0x800407E3 (the empty name changes nothing),
  // another type 0x800407ED. Source "Pavimo:txnAppliedTo".
  void SetDiscountAccount(const std::string& name);
  // Made on first use.
  txnDetailLines& Credits();
  bool HasCredits() const { return credits_ && credits_->Count() != 0; }

  // Library only. A loaded line: each credit checked against the one
  // before it (0x800407F0 for the same ID twice running).
  bool ValidateLine();
  // Reads one AppliedToTxnRet; no event, no account rule.
  void FromDom(pugi::xml_node node);

 private:
  static bool ReadTxnType(Record& r, pugi::xml_node child);
  static void WritePaymentAmount(const Record& r, xmlBldr& b);
  static void WriteCredits(const Record& r, xmlBldr& b);
  static void WriteRetTxnType(const Record& r, xmlBldr& b);
  static bool HasDiscount(const Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kRet[];

  std::unique_ptr<txnDetailLines> credits_;
};

class txnAppliedTos : public TxnLines {
 public:
  explicit txnAppliedTos(std::int32_t ownerType = 0);

  // New until a line was read; then Clean (Dirty once a read line changed).
  using TxnLines::ObjectState;
  // Refused (0x800403EA, Source "txnAppliedTos") once a line was read. The
  // line's values through its lets (a refused discount account adds
  // nothing); a line that fails its check gives none. Tells the owner once.
  std::shared_ptr<txnAppliedTo> Add(const std::string& TxnId = {}, platform::Currency PaymentAmount = {},
                                    platform::Currency DiscountAmount = {}, const std::string& DiscountAccount = {});
  // Refused as Add; tells the owner.
  void Remove(std::size_t position);
  void RemoveItem(const platform::Variant& vntIndexKey);
  // Empties the lines: no state change, no event.
  void Clear() { ClearForRead(); }
  std::shared_ptr<txnAppliedTo> Item(const platform::Variant& vntIndexKey) const;
  std::int32_t Count() const { return std::int32_t(RecordLines::Count()); }

  platform::Currency Total() const;
  platform::Currency TotalDiscounts() const;
  platform::Currency TotalCredits() const;

 private:
  void CheckNotRead() const;
};

}  // namespace Pavimo60
