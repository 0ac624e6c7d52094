/*
 * Subscribes an application to QuickBooks data events, company-file events and menu extensions,
 * and reads existing subscriptions back as qbXML. The three collections share one flow: members
 * are added locally, Commit validates them and writes requests by object state, and an accepted
 * answer goes through FromDom, which marks the member clean. GetAll replaces the local members
 * with what QuickBooks reports, and Delete works on QuickBooks' side alone. Queries and deletes
 * name the subscriber ID held in the session state. Positions are 1-based throughout. Data event
 * collections must be marked as master before Add or Commit, which the connection's getter does.
 */
#include "Pavimo60/reports/Subscriptions.h"

#include <algorithm>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/reports/mnuItems.h"
#include "Pavimo60/session/CommitAnswer.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

// Gives a reference into the current session state, so a changed subscriber ID is seen by the next
// query, delete or menu extension request without touching the members.
const std::string& StoredSubscriber() { return SessionState::Current().EventSubscriberID; }

// Turns a 1-based caller index into a vector offset. With three entries, 1 gives 0 and 3 gives 2,
// while 0, 4 and negative values raise. The sign is tested first because a negative number cast to
// std::size_t would become huge.
std::size_t CheckedIndex(std::int32_t index, std::size_t count) {
  if (index < 1 || std::size_t(index) > count) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return std::size_t(index - 1);
}

// The first child of the first child of the document's root element: the
// response element of a subscription answer.
pugi::xml_node ResponseElement(const pugi::xml_document& doc) {
  auto root = doc.document_element();
  // Text or comment nodes may stand between elements, so both levels skip ahead to a real element.
  // If either level has none, the result is a null node.
  auto set = root.first_child();
  while (set && set.type() != pugi::node_element) set = set.next_sibling();
  auto rs = set ? set.first_child() : pugi::xml_node();
  while (rs && rs.type() != pugi::node_element) rs = rs.next_sibling();
  return rs;
}

}  // namespace

// ---------------------------------------------------------------- the members

std::int32_t SubscriptionBase::XMLModify(xmlBldr&) {
  // The call raises, so no value is returned. A subscription is replaced by deleting and adding
  // it, not by a modify request.
  modQBObjLib::RaiseObjectError(ObjectName(), msg::kXMLModifyNotSupported);
}

// Takes only the subscriber ID from the answer. The callback, delivery and company-file elements
// are recognised but not copied into the member, and other names are reported as unknown fields.
Variant SubscriptionBase::FromDom(pugi::xml_node obj) {
  for (auto c : platform::xml::ChildElements(obj)) {
    std::string_view name = c.name();
    if (name == "SubscriberID") KeepSubscriberId(platform::xml::Text(c));
    else if (name != "COMCallbackInfo" && name != "DeliveryPolicy" && name != "CompanyFileEventSubscription")
      modQBObjLib::ReportUnknownField(ObjectName(), "Unknown Field: " + std::string(name));
  }
  // Clean makes WriteByState send nothing for this member. Since CommitAccepted also comes through
  // here, a subscription that was accepted once is not added again by the next Commit.
  state_ = voObjectStateClean;
  return {};
}

// Names the callback by exactly one identifier: ProgID wins when it is set, and CLSID is used only
// when ProgID is empty. Element order matters, as qbXML requests are checked against a schema.
void SubscriptionBase::WriteCallback(xmlBldr& b) const {
  b.OpenAggregateOnly("COMCallbackInfo");
  b.CreateElement("AppName", appName_);
  if (!progId_.empty()) b.CreateElement("ProgID", progId_);
  else b.CreateElement("CLSID", clsid_);
  b.EndAggregate("COMCallbackInfo");
}

void SubscriptionBase::WriteDelivery(xmlBldr& b, bool always) {
  b.CreateElement("DeliveryPolicy", always ? "DeliverAlways" : "DeliverOnlyIfRunning");
}

// The caller and the list share the returned descriptor, so flags changed after Add still reach
// the next XMLInsert. Types are not compared, so adding the same one twice gives two entries.
std::shared_ptr<dataEventDescriptor> dataEventDescriptors::Add(std::int32_t ObjectType, bool TrackAdd,
                                                               bool TrackModify, bool TrackDelete, bool TrackMerge) {
  auto d = std::make_shared<dataEventDescriptor>();
  d->ObjectType = ObjectType;
  d->TrackAdd = TrackAdd;
  d->TrackModify = TrackModify;
  d->TrackDelete = TrackDelete;
  d->TrackMerge = TrackMerge;
  items_.push_back(d);
  return d;
}

std::shared_ptr<dataEventDescriptor> dataEventDescriptors::Item(std::int32_t index) const {
  return items_[CheckedIndex(index, items_.size())];
}

// Later entries move down by one: after removing 1 of 3, the former entry 2 answers to index 1.
// Loops that remove by index should run from the end.
void dataEventDescriptors::Remove(std::int32_t index) {
  items_.erase(items_.begin() + std::ptrdiff_t(CheckedIndex(index, items_.size())));
}

bool IsTxnEventObjectType(std::int32_t t) {
  // The library's own transaction types, and every other type QuickBooks
  // takes transaction requests for; the payments waiting for a deposit are
  // no type QuickBooks raises events of.
  return modQBObjLib::IsTxnObjectType(t) || ObjectTypeHas(t, kTxnRequests);
}

std::shared_ptr<DataEventSubcription> DataEventSubcription::Create() {
  EnsureLibraryStarted();
  return std::make_shared<DataEventSubcription>();
}

// Created on first use, so callers and XMLInsert can rely on a list being there even when no
// descriptor was added.
const std::shared_ptr<dataEventDescriptors>& DataEventSubcription::EventDescriptors() {
  if (!descriptors_) descriptors_ = std::make_shared<dataEventDescriptors>();
  return descriptors_;
}

// Writes subscriber, callback and delivery policy first, then one aggregate for each tracked
// operation of each descriptor. A customer-like list type with TrackAdd and TrackModify set gives
// two ListEventSubscription aggregates, first Add, then Modify.
std::int32_t DataEventSubcription::XMLInsert(xmlBldr& b) {
  b.CreateElement("SubscriberID", subscriberId_);
  WriteCallback(b);
  WriteDelivery(b, DeliveryAlways);
  for (const auto& d : *EventDescriptors()) {
    // The prefix chooses the aggregate and both element names inside it, so they cannot disagree.
    // A type that is not a transaction type is written as a list type.
    const std::string kind = IsTxnEventObjectType(d->ObjectType) ? "Txn" : "List";
    const std::string type = modQBObjLib::EnumToText(d->ObjectType, voeObjectType);
    const std::pair<bool, const char*> ops[] = {{d->TrackAdd, "Add"}, {d->TrackDelete, "Delete"},
                                                {d->TrackModify, "Modify"}};
    for (const auto& [tracked, op] : ops) {
      if (!tracked) continue;
      const std::string aggregate = kind + "EventSubscription";
      b.OpenAggregateOnly(aggregate);
      b.CreateElement(kind + "EventType", type);
      b.CreateElement(kind + "EventOperation", op);
      b.EndAggregate(std::string_view(aggregate));
    }
  }
  return 0;
}

std::shared_ptr<UISubscription> UISubscription::Create() {
  EnsureLibraryStarted();
  return std::make_shared<UISubscription>();
}

std::int32_t UISubscription::XMLInsert(xmlBldr& b) {
  b.CreateElement("SubscriberID", subscriberId_);
  WriteCallback(b);
  WriteDelivery(b, DeliveryAlways);
  // Both operations share one aggregate here, unlike data events, where each operation gets its
  // own.
  b.OpenAggregateOnly("CompanyFileEventSubscription");
  if (CompanyFileCloseEvent) b.CreateElement("CompanyFileEventOperation", "Close");
  if (CompanyFileOpenEvent) b.CreateElement("CompanyFileEventOperation", "Open");
  b.EndAggregate("CompanyFileEventSubscription");
  return 0;
}

std::shared_ptr<UIExtensionSubscription> UIExtensionSubscription::Create() {
  EnsureLibraryStarted();
  return std::make_shared<UIExtensionSubscription>();
}

// Answers from the session state, the same source XMLInsert writes, so the ID shown and the ID
// sent agree even if it changed after the member was created.
std::string UIExtensionSubscription::SubscriberId() const { return StoredSubscriber(); }

const std::shared_ptr<mnuDisplayCondition>& UIExtensionSubscription::DisplayConditions() {
  if (!conditions_) conditions_ = std::make_shared<mnuDisplayCondition>();
  return conditions_;
}

const std::shared_ptr<mnuItems>& UIExtensionSubscription::MenuItems() {
  if (!items_) items_ = std::make_shared<mnuItems>();
  return items_;
}

std::int32_t UIExtensionSubscription::XMLInsert(xmlBldr& b) {
  b.CreateElement("SubscriberID", StoredSubscriber());
  WriteCallback(b);
  b.OpenAggregateOnly("MenuExtensionSubscription");
  b.CreateElement("AddToMenu", modQBObjLib::EnumToText(AddToMenu, voeMenuNames));
  auto& items = *MenuItems();
  // A single entry is written directly below the menu extension and carries its own display
  // conditions. Two or more are wrapped in a Submenu, and only then are the subscription's own
  // DisplayConditions written, ahead of the entries.
  if (items.Count() < 2) {
    // An empty list cannot be written: taking its first item fails.
    items.Item(1)->ToXML(b);
  } else {
    b.OpenAggregateOnly("Submenu");
    DisplayConditions()->ToXML(b);
    items.ToXML(b);
    b.EndAggregate("Submenu");
  }
  b.EndAggregate("MenuExtensionSubscription");
  return 0;
}

// ---------------------------------------------------------------- menu entries

std::int32_t mnuConditions::Item(std::int32_t index) const { return codes_[CheckedIndex(index, codes_.size())]; }
void mnuConditions::Remove(std::int32_t index) {
  codes_.erase(codes_.begin() + std::ptrdiff_t(CheckedIndex(index, codes_.size())));
}

// Writes one element per condition code, grouped by list in the fixed order VisibleIf,
// VisibleIfNot, EnabledIf, EnabledIfNot. Two VisibleIf codes and one EnabledIf code give three
// elements. Empty lists add nothing.
void mnuDisplayCondition::ToXML(xmlBldr& b) {
  b.OpenAggregateOnly("DisplayCondition");
  const std::pair<mnuConditions*, const char*> lists[] = {{VisibleIfs().get(), "VisibleIf"},
                                                          {VisibleIfNots().get(), "VisibleIfNot"},
                                                          {EnabledIfs().get(), "EnabledIf"},
                                                          {EnabledIfNots().get(), "EnabledIfNot"}};
  for (const auto& [list, tag] : lists)
    for (auto code : list->Codes()) b.CreateElement(tag, modQBObjLib::EnumToText(code, voeMenuConditions));
  b.EndAggregate("DisplayCondition");
}

void mnuItem::ToXML(xmlBldr& b) {
  b.OpenAggregateOnly("MenuItem");
  b.CreateElement("MenuText", Text);
  b.CreateElement("EventTag", EventTag);
  DisplayConditions()->ToXML(b);
  b.EndAggregate("MenuItem");
}

// Hands back a blank entry that the list already holds; the caller fills in its text, tag and
// conditions afterwards.
std::shared_ptr<mnuItem> mnuItems::Add() {
  items_.push_back(std::make_shared<mnuItem>());
  return items_.back();
}
std::shared_ptr<mnuItem> mnuItems::Item(std::int32_t index) const { return items_[CheckedIndex(index, items_.size())]; }
void mnuItems::Remove(std::int32_t index) {
  items_.erase(items_.begin() + std::ptrdiff_t(CheckedIndex(index, items_.size())));
}
void mnuItems::ToXML(xmlBldr& b) {
  for (auto& i : items_) i->ToXML(b);
}

// ---------------------------------------------------------------- the collections

const std::shared_ptr<pvErrors>& SubscriptionCollection::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// A string is looked up as a key, anything else is converted to a position. The string "2"
// therefore finds the member keyed "2", while the number 2 finds the second member, and the two
// can differ after a removal.
std::shared_ptr<SubscriptionBase> SubscriptionCollection::Member(const Variant& key) const {
  if (key.IsString()) return members_.Item(std::string_view(key.ToString()));
  std::int32_t pos = key.ToLong();
  // Must come before the cast below, which would turn -1 into a huge unsigned position.
  if (pos < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return members_.Item(std::size_t(pos));
}

// Only a ComponentError counts as "not there"; other exceptions pass through to the caller.
bool SubscriptionCollection::ItemExists(const Variant& key) const {
  try {
    return Member(key) != nullptr;
  } catch (const platform::ComponentError&) {
    return false;
  }
}

// Drops the member from the local collection only. No request is sent, so a subscription
// QuickBooks already holds stays in force.
void SubscriptionCollection::Remove(const Variant& key) {
  if (key.IsString()) {
    members_.Remove(std::string_view(key.ToString()));
    return;
  }
  std::int32_t pos = key.ToLong();
  if (pos < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  members_.Remove(std::size_t(pos));
}

// BeforeGetAll runs first so that a collection can refuse before its errors or members are
// touched.
std::int32_t SubscriptionCollection::GetAll() {
  BeforeGetAll();
  Errors()->Clear();
  auto b = xmlBldr::Create();
  // Subscriptions are answered only in the subscription message set, so the
  // query goes where the adds and deletes go, naming the subscriber.
  b->NewClearSubscriptions();
  b->OpenAggregateOnly(kind_.queryRq);
  b->CreateElement("SubscriberID", StoredSubscriber());
  b->EndAggregate(std::string_view(kind_.queryRq));
  auto doc = b->NewSendSubscriptionRequest();
  // Cleared only after the request has returned: if sending raises, the earlier members are still
  // there. Without an answer document the collection ends up empty and the count is 0.
  members_.Clear();
  std::size_t position = 0;
  if (doc)
    for (auto c : platform::xml::ChildElements(ResponseElement(*doc))) {
      auto m = NewMember();
      m->FromDom(c);
      KeyReadMember(*m, ++position);
      // Copied out before the call below, because the pointer is moved there and the order in
      // which arguments are evaluated is not fixed. KeyReadMember must already have run, since it
      // may set this key.
      std::string key = m->CollectionKey();
      members_.Add(std::move(m), key);
    }
  AfterGetAll();
  return Count();
}

// Deletes by subscriber and subscription type, not by member. The local members and their states
// stay as they are; call GetAll to bring them in line with QuickBooks.
std::int32_t SubscriptionCollection::Delete() {
  auto b = xmlBldr::Create();
  b->NewClearSubscriptions();
  b->OpenAggregateOnly("SubscriptionDelRq");
  b->CreateElement("SubscriberID", StoredSubscriber());
  b->CreateElement("SubscriptionType", kind_.deleteType);
  b->EndAggregate("SubscriptionDelRq");
  b->NewSendSubscriptionRequest();
  return 0;
}

// Checks every member instead of stopping at the first failure. Each failure is recorded under its
// position, so if the second of three fails, the list holds one error keyed "2" and the result is
// false.
bool SubscriptionCollection::Validate() {
  auto& errors = *Errors();
  errors.Clear();
  std::size_t p = 0;
  for (auto& m : members_) {
    ++p;
    if (!m->Validate()) errors.Add(err::kValidateFailed, platform::IntToText(std::int64_t(p)), msg::kValidateFailed);
  }
  return errors.Count() == 0;
}

void SubscriptionCollection::WriteByState(SubscriptionBase& m, std::size_t position, CommitRun& run) {
  switch (m.ObjectState()) {
    case voObjectStateNew:
      // The position goes with the request and is then noted in the run, so that an answer can be
      // matched to its member. Sent comes second, so a request that fails while being written is
      // not noted as sent.
      run.Builder().InsertAddRq(m, std::int16_t(position));
      run.Sent(position);
      break;
    case voObjectStateClean:
      break;
    case voObjectStateDirty:
      run.Builder().InsertModRq(m, std::int16_t(position));  // raises: subscriptions are never modified
      break;
    default:
      modQBObjLib::RaiseObjectError(kind_.typeName, msg::kUnknownObjectState);
  }
}

// Without a member the whole collection is committed; with one, only that member is. BeforeCommit
// may raise before anything is validated or written.
std::int32_t SubscriptionCollection::Commit(const std::shared_ptr<SubscriptionBase>& member) {
  BeforeCommit();
  auto& errors = *Errors();
  CommitRun run(errors, kind_.typeName, "QuickBooks: ", CommitRun::Messages::Subscriptions);
  if (!member) {
    std::size_t p = 0;
    for (auto& m : members_) {
      ++p;
      // Renumbers the member's key to its present position, so that CommitKey and validation
      // errors name the same place. After the first of three members is removed, the remaining two
      // become "1" and "2".
      m->SetCollectionKey(platform::IntToText(std::int64_t(p)));
      // A member that fails validation is recorded and left out, while the valid ones are still
      // written.
      if (m->Validate()) WriteByState(*m, p, run);
      else errors.Add(err::kValidateFailed, m->CollectionKey(), msg::kValidateFailed);
    }
  } else if (!member->Validate()) {
    // The key is "0" because the member's position has not been looked up at this point.
    errors.Add(err::kValidateFailed, "0", msg::kValidateFailed);
  } else {
    std::size_t p = 0, found = 0;
    // Counts first, then compares pointers, so an equal copy of a member does not match. The third
    // of five members ends the loop with found at 3; found stays 0 if the member belongs
    // elsewhere.
    for (auto& m : members_)
      if (++p, m == member) {
        found = p;
        break;
      }
    if (found == 0) errors.Add(err::kNotMember, kind_.typeName, msg::kNotMember);
    else WriteByState(*member, found, run);
  }
  return run.Finish(*this);
}

std::string SubscriptionCollection::CommitKey(std::size_t position) const {
  return members_.Item(position)->CollectionKey();
}

// Reads the answer into the existing member, so pointers the caller holds see the new state. The
// position must still refer to the member that was sent, so the collection must not be reordered
// in between.
void SubscriptionCollection::CommitAccepted(std::size_t position, const CommitAnswer& answer) {
  members_.Item(position)->FromDom(answer.ret);
}

// Data events.

DataEventSubcriptions::DataEventSubcriptions()
    : SubscriptionCollection({"DataEventSubscription", "DataEventSubscriptionQueryRq", "Data"}) {}

std::shared_ptr<DataEventSubcriptions> DataEventSubcriptions::Create() {
  EnsureLibraryStarted();
  return std::shared_ptr<DataEventSubcriptions>(new DataEventSubcriptions());
}

// Add calls this check too, so a collection that is not master refuses new members at once rather
// than at Commit.
void DataEventSubcriptions::BeforeCommit() {
  if (!master_) platform::Raise(err::kMasterOnly, kind_.typeName, msg::kMasterOnly);
}

std::shared_ptr<DataEventSubcription> DataEventSubcriptions::Add(const std::string& AppName,
                                                                 const std::string& ProgId) {
  BeforeCommit();
  Errors()->Clear();
  auto m = DataEventSubcription::Create();
  m->SetAppName(AppName);
  m->SetProgId(ProgId);
  m->DeliveryAlways = true;
  // Keys come from a running counter, not from the member count: after adding "1" and "2" and
  // removing "1", the next Add uses "3" and does not clash with "2".
  ++keyCounter_;
  m->SetCollectionKey(platform::IntToText(keyCounter_));
  Append(m, m->CollectionKey());
  return m;
}

std::shared_ptr<DataEventSubcription> DataEventSubcriptions::Item(const Variant& key) const {
  return std::dynamic_pointer_cast<DataEventSubcription>(Member(key));
}

// Members read back are keyed by their place in the answer, so three subscriptions become "1", "2"
// and "3".
void DataEventSubcriptions::KeyReadMember(SubscriptionBase& m, std::size_t position) {
  m.SetCollectionKey(platform::IntToText(std::int64_t(position)));
}

// Company-file events.

UISubscriptions::UISubscriptions()
    : SubscriptionCollection({"UISubscription", "UIEventSubscriptionQueryRq", "UI"}) {}

std::shared_ptr<UISubscriptions> UISubscriptions::Create() {
  EnsureLibraryStarted();
  return std::shared_ptr<UISubscriptions>(new UISubscriptions());
}

std::shared_ptr<UISubscription> UISubscriptions::Add(const std::string& AppName, const std::string& ProgId) {
  Errors()->Clear();
  auto m = UISubscription::Create();
  m->SetAppName(AppName);
  m->SetProgId(ProgId);
  // Taken when the member is added; a later change of the session's subscriber ID does not reach
  // it, unlike a menu extension, which looks it up when written.
  m->SetSubscriberId(StoredSubscriber());
  Append(m);
  return m;
}

std::shared_ptr<UISubscription> UISubscriptions::Item(const Variant& key) const {
  return std::dynamic_pointer_cast<UISubscription>(Member(key));
}

bool UISubscriptions::CommitRefused(std::size_t, const CommitAnswer& a, pvErrors& errors) {
  // Recorded before the status is examined, so the error list holds the failure even when the
  // raise below ends the commit.
  errors.Add(err::kCommitFailed, "", msg::kCommitFailed);
  // A subscription refused for any reason but "already subscribed" ends the
  // commit at once, whatever the error mode.
  if (!a.status || *a.status != 3100)
    platform::Raise(a.status ? ErrNum(*a.status) : err::kQuickBooksRefused, src::kPavimo, "QuickBooks: " + a.message);
  return true;
}

// Menu extensions.

UIExtensionSubscriptions::UIExtensionSubscriptions()
    : SubscriptionCollection({"UIExtensionSubscription", "UIExtensionSubscriptionQueryRq", "UIExtension"}) {}

std::shared_ptr<UIExtensionSubscriptions> UIExtensionSubscriptions::Create() {
  EnsureLibraryStarted();
  return std::shared_ptr<UIExtensionSubscriptions>(new UIExtensionSubscriptions());
}

std::shared_ptr<UIExtensionSubscription> UIExtensionSubscriptions::Add(const std::string& AppName, std::int32_t Menu,
                                                                       const std::string& ProgId) {
  Errors()->Clear();
  auto m = UIExtensionSubscription::Create();
  m->SetAppName(AppName);
  m->SetProgId(ProgId);
  m->AddToMenu = Menu;
  // No subscriber ID is set here because the member reads it from the session state.
  Append(m);
  return m;
}

std::shared_ptr<UIExtensionSubscription> UIExtensionSubscriptions::Item(const Variant& key) const {
  return std::dynamic_pointer_cast<UIExtensionSubscription>(Member(key));
}

std::int32_t UIExtensionSubscriptions::Delete(std::int16_t) { return SubscriptionCollection::Delete(); }

// GetAll calls this before anything else, so an empty subscriber ID raises while the existing
// members and errors are still untouched.
void UIExtensionSubscriptions::BeforeGetAll() {
  if (StoredSubscriber().empty()) platform::Raise(err::kNoEventGUID, kind_.typeName, msg::kNoEventGUID);
}

// Records the refusal and returns true for any status, whereas the company-file collection raises
// for all but one.
bool UIExtensionSubscriptions::CommitRefused(std::size_t, const CommitAnswer&, pvErrors& errors) {
  errors.Add(err::kCommitFailed, "", msg::kCommitFailed);
  return true;
}

// The session's getters.

std::shared_ptr<DataEventSubcriptions> QBConnection::DataEventSubscriptions() {
  // Created once and then kept by the connection, so later calls return the same members. Marking
  // it as master is what lets Add and Commit pass BeforeCommit.
  if (!dataEventSubscriptions_) {
    dataEventSubscriptions_ = DataEventSubcriptions::Create();
    dataEventSubscriptions_->SetIsMaster(true);
  }
  return dataEventSubscriptions_;
}

std::shared_ptr<UISubscriptions> QBConnection::UISubscriptions() {
  // The namespace is spelled out because inside this class the plain name means the getter itself,
  // not the collection type.
  if (!uiSubscriptions_) uiSubscriptions_ = Pavimo60::UISubscriptions::Create();
  return uiSubscriptions_;
}

std::shared_ptr<UIExtensionSubscriptions> QBConnection::UIExtensionSubscriptions() {
  if (!uiExtensionSubscriptions_) uiExtensionSubscriptions_ = Pavimo60::UIExtensionSubscriptions::Create();
  return uiExtensionSubscriptions_;
}

// Forwards to the connection, so both routes reach the same collection object.
std::shared_ptr<UISubscriptions> PavimoGlobals::UISubscriptions() { return QBConnection()->UISubscriptions(); }

std::shared_ptr<UIExtensionSubscriptions> PavimoGlobals::UIExtensionSubscriptions() {
  return QBConnection()->UIExtensionSubscriptions();
}

}  // namespace Pavimo60
