/*
 * Puts argument checks in front of a keyed collection with 1-based positions: a position below 1
 * is refused before the cast to std::size_t could turn -1 into a huge index, while the upper bound
 * is left to the collection.
 */
#include "Pavimo60/enums/Enumerations.h"

#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

void Enumerations::AddObject(std::shared_ptr<PVEnum> table, std::string_view key) {
  if (!table) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  tables_.Add(std::move(table), key);
}

std::shared_ptr<PVEnum> Enumerations::Item(std::int32_t enumCode) const {
  if (enumCode < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return tables_.Item(std::size_t(enumCode));
}

const std::string& Enumerations::KeyAt(std::int32_t position) const {
  if (position < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return tables_.KeyAt(std::size_t(position));
}

}  // namespace Pavimo60
