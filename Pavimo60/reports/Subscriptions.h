#pragma once
// QuickBooks event subscriptions: data events (DataEventSubcriptions, the
// classes keep their published spelling), company-file events
// (UISubscriptions) and menu extensions (UIExtensionSubscriptions, with the
// menu classes of mnuItems.h).
//
// The three collections share one pattern, kept once in
// SubscriptionCollection: GetAll reads what QuickBooks holds for the
// subscriber, Delete removes all subscriptions of one kind for it, Commit adds
// the new members through the one commit routine of the library. Every
// subscription request travels in the subscription message set, through the
// request processor's subscription call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/records/CommitRun.h"
#include "Pavimo60/session/pvBase.h"
#include "platform/runtime/KeyedCollection.h"

namespace Pavimo60 {

class pvErrors;
class mnuDisplayCondition;
class mnuItems;

// What the three kinds of subscription have in common.
class SubscriptionBase : public pvBase {
 public:
  const std::string& AppName() const { return appName_; }
  void SetAppName(std::string v) { appName_ = std::move(v); }
  const std::string& CLSID() const { return clsid_; }
  void SetCLSID(std::string v) { clsid_ = std::move(v); }
  const std::string& ProgId() const { return progId_; }
  void SetProgId(std::string v) { progId_ = std::move(v); }
  const std::string& CollectionKey() const { return collectionKey_; }
  void SetCollectionKey(std::string v) { collectionKey_ = std::move(v); }
  voEnumObjectState ObjectState() const { return state_; }
  // Nothing fills a subscription's errors, so it is always valid.
  bool Validate() { return true; }

  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
  std::int32_t XMLModify(xmlBldr&) override;
  // Keeps the SubscriberID (where the kind has one of its own); the callback,
  // policy and events are not read back. Leaves the subscription Clean.
  platform::Variant FromDom(pugi::xml_node obj) override;

 protected:
  // The name of the object in raised errors and unknown-field reports.
  virtual const char* ObjectName() const = 0;
  virtual void KeepSubscriberId(std::string) {}
  // COMCallbackInfo: the application, then ProgID when set, else CLSID.
  void WriteCallback(xmlBldr& b) const;
  static void WriteDelivery(xmlBldr& b, bool always);

 private:
  std::string appName_, clsid_, progId_, collectionKey_;
  voEnumObjectState state_ = voObjectStateNew;
};

// One tracked object type of a data event subscription.
class dataEventDescriptor : public virtual platform::Object {
 public:
  std::int32_t ObjectType = 0;  // voEnumListObjectType
  bool TrackAdd = false, TrackModify = false, TrackDelete = false, TrackMerge = false;
};

class dataEventDescriptors : public virtual platform::Object {
 public:
  voEnumObjectState ObjectState() const { return voObjectStateNew; }
  std::shared_ptr<dataEventDescriptor> Add(std::int32_t ObjectType, bool TrackAdd, bool TrackModify, bool TrackDelete,
                                           bool TrackMerge);
  // By 1-based position (9 outside 1 to Count).
  std::shared_ptr<dataEventDescriptor> Item(std::int32_t index) const;
  std::int32_t Count() const { return std::int32_t(items_.size()); }
  void Remove(std::int32_t index);
  void Clear() { items_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::shared_ptr<dataEventDescriptor>> items_;
};

// Whether a data event for this object type is a transaction event. The
// transaction types of the library's own list and those QuickBooks also
// reports as transactions (the catalogue's rows with transaction requests):
// vendor credits, time tracking, item receipts, assembly builds, card
// refunds and vehicle mileage.
bool IsTxnEventObjectType(std::int32_t objectType);

class DataEventSubcription : public SubscriptionBase {
 public:
  static std::shared_ptr<DataEventSubcription> Create();
  const std::string& SubscriberId() const { return subscriberId_; }
  void SetSubscriberId(std::string v) { subscriberId_ = std::move(v); }
  bool DeliveryAlways = false;
  // Kept only; never written into a request.
  bool TrackLostEvents = false;
  const std::shared_ptr<dataEventDescriptors>& EventDescriptors();
  void SetEventDescriptors(std::shared_ptr<dataEventDescriptors> v) { descriptors_ = std::move(v); }

  std::int32_t XMLInsert(xmlBldr& b) override;
  voEnumListObjectType ObjectType() const override { return voObjectTypeDataEventSubscription; }

 protected:
  const char* ObjectName() const override { return "DataEventSubscription"; }
  void KeepSubscriberId(std::string v) override { subscriberId_ = std::move(v); }

 private:
  std::string subscriberId_;
  std::shared_ptr<dataEventDescriptors> descriptors_;
};

class UISubscription : public SubscriptionBase {
 public:
  static std::shared_ptr<UISubscription> Create();
  const std::string& SubscriberId() const { return subscriberId_; }
  void SetSubscriberId(std::string v) { subscriberId_ = std::move(v); }
  bool DeliveryAlways = false;
  bool CompanyFileOpenEvent = false;
  bool CompanyFileCloseEvent = false;

  std::int32_t XMLInsert(xmlBldr& b) override;
  voEnumListObjectType ObjectType() const override { return voObjectTypeUISubscription; }

 protected:
  const char* ObjectName() const override { return "UIEventSubscription"; }
  void KeepSubscriberId(std::string v) override { subscriberId_ = std::move(v); }

 private:
  std::string subscriberId_;
};

class UIExtensionSubscription : public SubscriptionBase {
 public:
  static std::shared_ptr<UIExtensionSubscription> Create();
  // Always the subscriber GUID registered for the thread's session.
  std::string SubscriberId() const;
  std::int32_t AddToMenu = 0;  // qbMnuNames
  const std::shared_ptr<mnuDisplayCondition>& DisplayConditions();
  void SetDisplayConditions(std::shared_ptr<mnuDisplayCondition> v) { conditions_ = std::move(v); }
  const std::shared_ptr<mnuItems>& MenuItems();
  void SetMenuItems(std::shared_ptr<mnuItems> v) { items_ = std::move(v); }

  std::int32_t XMLInsert(xmlBldr& b) override;
  voEnumListObjectType ObjectType() const override { return voObjectTypeUIExtensionSubscription; }

 protected:
  const char* ObjectName() const override { return "UIExtensionSubscription"; }

 private:
  std::shared_ptr<mnuDisplayCondition> conditions_;
  std::shared_ptr<mnuItems> items_;
};

// The collection pattern of the three kinds.
class SubscriptionCollection : public virtual platform::Object, protected Committable {
 public:
  const std::shared_ptr<pvErrors>& Errors();
  std::int32_t Count() const { return std::int32_t(members_.Count()); }
  // True when Item would succeed.
  bool ItemExists(const platform::Variant& key) const;
  // By 1-based position or key; the collection's errors for a miss.
  std::shared_ptr<SubscriptionBase> Member(const platform::Variant& key) const;
  void Remove(const platform::Variant& key);
  void Clear() { members_.Clear(); }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  // The subscriptions QuickBooks holds for the subscriber; returns Count.
  std::int32_t GetAll();
  // Removes every subscription of this kind for the registered subscriber in
  // QuickBooks; the members stay. Returns 0.
  std::int32_t Delete();
  // Sends the new members (or only `member`); returns the number of errors.
  std::int32_t Commit(const std::shared_ptr<SubscriptionBase>& member = nullptr);
  std::int32_t Commit2() { return Commit(nullptr); }
  bool Validate();

 protected:
  struct Kind {
    const char* typeName;   // "DataEventSubscription", "UISubscription", "UIExtensionSubscription"
    const char* queryRq;    // the query of the subscription message set
    const char* deleteType; // SubscriptionType of the delete
  };
  explicit SubscriptionCollection(Kind kind) : kind_(kind) {}
  virtual std::shared_ptr<SubscriptionBase> NewMember() const = 0;
  virtual void BeforeGetAll() {}
  virtual void BeforeCommit() {}
  virtual void KeyReadMember(SubscriptionBase&, std::size_t /*position*/) {}
  virtual void AfterGetAll() {}
  void Append(std::shared_ptr<SubscriptionBase> m, std::string key = {}) { members_.Add(std::move(m), key); }

  // Committable.
  std::size_t CommitCount() const override { return members_.Count(); }
  std::string CommitKey(std::size_t position) const override;
  pvErrors& CommitErrors(std::size_t) override { return *Errors(); }
  void CommitAccepted(std::size_t position, const CommitAnswer& answer) override;

  Kind kind_;

 private:
  void WriteByState(SubscriptionBase& m, std::size_t position, CommitRun& run);

  platform::KeyedCollection<std::shared_ptr<SubscriptionBase>> members_;
  std::shared_ptr<pvErrors> errors_;
};

class DataEventSubcriptions : public SubscriptionCollection {
 public:
  static std::shared_ptr<DataEventSubcriptions> Create();
  // Master collection only.
  std::shared_ptr<DataEventSubcription> Add(const std::string& AppName, const std::string& ProgId = {});
  std::shared_ptr<DataEventSubcription> Item(const platform::Variant& key) const;
  // Library-internal: the connection's collection may add and commit.
  void SetIsMaster(bool v) { master_ = v; }

 protected:
  DataEventSubcriptions();
  std::shared_ptr<SubscriptionBase> NewMember() const override { return DataEventSubcription::Create(); }
  void BeforeCommit() override;
  void KeyReadMember(SubscriptionBase& m, std::size_t position) override;
  void AfterGetAll() override { keyCounter_ = std::int16_t(Count() + 1); }

 private:
  bool master_ = false;
  std::int16_t keyCounter_ = 0;
};

class UISubscriptions : public SubscriptionCollection {
 public:
  static std::shared_ptr<UISubscriptions> Create();
  std::shared_ptr<UISubscription> Add(const std::string& AppName, const std::string& ProgId = {});
  std::shared_ptr<UISubscription> Item(const platform::Variant& key) const;

 protected:
  UISubscriptions();
  std::shared_ptr<SubscriptionBase> NewMember() const override { return UISubscription::Create(); }
  std::string CommitKey(std::size_t) const override { return {}; }
  bool CommitRefused(std::size_t position, const CommitAnswer& answer, pvErrors& errors) override;
};

class UIExtensionSubscriptions : public SubscriptionCollection {
 public:
  static std::shared_ptr<UIExtensionSubscriptions> Create();
  std::shared_ptr<UIExtensionSubscription> Add(const std::string& AppName, std::int32_t Menu,
                                               const std::string& ProgId = {});
  std::shared_ptr<UIExtensionSubscription> Item(const platform::Variant& key) const;
  // The index is not used: every menu extension of the subscriber goes.
  std::int32_t Delete(std::int16_t Index = 0);

 protected:
  UIExtensionSubscriptions();
  std::shared_ptr<SubscriptionBase> NewMember() const override { return UIExtensionSubscription::Create(); }
  void BeforeGetAll() override;
  std::string CommitKey(std::size_t) const override { return {}; }
  bool CommitRefused(std::size_t position, const CommitAnswer& answer, pvErrors& errors) override;
};

}  // namespace Pavimo60
