#pragma once
// The due date of a purchase document (purchase order, bill) under its
// terms: a standard term is due its days after the transaction date; a
// date-driven term on its day of the month, or that day of the next month
// when fewer than its DueNextMonthDays days remain until it. The next-month
// test is made once (the terms' own date makes it twice). A day past the end
// of a month runs on into the next one, as the terms' dates do: day 31 of
// April is 1 May.
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

class pvTerm;

namespace purchasedates {

// The terms entry that `name` resolves to in the company's terms, or none.
std::shared_ptr<pvTerm> TermsNamed(const std::string& name);

// None without terms: a purchase order then keeps the due date it has.
std::optional<platform::OleDate> DueUnderTerms(const pvTerm* term, platform::OleDate TxnDate);

// A bill without terms is due this many days after its date.
inline constexpr int kBillDaysWithoutTerms = 10;
platform::OleDate BillDueDate(const pvTerm* term, platform::OleDate TxnDate);

}  // namespace purchasedates
}  // namespace Pavimo60
