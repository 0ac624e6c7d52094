#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// "Pavimo60.JournalEntries", "Pavimo60.Deposits", "Pavimo60.UndepositedFunds".
void RegisterDepositClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
