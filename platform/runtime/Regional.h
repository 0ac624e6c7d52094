#pragma once
// The machine's regional settings as the system reads them: the short date
// form, the long time form, and the decimal and grouping symbols. United
// States settings unless a host sets others; never the C locale, which Qt
// switches when a window starts.
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/OleDate.h"

namespace platform {

struct RegionalSettings {
  enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };
  DateOrder dateOrder = DateOrder::MonthDayYear;
  char dateSeparator = '/';
  bool padDayAndMonth = false;  // "03/04/2007" in place of "3/4/2007"
  bool twelveHour = true;       // "2:05:09 AM" in place of "02:05:09"
  std::string amSymbol = "AM";
  std::string pmSymbol = "PM";
  std::string decimalSymbol = ".";
  std::string groupingSymbol = ",";
  int firstWeekday = 1;  // the day a week starts on: 1 Sunday .. 7 Saturday, as OleDate counts them
};

// The settings in force for the process (United States until SetRegional).
RegionalSettings Regional();
void SetRegional(const RegionalSettings& settings);

// "3/14/2007" (the date part only).
std::string ShortDateText(OleDate d);
// "2:05:09 AM" (the time part only, to the second).
std::string LongTimeText(OleDate d);
// The general date form: short date, a blank and long time; the date alone at
// midnight, the time alone when the date part is zero (so no date reads
// "12:00:00 AM").
std::string GeneralDateText(OleDate d);
// Reads what GeneralDateText writes, exactly, and also a short date alone, a
// time alone (with or without seconds, twelve- or twenty-four-hour), and ISO
// "yyyy-mm-dd" or "yyyy-mm-ddThh:mm:ss" (a blank also serves as the T).
// nullopt for anything else.
std::optional<OleDate> ParseGeneralDate(std::string_view text);

}  // namespace platform
