// The report periods a client sees equal the ones QuickBooks reports on: for
// every date macro on a table of fixed days, the dates `DateMacro` sets and
// the period of the simulated QuickBooks' answer to the macro alone.
#include <gtest/gtest.h>

#include <chrono>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/session/QBConnection.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/OleDate.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

// The period as the report's subtitle gives it.
std::string PeriodText(platform::OleDate from, platform::OleDate to) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  auto text = [](platform::OleDate d) {
    auto p = d.Parts();
    return std::string(kMonths[p.month - 1]) + " " + std::to_string(p.day) + ", " + std::to_string(p.year);
  };
  if (from.DatePart() == to.DatePart()) return text(from);
  return text(from) + " through " + text(to);
}

TEST(ReportPeriod, EveryMacroOnEveryDayGivesTheLibrarysDatesAndQuickBooksPeriod) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2024, 2, 15, 10, 30, 0));
  const std::string path = (platform::testing::TestDir() / "periods.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 1;
  QbSim::Generate(path, {}, o);
  auto qb = QBConnection::Create();
  qb->Connect("", "App", qbEnumFileOpenMode::DontCare, path);

  // Days that meet the edges: a Sunday and a Saturday, the last day of a
  // month (31, 30, February's), the first of a year, leap days and quarters.
  const int days[][3] = {{2024, 2, 15}, {2024, 11, 30}, {2023, 3, 31}, {2024, 3, 10}, {2024, 3, 16}, {2023, 1, 31},
                         {2024, 12, 31}, {2024, 5, 31}, {2025, 1, 1},  {2024, 2, 29}, {2023, 10, 1}};
  int checked = 0;
  for (const auto& d : days) {
    platform::Clock::SetDate(platform::OleDate::FromParts(d[0], d[1], d[2], 10, 30, 0));
    for (int macro = DateMacroToday; macro <= DateMacroNextYear; ++macro) {
      auto r = Report::Create();
      r->SetBaseReport(qbRptProfitAndLossStandard);
      r->SetDateMacro(macro);
      SCOPED_TRACE(std::to_string(d[0]) + "-" + std::to_string(d[1]) + "-" + std::to_string(d[2]) + " macro " +
                   std::to_string(macro));
      ASSERT_FALSE(r->STartDate().IsNone());
      EXPECT_LE(r->STartDate().DatePart(), r->EndDate().DatePart());
      r->Refresh();
      EXPECT_EQ(r->Subtitle(), PeriodText(r->STartDate(), r->EndDate()));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 11 * 23);

  // The fixed points: the "to date" forms end today, also those of past periods.
  struct Fixed {
    int macro;
    const char* start;
    const char* end;
  } fixed[] = {{DateMacroLastWeekToDate, "2024-02-04", "2024-02-15"},  {DateMacroLastMonthToDate, "2024-01-01", "2024-02-15"},
               {DateMacroLastYearToDate, "2023-01-01", "2024-02-15"},  {DateMacroLastQuarterToDate, "2023-10-01", "2024-02-15"},
               {DateMacroNextQuarter, "2024-04-01", "2024-06-30"},     {DateMacroNextFourWeeks, "2024-02-16", "2024-03-15"}};
  platform::Clock::SetDate(platform::OleDate::FromParts(2024, 2, 15, 10, 30, 0));
  for (const auto& f : fixed) {
    auto r = Report::Create();
    r->SetDateMacro(f.macro);
    EXPECT_EQ(r->STartDate().ToIsoDate(), f.start) << f.macro;
    EXPECT_EQ(r->EndDate().ToIsoDate(), f.end) << f.macro;
  }
  qb->CloseConnection();
}

}  // namespace
}  // namespace Pavimo60
