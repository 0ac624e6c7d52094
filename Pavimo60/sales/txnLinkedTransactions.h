#pragma once
// Linked transactions: the transactions one record points at (a vendor's
// open bills and credits, later an invoice's payments). Each entry is a
// record of the engine read from a linked-transaction element; the list
// keys an entry by its TxnID when it has one. What the sales documents need
// besides (their owner type, the event sink) joins with them.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordSchema.h"
#include "platform/runtime/KeyedCollection.h"

namespace Pavimo60 {

#define PV_TXNLINKED_FIELDS(X)                               \
  X(TxnID, "TxnID", Text, None, 0)                           \
  X(TxnType, "TxnType", Text, None, 0)                       \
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

 private:
  std::shared_ptr<pvErrors> errors_;
  voEnumObjectState state_ = voObjectStateNew;
};

class txnLinkedTransactions : public virtual platform::Object {
 public:
  // Empty, of no owner type.
  static std::shared_ptr<txnLinkedTransactions> Create();

  std::size_t Count() const { return members_.Count(); }
  // By 1-based position or TxnID.
  std::shared_ptr<txnLinkedTransaction> Item(const platform::Variant& vntIndexKey) const;
  voEnumObjectState ObjectState() const { return state_; }
  std::int32_t OwnerType() const { return ownerType_; }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  // Library only: one entry read from a linked-transaction element, keyed
  // by its TxnID (unkeyed without one, or when the TxnID is held already);
  // the list becomes Clean. 0.
  std::int32_t AddFromDom(pugi::xml_node node);

 private:
  platform::KeyedCollection<std::shared_ptr<txnLinkedTransaction>> members_;
  voEnumObjectState state_ = voObjectStateNew;
  std::int32_t ownerType_ = 0;
};

}  // namespace Pavimo60
