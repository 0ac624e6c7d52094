#pragma once
// What the purchase transactions that carry both kinds of lines (checks,
// credit-card charges and credits) do with them: the amount they sum to and
// the line check of Validate.
#include "platform/runtime/Currency.h"

namespace Pavimo60 {
class pvErrors;
class txnItemLines;
class txnExpenseLines;
}  // namespace Pavimo60

namespace Pavimo60::purchaselines {

// The item lines' total plus every expense line's amount.
platform::Currency Amount(txnItemLines& items, txnExpenseLines& expenses);

// The line check of a New or changed transaction: the item lines, then the
// expense lines, each validated in order (a failure in Errors under its
// position); the trailing lines that neither failed nor name an item (an
// account) are removed. Left with no line at all: 0x800407E6 under the
// number of expense lines examined.
void CheckLines(txnItemLines& items, txnExpenseLines& expenses, pvErrors& errors);

}  // namespace Pavimo60::purchaselines
