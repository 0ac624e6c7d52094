/*
 * Holds the links from one record to other transactions, fills them from response elements and
 * writes them out in two forms. AddFromDom reads an element into a link through the schema and its
 * read hook and leaves the list Clean, while Add makes a link from the caller's ids and leaves the
 * list Dirty. Both give the link the list's owner type and event sink, so an amount change is
 * raised on the same sink that Remove uses. The echo writes each link from the schema's Ret table;
 * a request carries just the ids of links that are New.
 */
#include "Pavimo60/records/txnLinkedTransactions.h"

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvEventSink.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/KeyedItem.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS txnLinkedTransaction
PV_RECORD_FIELD_TABLE(PV_TXNLINKED_FIELDS)
#undef PV_CLASS

namespace {
using TL = txnLinkedTransaction;
constexpr const char* kLinksName = "txnLinkedTransactions";
}  // namespace

// The echo of one link: every element also when empty (a date 0 as "None").
const Element txnLinkedTransaction::kRet[] = {
    {&F(TL::F_TxnID)}, {&F(TL::F_TxnType)}, {&F(TL::F_TxnDate)}, {&F(TL::F_RefNumber)}, {&F(TL::F_Amount)},
};

// Lets a caller read Amount whichever element carried the sum: an AmountDue of 75.00 ends up in
// both AmountDue and Amount. The field is assigned directly, so neither the change rule nor the
// event of SetAmount runs during a load.
bool txnLinkedTransaction::ReadAmounts(Record& r, pugi::xml_node child) {
  std::string_view name = child.name();
  if (name == "AmountDue" || name == "CreditRemaining")
    static_cast<TL&>(r).m_Amount = ModConvertDtypes::TextToCurrency(child.text().get());
  return false;  // the field of its own is read as well
}

const RecordSchema txnLinkedTransaction::kSchema{
    .className = "txnLinkedTransaction",
    .objectType = voEnumListObjectType(0),
    .read = {},
    .add = {},
    .mod = {},
    .ret = {kRet},
    .rules = {},
    .readHook = &txnLinkedTransaction::ReadAmounts,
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

void txnLinkedTransaction::SetTxnId(const std::string& id) {
  CheckModify(false);
  m_TxnID = id;
}

void txnLinkedTransaction::SetTxnLineId(const std::string& id) {
  CheckModify(false);
  txnLineId_ = id;
}

void txnLinkedTransaction::SetAmount(platform::Currency amount) {
  // Tested before the change rule, so writing back the same amount passes even on a loaded link.
  // CheckModify then precedes the assignment, so a refused change keeps the old amount and raises
  // no event.
  if (amount == m_Amount) return;
  CheckModify(true);
  m_Amount = amount;
  if (sink_) sink_->Raise(voEventAmountChange, {});
}

// ---------------------------------------------------------------- the list

std::shared_ptr<txnLinkedTransactions> txnLinkedTransactions::Create() {
  EnsureLibraryStarted();
  return std::make_shared<txnLinkedTransactions>();
}

txnLinkedTransactions::txnLinkedTransactions() : sink_(pvEventSink::Create()) {}

std::shared_ptr<txnLinkedTransaction> txnLinkedTransactions::Item(const platform::Variant& key) const {
  return platform::ItemAt(members_, key);
}

bool txnLinkedTransactions::ItemExists(const platform::Variant& key) const {
  try {
    Item(key);
    return true;
  } catch (const platform::ComponentError&) {
    return false;
  }
}

voEnumObjectState txnLinkedTransactions::ObjectState() const {
  // An edit through SetTxnId marks the link and not the list, so a Clean list has to look through
  // its links to notice it.
  if (state_ != voObjectStateClean) return state_;
  for (const auto& l : members_)
    if (l->ObjectState() != voObjectStateClean) return voObjectStateDirty;
  return state_;
}

std::shared_ptr<pvErrors> txnLinkedTransactions::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

std::shared_ptr<txnLinkedTransaction> txnLinkedTransactions::Add(const std::string& TxnId,
                                                                 const std::string& TxnLineId) {
  auto t = txnLinkedTransaction::Create();
  t->SetOwnerType(ownerType_);
  t->SetEventSink(sink_);
  t->SetTxnId(TxnId);
  t->SetTxnLineId(TxnLineId);
  members_.Add(t);
  state_ = voObjectStateDirty;
  return t;
}

void txnLinkedTransactions::Clear() {
  members_.Clear();
  state_ = voObjectStateDirty;
}

void txnLinkedTransactions::ClearForRead() { members_.Clear(); }

void txnLinkedTransactions::Remove(const platform::Variant& key) {
  if (state_ != voObjectStateNew) platform::Raise(err::kFieldCannotBeModified, kLinksName, msg::kFieldCannotBeModified);
  platform::RemoveItemAt(members_, key);
  // Raised after the removal, so a listener that adds up the links no longer finds this one.
  sink_->Raise(voEventAmountChange, {});
}

std::int32_t txnLinkedTransactions::AddFromDom(pugi::xml_node node) {
  auto t = txnLinkedTransaction::Create();
  t->SetOwnerType(ownerType_);
  t->SetEventSink(sink_);
  ReadRecord(*t, node);
  // Two entries of one transaction (QuickBooks lists a bill once per link)
  // keep the first under the key.
  const std::string& id = t->TxnID();
  // Of two entries with TxnID T1, the first answers to T1 and the second is reached by position.
  // The key is fixed here; a later SetTxnId does not change it.
  members_.Add(t, members_.Exists(id) ? std::string_view() : std::string_view(id));
  state_ = voObjectStateClean;
  return 0;
}

void txnLinkedTransactions::BuildLinkedTxnsXml(xmlBldr& b) const {
  for (const auto& l : members_) {
    b.OpenAggregateOnly("LinkedTxn");
    WriteBody(*l, l->Schema().ret, b);
    b.EndAggregate("LinkedTxn");
  }
}

void txnLinkedTransactions::BuildLinkToTxnXml(xmlBldr& b) const {
  // A link read from QuickBooks and then edited is Dirty, not New, so it is left out.
  for (const auto& l : members_)
    if (l->ObjectState() == voObjectStateNew) b.CreateElement("LinkToTxnID", l->TxnId());
}

}  // namespace Pavimo60
