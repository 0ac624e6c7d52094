/*
 * Implements the object-type descriptors, the general uxCollection and the credit documents on top
 * of platform::KeyedCollection. Each Item goes through ItemByIndexKey, so texts and numbers are
 * resolved by one rule. The two Add methods fill a new object, file it under its key and return
 * that same shared object, so later changes by the caller show in the collection.
 */
#include "fennick6/ClassDescriptor.h"

#include "Pavimo60/session/pvListObject.h"
#include "fennick6/Keyed.h"
#include "fennick6/PropertyDescriptor.h"

namespace Fennick6 {

const std::shared_ptr<PropertyDescriptors>& ClassDescriptor::Properties() {
  // Create waits for the first read, so a descriptor whose fields are not asked for costs no
  // collection.
  if (!properties_) properties_ = PropertyDescriptors::Create();
  return properties_;
}

std::shared_ptr<ClassDescriptor> ClassDescriptors::Item(const platform::Variant& k) const {
  return ItemByIndexKey(items_, k);
}

std::shared_ptr<ClassDescriptor> ClassDescriptors::Add(std::int32_t Id, const std::string& Name) {
  auto d = std::make_shared<ClassDescriptor>();
  d->Id = Id;
  d->Name = Name;
  items_.Add(d, Name);
  return d;
}

std::shared_ptr<PropertyDescriptor> uxCollection::Item(const platform::Variant& k) const {
  // A bad key or position has already raised inside ItemByIndexKey; null here means that the
  // member is there but is no PropertyDescriptor.
  auto d = std::dynamic_pointer_cast<PropertyDescriptor>(ItemByIndexKey(items_, k));
  if (!d) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
  return d;
}

platform::Variant uxCollection::Clear() {
  items_.Clear();
  return {};
}

platform::Variant uxCollection::AddExisting(std::shared_ptr<platform::Object> NewObject, const std::string& Key) {
  items_.Add(std::move(NewObject), Key);
  return {};
}

std::shared_ptr<CreditDoc> CreditDocs::Item(const platform::Variant& k) const { return ItemByIndexKey(items_, k); }

std::shared_ptr<CreditDoc> CreditDocs::Add(const std::string& TxnId, platform::Currency OriginalAmount,
                                           platform::Currency UsedAmount, const std::string& RefNumber,
                                           platform::OleDate TxnDate, std::int32_t TxnType,
                                           std::shared_ptr<Pavimo60::pvListObject> TxnObj) {
  auto d = std::make_shared<CreditDoc>();
  d->OriginalAmount = OriginalAmount;
  d->UsedAmount = UsedAmount;
  d->RefNumber = RefNumber;
  d->TxnDate = TxnDate;
  d->TxnId = TxnId;
  d->TxnObject = std::move(TxnObj);
  d->TxnType = TxnType;
  items_.Add(d, TxnId);
  return d;
}

}  // namespace Fennick6
