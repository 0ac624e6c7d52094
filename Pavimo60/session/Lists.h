#pragma once
// Lists: the Company's keyed set of its master list collections, through
// which list references find the collection of a list type. Keys are the
// collection keys of the list types ("Account", "Customer", ...); positions
// count from 1 in the order the collections were added.
#include <cstdint>
#include <memory>
#include <string_view>

#include "Pavimo60/session/pvList.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class Lists : public virtual platform::Object {
 public:
  using Collections = platform::KeyedCollection<std::shared_ptr<pvList>>;

  // Library only: made by the Company.
  static std::shared_ptr<Lists> Create();

  // Adds a collection at the end; a key already present raises 457 and
  // changes nothing. The result is always empty.
  platform::Variant AddObject(std::shared_ptr<pvList> NewObject, std::string_view Key);
  // A text is a key (5 when absent), a number a 1-based position (9 when
  // outside 1 to Count).
  std::shared_ptr<pvList> Item(const platform::Variant& vntIndexKey) const;
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  // Library and tests only: takes the collection under Key out (5 when absent).
  void Remove(std::string_view Key) { items_.Remove(std::string(Key)); }

  Collections::CIter begin() const { return items_.begin(); }
  Collections::CIter end() const { return items_.end(); }

 private:
  Collections items_;
};

}  // namespace Pavimo60
