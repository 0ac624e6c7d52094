/*
 * Gives three program names a creating lambda each, so that a caller who knows only the text of a
 * name gets the matching collection; each lambda upcasts its result to platform::Object, the one
 * type the factory deals in.
 */
#include "Pavimo60/deposits_and_journal_entries/RegisterDeposits.h"

#include "Pavimo60/deposits_and_journal_entries/Deposit.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/deposits_and_journal_entries/UndepositedFund.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterDepositClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.JournalEntries", [] { return std::shared_ptr<platform::Object>(JournalEntries::Create()); });
  factory.Register("Pavimo60.Deposits", [] { return std::shared_ptr<platform::Object>(Deposits::Create()); });
  factory.Register("Pavimo60.UndepositedFunds",
                   [] { return std::shared_ptr<platform::Object>(UndepositedFunds::Create()); });
}

}  // namespace Pavimo60
