#pragma once
// The notices a user can silence for good ("Do not display this message in
// the future"): each keeps its state in a named text value of the settings
// key. "0" silences it; a missing value, "1" or anything else shows it.
#include <string_view>

namespace dunmere_rt::notices {

// The feature notice (features that need a newer QuickBooks); the same value
// is the stored state of the settings window's "Get custom fields" alert box.
inline constexpr std::string_view kFeatureNotice = "Show2003";

bool IsMessageEnabled(std::string_view valueName);
// Stores "0" (silenced) or "1"; creates the settings key first when the value
// is new. False when nothing could be stored.
bool SaveShowSetting(std::string_view valueName, bool silenced);

}  // namespace dunmere_rt::notices
