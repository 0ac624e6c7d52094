/*
 * Turns linked-transaction elements into records and keeps them in a list looked up by position or
 * TxnID. AddFromDom makes an empty record, has ReadRecord fill it from the element, then files it
 * under the TxnID just read and marks the list Clean.
 */
#include "Pavimo60/sales/txnLinkedTransactions.h"

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS txnLinkedTransaction
PV_RECORD_FIELD_TABLE(PV_TXNLINKED_FIELDS)
#undef PV_CLASS

const RecordSchema txnLinkedTransaction::kSchema{
    .className = "txnLinkedTransaction",
    .objectType = voEnumListObjectType(0),
    .listType = voEnumListType(0),
    .hierarchical = false,
    .nameSetter = Setter::None,
    .read = {},
    .add = {},
    .mod = {},
    .ret = {},
    .rules = {},
    .fields = txnLinkedTransaction::kFields,
    .make = [] { return std::shared_ptr<Record>(txnLinkedTransaction::Create()); },
};

std::shared_ptr<txnLinkedTransaction> txnLinkedTransaction::Create() {
  return std::make_shared<txnLinkedTransaction>();
}

txnLinkedTransaction::txnLinkedTransaction() : Record(kSchema) {}

std::shared_ptr<pvErrors> txnLinkedTransaction::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

std::shared_ptr<txnLinkedTransactions> txnLinkedTransactions::Create() {
  EnsureLibraryStarted();
  return std::make_shared<txnLinkedTransactions>();
}

std::shared_ptr<txnLinkedTransaction> txnLinkedTransactions::Item(const platform::Variant& key) const {
  // A number is a position and a string a TxnID, even one made of digits: 2 asks for the second
  // entry, "2" for the entry with that TxnID. A negative number becomes 0 first, since the cast to
  // an unsigned size would turn it into a huge position.
  if (!key.IsString() && key.IsNumeric()) return members_.Item(std::size_t(std::max(0, key.ToLong())));
  return members_.Item(key.ToString());
}

std::int32_t txnLinkedTransactions::AddFromDom(pugi::xml_node node) {
  auto t = txnLinkedTransaction::Create();
  ReadRecord(*t, node);
  // Two entries of one transaction (QuickBooks lists a bill once per link)
  // keep the first under the key.
  const std::string& id = t->TxnID();
  members_.Add(t, members_.Exists(id) ? std::string_view() : std::string_view(id));
  state_ = voObjectStateClean;
  return 0;
}

}  // namespace Pavimo60
