/*
 * Works out the first and last day of a named report period from a given moment. The name is first
 * reduced to its calendar form, then matched exactly, letter case included, against one chain of
 * cases. The cases share a few anchors (the Sunday of a week, the first day of the quarter and of
 * last month) and reach a period's end mostly by stepping to the next period's start and back one
 * day.
 */
#include "platform/runtime/ReportDates.h"

#include <algorithm>

namespace platform {

namespace {

// Calendar months added: the day kept where the month has it, else the
// month's last day; the time of day kept.
OleDate AddMonths(OleDate d, int months) {
  auto p = d.Parts();
  // Months are counted from year 0, so a step across a year end needs no special case: January
  // 2007 less one is 24083, which is December 2006. 31 January 2007 plus one month is held at 28
  // February.
  int m0 = p.year * 12 + (p.month - 1) + months;
  int y = m0 / 12, m = m0 % 12 + 1;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[m - 1] + (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 1 : 0);
  return OleDate::FromParts(y, m, std::min(p.day, last)).AddDays(d.TimePart().Value());
}

// "ThisFiscalQuarter" stands for "ThisQuarter", and so on.
std::string_view CalendarForm(std::string_view tag, std::string& buffer) {
  // The result may point into `buffer`, so the caller must keep the buffer alive as long as it
  // uses the view.
  auto at = tag.find("Fiscal");
  if (at == std::string_view::npos) return tag;
  buffer = std::string(tag.substr(0, at)) + std::string(tag.substr(at + 6));
  return buffer;
}

}  // namespace

bool ReportDateMacroRange(std::string_view tag, OleDate now, OleDate& start, OleDate& end) {
  std::string buffer;
  const std::string_view m = CalendarForm(tag, buffer);
  auto p = now.Parts();
  auto date = [](int y, int mo, int d) { return OleDate::FromParts(y, mo, d); };
  // Weekday 1 is Sunday, so Wednesday 14 March 2007 (4) goes back three days to the 11th.
  auto sunday = [](OleDate x) { return x.AddDays(-(x.Parts().weekday - 1)); };
  // Integer division groups the months in threes: May gives 3 * (4 / 3) + 1 = 4, so 1 April.
  const OleDate quarter = date(p.year, 3 * ((p.month - 1) / 3) + 1, 1);
  const OleDate lastMonth = AddMonths(now.AddDays(-(p.day - 1)), -1);
  OleDate s, e;
  if (m == "Today") s = e = now;
  else if (m == "ThisWeek") { s = sunday(now); e = s.AddDays(6); }
  else if (m == "ThisWeekToDate") { s = sunday(now); e = now; }
  else if (m == "ThisMonth") { s = date(p.year, p.month, 1); e = AddMonths(s, 1).AddDays(-1); }
  else if (m == "ThisMonthToDate") { s = date(p.year, p.month, 1); e = now; }
  else if (m == "ThisQuarter") { s = quarter; e = AddMonths(s, 3).AddDays(-1); }
  else if (m == "ThisQuarterToDate") { s = quarter; e = now; }
  else if (m == "ThisYear") { s = date(p.year, 1, 1); e = date(p.year, 12, 31); }
  else if (m == "ThisYearToDate") { s = date(p.year, 1, 1); e = now; }
  else if (m == "Yesterday") s = e = now.AddDays(-1);
  else if (m == "LastWeek") { s = sunday(now.AddDays(-7)); e = s.AddDays(6); }
  else if (m == "LastWeekToDate") { s = sunday(now.AddDays(-7)); e = now; }
  else if (m == "LastMonth") { s = lastMonth; e = now.AddDays(-p.day); }
  else if (m == "LastMonthToDate") { s = lastMonth; e = now; }
  else if (m == "LastQuarter") { s = AddMonths(quarter, -3); e = AddMonths(s, 3).AddDays(-1); }
  else if (m == "LastQuarterToDate") { s = AddMonths(quarter, -3); e = now; }
  else if (m == "LastYear") { s = date(p.year - 1, 1, 1); e = date(p.year - 1, 12, 31); }
  else if (m == "LastYearToDate") { s = date(p.year - 1, 1, 1); e = now; }
  else if (m == "NextWeek") { s = sunday(now.AddDays(7)); e = s.AddDays(6); }
  else if (m == "NextFourWeeks") { s = now.AddDays(1); e = s.AddDays(28); }
  else if (m == "NextMonth") {
    // AddMonths holds the day within the target month, so 31 January lands in February and does
    // not skip to March.
    auto n = AddMonths(now, 1).Parts();
    s = date(n.year, n.month, 1);
    e = AddMonths(s, 1).AddDays(-1);
  } else if (m == "NextQuarter") { s = AddMonths(quarter, 3); e = AddMonths(s, 3).AddDays(-1); }
  else if (m == "NextYear") { s = date(p.year + 1, 1, 1); e = date(p.year + 1, 12, 31); }
  else return false;
  // The results are assigned only once a name has matched and its dates are built, so an unknown
  // name or an error from FromParts leaves the caller's dates alone.
  start = s;
  end = e;
  return true;
}

}  // namespace platform
