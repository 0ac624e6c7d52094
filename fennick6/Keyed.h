#pragma once
// The Item rule of the library's keyed collections: a text is a key (5 when
// absent, letter case ignored), a number a position from 1 (9 outside).
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Fennick6 {

template <class T>
const T& ItemByIndexKey(const platform::KeyedCollection<T>& items, const platform::Variant& vntIndexKey) {
  if (vntIndexKey.IsString()) return items.Item(std::string_view(vntIndexKey.ToString()));
  std::int32_t pos = vntIndexKey.ToLong();
  if (pos < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return items.Item(std::size_t(pos));
}

template <class T>
void RemoveByIndexKey(platform::KeyedCollection<T>& items, const platform::Variant& vntIndexKey) {
  if (vntIndexKey.IsString()) return items.Remove(std::string_view(vntIndexKey.ToString()));
  std::int32_t pos = vntIndexKey.ToLong();
  if (pos < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  items.Remove(std::size_t(pos));
}

}  // namespace Fennick6
