#pragma once
// The named report periods of QuickBooks ("ThisQuarter", "LastMonthToDate",
// ...): one table that the object library and the simulated QuickBooks both
// read, so a period a client shows is the period QuickBooks reports on.
#include <string_view>

#include "platform/runtime/OleDate.h"

namespace platform {

// Sets `start` and `end` to the first and last day of the period `tag` (the
// qbXML macro name) as seen from `now`. Dates taken from `now` keep its time of
// day; callers that want days only take DatePart. Weeks run Sunday to
// Saturday; quarters are calendar quarters; the "to date" forms end at `now`,
// also those of past periods. The fiscal forms are the calendar ones (a
// fiscal year that starts in January). False, with both dates unchanged, for
// "All", "Custom" and names it does not know.
bool ReportDateMacroRange(std::string_view tag, OleDate now, OleDate& start, OleDate& end);

}  // namespace platform
