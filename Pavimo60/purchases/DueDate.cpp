/*
 * Looks a terms name up in the terms list, has the entry found compute the due date, and gives
 * bills a fixed period when there is no entry.
 */
#include "Pavimo60/purchases/DueDate.h"

#include "Pavimo60/accounts/Terms.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/session/pvTerm.h"

namespace Pavimo60::purchasedates {

using platform::OleDate;

std::shared_ptr<pvTerm> TermsNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  return std::dynamic_pointer_cast<pvTerm>(TxnRecord::Lookup(voListTerms, name));
}

std::optional<OleDate> DueUnderTerms(const pvTerm* term, OleDate TxnDate) {
  if (!term) return std::nullopt;
  if (auto* dated = dynamic_cast<const DateDrivenTerm*>(term)) return dated->DueDateTested(TxnDate, 1);
  return term->CalculateDueDate(TxnDate);
}

OleDate BillDueDate(const pvTerm* term, OleDate TxnDate) {
  // A bill of 1 March without terms falls due on 11 March.
  return DueUnderTerms(term, TxnDate).value_or(TxnDate.AddDays(kBillDaysWithoutTerms));
}

}  // namespace Pavimo60::purchasedates
