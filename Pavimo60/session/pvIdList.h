#pragma once
// An ordered list of texts, each naming a list entry by ListID or full name
// (the report filters hold two per filtered list). Each text is its own key,
// compared without regard to letter case, so a text occurs once. Positions
// count from 1; a missing position raises 9, a missing text 5, a duplicate 457.
#include <memory>
#include <string>

#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvIdList : public virtual platform::Object {
 public:
  static std::shared_ptr<pvIdList> Create();

  void Clear() { items_.Clear(); }
  // An empty text names nothing and is refused with 5.
  void Add(const std::string& ID);
  // By 1-based position (a number) or by the text itself; returns the text as added.
  std::string Item(const platform::Variant& vntIndexKey) const;
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  void Remove(const platform::Variant& vntIndexKey);

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  pvIdList() = default;
  platform::KeyedCollection<std::string> items_;
};

}  // namespace Pavimo60
