// The accounts' answer to the record engine (session/DomainHooks.h).
#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/session/DomainHooks.h"

namespace Pavimo60 {

std::optional<std::int32_t> AccountTypeOf(const std::shared_ptr<pvListObject>& object) {
  auto account = std::dynamic_pointer_cast<Account>(object);
  if (!account) return std::nullopt;
  return std::int32_t(account->AccountType());
}

}  // namespace Pavimo60
