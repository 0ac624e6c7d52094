/*
 * Keeps the list collections in a keyed collection and picks lookup by key or by position from the
 * Variant's type.
 */
#include "Pavimo60/session/Lists.h"

#include <algorithm>
#include <string>

#include "Pavimo60/enums/LibraryStartup.h"

namespace Pavimo60 {

std::shared_ptr<Lists> Lists::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Lists>();
}

platform::Variant Lists::AddObject(std::shared_ptr<pvList> NewObject, std::string_view Key) {
  items_.Add(std::move(NewObject), Key);
  return {};
}

std::shared_ptr<pvList> Lists::Item(const platform::Variant& vntIndexKey) const {
  if (vntIndexKey.IsString()) return items_.Item(std::string_view(vntIndexKey.ToString()));
  // Negative numbers become 0, also outside the range, instead of wrapping to huge positions.
  return items_.Item(std::size_t(std::max<std::int32_t>(0, vntIndexKey.ToLong())));
}

}  // namespace Pavimo60
