/*
 * Registers the folder's creatable collections with the class factory, each under the name by
 * which callers ask for it.
 */
#include "Pavimo60/accounts/RegisterAccounts.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/PayrollItem.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/accounts/Terms.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

namespace {
template <class T>
void Add(platform::ClassFactory& factory, const char* name) {
  // Each maker calls T::Create, not the constructor, so the start-up work done in Create also
  // happens for objects made by name.
  factory.Register(name, [] { return std::shared_ptr<platform::Object>(T::Create()); });
}
}  // namespace

void RegisterAccountClasses(platform::ClassFactory& factory) {
  Add<Accounts>(factory, "Pavimo60.Accounts");
  Add<Terms>(factory, "Pavimo60.Terms");
  Add<SalesTaxCodes>(factory, "Pavimo60.SalesTaxCodes");
  Add<TaxCodes>(factory, "Pavimo60.TaxCodes");
  Add<PayrollItemWages>(factory, "Pavimo60.PayrollItemWages");
  Add<PayrollItemNonWages>(factory, "Pavimo60.PayrollItemNonWages");
}

}  // namespace Pavimo60
