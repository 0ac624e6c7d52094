#pragma once
// A member of a keyed collection named by a Variant, as the collections'
// Item, ItemExists and Remove take it: a number that is no text is a 1-based
// position, anything else the text of a key, so an entry named "100" is found
// by its name.
#include <algorithm>
#include <cstddef>

#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace platform {

inline bool IsPosition(const Variant& key) { return !key.IsString() && key.IsNumeric(); }

// A position below 1 reads as 0, which no member has: the collection raises
// its error for a missing member either way.
template <class T>
const T& ItemAt(const KeyedCollection<T>& members, const Variant& key) {
  if (IsPosition(key)) return members.Item(std::size_t(std::max(0, key.ToLong())));
  return members.Item(key.ToString());
}

// Nothing, Null and an object name no member.
template <class T>
bool HasItemAt(const KeyedCollection<T>& members, const Variant& key) {
  if (key.IsEmpty() || key.IsMissing() || key.IsNull() || key.IsObject()) return false;
  if (IsPosition(key)) {
    double p = key.ToDouble();
    return p >= 1 && p <= double(members.Count());
  }
  return members.Exists(key.ToString());
}

template <class T>
void RemoveItemAt(KeyedCollection<T>& members, const Variant& key) {
  if (IsPosition(key)) members.Remove(std::size_t(std::max(0, key.ToLong())));
  else members.Remove(key.ToString());
}

}  // namespace platform
