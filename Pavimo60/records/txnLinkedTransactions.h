#pragma once
// Linked transactions: the transactions one record points at (an invoice's
// payments, the order a bill receives, a vendor's open bills and credits).
// Each entry is a record of the engine read from a linked-transaction
// element; the list keys an entry by its TxnID when it has one.
//
// A list read from QuickBooks is Clean and stays as QuickBooks reported it:
// entries the caller adds (Add) are New, and only those go into a request
// as LinkToTxnID (QuickBooks keeps the links it made itself).
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordSchema.h"
#include "platform/runtime/KeyedCollection.h"

namespace Pavimo60 {

class pvEventSink;

// AmountDue (a bill to pay) and CreditRemaining (a credit) are kept as read
// and also land in Amount.
#define PV_TXNLINKED_FIELDS(X)                               \
  X(TxnID, "TxnID", Text, None, 0)                           \
  X(TxnType, "TxnType", Enum, None, voeLinkedTxnType)        \
  X(TxnDate, "TxnDate", Date, None, 0)                       \
  X(RefNumber, "RefNumber", Text, None, 0)                   \
  X(Amount, "Amount", Currency, None, 0)                     \
  X(AmountDue, "AmountDue", Currency, None, 0)               \
  X(CreditRemaining, "CreditRemaining", Currency, None, 0)   \
  X(DueDate, "DueDate", Date, None, 0)                       \
  X(APAccount, "APAccountRef", Ref, None, voListAccounts)    \
  X(LinkType, "LinkType", Text, None, 0)

class txnLinkedTransaction : public Record {
  PV_RECORD_FIELDS(PV_TXNLINKED_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<txnLinkedTransaction> Create();
  txnLinkedTransaction();
  std::shared_ptr<pvErrors> Errors() override;
  voEnumObjectState ObjectState() const override { return state_; }
  void SetObjectState(voEnumObjectState s) override { state_ = s; }

  const std::string& TxnId() const { return m_TxnID; }
  // A link that is not New becomes Dirty.
  void SetTxnId(const std::string& id);
  const std::string& TxnLineId() const { return txnLineId_; }
  void SetTxnLineId(const std::string& id);
  // The same value does nothing; a link that is not New refuses a change
  // (0x800403EA); a New one stores it and tells the sink.
  void SetAmount(platform::Currency amount);
  // True for a quantity link: any link type but "AMTTYPE" (none read: False).
  bool IsQuantityLink() const { return !m_LinkType.empty() && m_LinkType != "AMTTYPE"; }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }

  // Library only.
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  void SetEventSink(std::shared_ptr<pvEventSink> sink) { sink_ = std::move(sink); }

 private:
  static bool ReadAmounts(Record& r, pugi::xml_node child);
  static const schema::Element kRet[];

  std::shared_ptr<pvErrors> errors_;
  voEnumObjectState state_ = voObjectStateNew;
  std::string txnLineId_;
  platform::Variant userData_;
  std::int32_t ownerType_ = 0;
  std::shared_ptr<pvEventSink> sink_;
};

class txnLinkedTransactions : public virtual platform::Object {
 public:
  // Empty, New, of no owner type.
  static std::shared_ptr<txnLinkedTransactions> Create();
  txnLinkedTransactions();

  std::size_t Count() const { return members_.Count(); }
  // By 1-based position or TxnID.
  std::shared_ptr<txnLinkedTransaction> Item(const platform::Variant& vntIndexKey) const;
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  // The own state; a Clean list reports Dirty when one of its links is not Clean.
  voEnumObjectState ObjectState() const;
  std::shared_ptr<pvErrors> Errors();
  std::int32_t OwnerType() const { return ownerType_; }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  // A New link the caller adds (unkeyed); the list becomes Dirty.
  std::shared_ptr<txnLinkedTransaction> Add(const std::string& TxnId, const std::string& TxnLineId = {});
  // Empties the list; it becomes Dirty.
  void Clear();
  // Refused (0x800403EA) unless the list is New.
  void Remove(const platform::Variant& vntIndexKey);

  // Library only.
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  void SetEventSink(std::shared_ptr<pvEventSink> sink) { sink_ = std::move(sink); }
  // One entry read from a linked-transaction element, keyed by its TxnID
  // (unkeyed without one, or when the TxnID is held already); the list
  // becomes Clean. 0.
  std::int32_t AddFromDom(pugi::xml_node node);
  // A load empties the list without its change rule.
  void ClearForRead();
  // One "LinkedTxn" aggregate per link, in order (the Ret echo).
  void BuildLinkedTxnsXml(xmlBldr& builder) const;
  // One "LinkToTxnID" per link the caller added (New ones), in order.
  void BuildLinkToTxnXml(xmlBldr& builder) const;

 private:
  platform::KeyedCollection<std::shared_ptr<txnLinkedTransaction>> members_;
  voEnumObjectState state_ = voObjectStateNew;
  std::int32_t ownerType_ = 0;
  std::shared_ptr<pvEventSink> sink_;
  std::shared_ptr<pvErrors> errors_;
};

}  // namespace Pavimo60
