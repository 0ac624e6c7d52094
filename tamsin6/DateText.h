#pragma once
// The date box's rules apart from its window: reading a typed date, and the
// single keys that move a date.
#include <optional>
#include <string_view>

#include "platform/runtime/OleDate.h"

namespace Tamsin6 {

// A typed date as the system reads one: the regional short date ("12/15/03",
// "12/15/2003"; two-digit years as the platform reads them), the general
// date form, ISO, or a date with its month written as a word or its first
// three letters ("December 15, 2003", "15 Dec 2003", "Dec-15-03"). The date
// alone (a time of day is dropped); nullopt for anything else, a time alone
// included.
std::optional<platform::OleDate> ReadDateText(std::string_view text);

// The date `key` moves `date` to, or nullopt when the key is not a date key
// (letter case matters: only the listed letters count):
// "+"/"=" next day, "-"/"_" previous day, "t"/"T" today (from the Clock),
// "w"/"W" and "k"/"K" first and last day of its week (the week starting on
// the regional first weekday: Sunday to Saturday under United States settings),
// "m"/"M" and "h"/"H" first and last day of its month, "y"/"Y" and "r"/"R"
// 1 January and 31 December of its year.
std::optional<platform::OleDate> DateKey(char key, platform::OleDate date);

// The date with its month set to `month` (1 to 12), its day and year kept; a
// month with fewer days takes its last day. nullopt for another month.
std::optional<platform::OleDate> WithMonth(platform::OleDate date, int month);

// "yyyymmdd", and back (nullopt for a text that is not a calendar date).
std::string ToYyyymmdd(platform::OleDate date);
std::optional<platform::OleDate> FromYyyymmdd(std::string_view text);

}  // namespace Tamsin6
