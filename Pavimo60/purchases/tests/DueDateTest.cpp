// The due date of purchase orders and bills under their terms.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Pavimo60/accounts/Terms.h"
#include "Pavimo60/purchases/DueDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {
namespace {

using platform::OleDate;
using platform::Variant;

OleDate D(int y, int m, int d) { return OleDate::FromParts(y, m, d); }

std::shared_ptr<pvTerm> Standard(int dueDays) {
  auto t = StandardTerm::Create();
  t->SetDueDays(Variant(std::int16_t(dueDays)));
  return t;
}

std::shared_ptr<pvTerm> DateDriven(int dayDue, int nextMonthDays) {
  auto t = DateDrivenTerm::Create();
  t->SetDayOfMonthDue(Variant(std::int16_t(dayDue)));
  t->SetDueNextMonthDays(Variant(std::int16_t(nextMonthDays)));
  return t;
}

TEST(PurchaseDueDates, FromTheTermsOrTenDaysOnForABill) {
  struct Case {
    const char* what;
    std::shared_ptr<pvTerm> term;
    OleDate txnDate;
    std::optional<OleDate> due;  // none: a purchase order keeps its due date
    OleDate billDue;
  } cases[] = {
      {"standard 30", Standard(30), D(2024, 1, 15), D(2024, 2, 14), D(2024, 2, 14)},
      {"10th, 5 days, early", DateDriven(10, 5), D(2024, 3, 3), D(2024, 3, 10), D(2024, 3, 10)},
      // Exactly its days before the due day is not too close: this month still.
      {"10th, 5 days, on the boundary", DateDriven(10, 5), D(2024, 3, 5), D(2024, 3, 10), D(2024, 3, 10)},
      {"10th, 5 days, a day inside it", DateDriven(10, 5), D(2024, 3, 6), D(2024, 4, 10), D(2024, 4, 10)},
      {"10th, 5 days, too close", DateDriven(10, 5), D(2024, 3, 7), D(2024, 4, 10), D(2024, 4, 10)},
      {"10th, 5 days, past it", DateDriven(10, 5), D(2024, 3, 20), D(2024, 4, 10), D(2024, 4, 10)},
      {"31st of April", DateDriven(31, 5), D(2024, 4, 2), D(2024, 5, 1), D(2024, 5, 1)},
      {"December runs into January", DateDriven(10, 5), D(2024, 12, 20), D(2025, 1, 10), D(2025, 1, 10)},
      // One test only: the month moves once, where the terms' own date would
      // move it twice.
      {"10th, 60 days", DateDriven(10, 60), D(2024, 1, 25), D(2024, 2, 10), D(2024, 2, 10)},
      {"no terms", nullptr, D(2024, 2, 25), std::nullopt, D(2024, 3, 6)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(purchasedates::DueUnderTerms(c.term.get(), c.txnDate), c.due) << c.what;
    EXPECT_EQ(purchasedates::BillDueDate(c.term.get(), c.txnDate), c.billDue) << c.what;
  }
}

}  // namespace
}  // namespace Pavimo60
