/*
 * Keeps show-or-silence flags as text under one settings key; reading compares with "0", so an
 * unset flag counts as shown.
 */
#include "dunmere_rt/settings/Notices.h"

#include <string>

#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Variant.h"

namespace dunmere_rt::notices {

bool IsMessageEnabled(std::string_view valueName) { return modRegistry::GetSetting(valueName) != "0"; }

bool SaveShowSetting(std::string_view valueName, bool silenced) {
  const std::string key(modRegistry::kSettingsKey);
  // Text already stored proves the key exists, so it is created only when the reading comes back
  // empty.
  if (modRegistry::QueryRegValue(key, valueName).ToString().empty() && modRegistry::CreateRegKey(key) != 0)
    return false;
  return modRegistry::SetRegValue(platform::Variant(std::string(silenced ? "0" : "1")), modRegistry::kRegSz, key,
                                  valueName) == 0;
}

}  // namespace dunmere_rt::notices
