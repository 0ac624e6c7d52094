#pragma once
// The keyed-collection pattern of the engine's records: insertion order,
// 1-based positions, keys compared without regard to letter case and fixed
// when an element is added. A duplicate key raises 457, an unknown key 5, a
// position out of range 9.
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Corvalt {

template <class T, const std::string& (T::*GetKey)() const, void (T::*SetKey)(std::string)>
class CvCollection : public virtual platform::Object {
 public:
  using Ptr = std::shared_ptr<T>;

  void Clear() { items_.Clear(); }
  // A new element whose key member is the argument, added under it.
  Ptr Add(std::string_view key) {
    Ptr item = T::Create();
    ((*item).*SetKey)(std::string(key));
    items_.Add(item, key);
    return item;
  }
  void AddExisting(const Ptr& item) { items_.Add(item, ((*item).*GetKey)()); }
  Ptr Item(std::size_t position) const { return items_.Item(position); }
  Ptr Item(std::string_view key) const { return items_.Item(key); }
  bool ItemExists(std::size_t position) const { return position >= 1 && position <= items_.Count(); }
  bool ItemExists(std::string_view key) const { return items_.Exists(key); }
  std::size_t Count() const { return items_.Count(); }
  void Remove(std::size_t position) { items_.Remove(position); }
  void Remove(std::string_view key) { items_.Remove(key); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  platform::KeyedCollection<Ptr> items_;
};

}  // namespace Corvalt
