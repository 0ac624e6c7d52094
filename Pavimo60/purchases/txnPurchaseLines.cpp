/*
 * Totals and checks the item and expense lines that a purchase transaction carries side by side.
 * CheckLines works through the item lines first, then the expense lines, so errors arrive in that
 * order.
 */
#include "Pavimo60/purchases/txnPurchaseLines.h"

#include "Pavimo60/purchases/txnExpenseLine.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::purchaselines {

platform::Currency Amount(txnItemLines& items, txnExpenseLines& expenses) {
  return items.Total() + expenses.Total();
}

void CheckLines(txnItemLines& items, txnExpenseLines& expenses, pvErrors& errors) {
  salesbodies::CheckItemLines(items, errors, [](const txnItemLine& l) { return !l.Item().empty(); });
  std::size_t walked = 0, lastUsed = 0;
  for (const auto& l : expenses) {
    ++walked;
    auto& line = static_cast<txnExpenseLine&>(*l);
    bool failed = !line.ValidateLine();
    if (failed) errors.Add(err::kValidateFailed, platform::IntToText(std::int64_t(walked)), msg::kValidateFailed);
    // A failed line stays, so the number in its error still points at it.
    if (failed || !line.Account().empty()) lastUsed = walked;
  }
  while (expenses.Count() > lastUsed) expenses.RecordLines::Remove(expenses.Count());
  if (items.Count() == 0 && expenses.Count() == 0)
    errors.Add(err::kNoLines, platform::IntToText(std::int64_t(walked)), msg::kNoLines);
}

}  // namespace Pavimo60::purchaselines
