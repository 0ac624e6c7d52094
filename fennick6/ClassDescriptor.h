#pragma once
// Descriptions of the object library's object types with their fields
// (ClassDescriptor, keyed by Name in ClassDescriptors), a keyed collection
// of any existing objects (uxCollection), and credit documents: transactions
// whose credit can be applied to another (CreditDoc, keyed by TxnId in
// CreditDocs). Keys ignore letter case; positions count from 1.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Currency.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {
class pvListObject;
}

namespace Fennick6 {

class PropertyDescriptor;
class PropertyDescriptors;

class ClassDescriptor : public virtual platform::Object {
 public:
  std::string Name;
  std::int32_t Id = 0;  // a voEnumListObjectType code
  // Made empty on first read; the same collection on every read.
  const std::shared_ptr<PropertyDescriptors>& Properties();

 private:
  std::shared_ptr<PropertyDescriptors> properties_;
};

class ClassDescriptors : public virtual platform::Object {
 public:
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  std::shared_ptr<ClassDescriptor> Item(const platform::Variant& vntIndexKey) const;
  // 457 for a name already held; nothing added.
  std::shared_ptr<ClassDescriptor> Add(std::int32_t Id, const std::string& Name);

 private:
  platform::KeyedCollection<std::shared_ptr<ClassDescriptor>> items_;
};

class uxCollection : public virtual platform::Object {
 public:
  static std::shared_ptr<uxCollection> Create() { return std::make_shared<uxCollection>(); }
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  // The member as a property descriptor; a member of another class raises 13.
  std::shared_ptr<PropertyDescriptor> Item(const platform::Variant& vntIndexKey) const;
  platform::Variant Clear();
  // Without a key (missing or empty) the member is unkeyed; 457 for a key
  // already held.
  platform::Variant AddExisting(std::shared_ptr<platform::Object> NewObject, const std::string& Key = {});

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  platform::KeyedCollection<std::shared_ptr<platform::Object>> items_;
};

class CreditDoc : public virtual platform::Object {
 public:
  platform::OleDate TxnDate;
  std::string RefNumber;
  platform::Currency OriginalAmount;
  platform::Currency UsedAmount;
  platform::Currency ApplyAmount;
  std::string TxnId;
  std::int32_t TxnType = 0;  // a voEnumListObjectType code
  std::shared_ptr<Pavimo60::pvListObject> TxnObject;
};

class CreditDocs : public virtual platform::Object {
 public:
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  std::shared_ptr<CreditDoc> Item(const platform::Variant& vntIndexKey) const;
  // Keyed by TxnId; 457 for one already held. ApplyAmount stays 0.
  std::shared_ptr<CreditDoc> Add(const std::string& TxnId, platform::Currency OriginalAmount,
                                 platform::Currency UsedAmount, const std::string& RefNumber,
                                 platform::OleDate TxnDate, std::int32_t TxnType,
                                 std::shared_ptr<Pavimo60::pvListObject> TxnObj);
  void Clear() { items_.Clear(); }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  platform::KeyedCollection<std::shared_ptr<CreditDoc>> items_;
};

}  // namespace Fennick6
