/*
 * Binds three collection names to lambdas that build the collection through its own Create and
 * return it as a platform Object.
 */
#include "Pavimo60/checks/RegisterChecks.h"

#include "Pavimo60/checks/Check.h"
#include "Pavimo60/checks/CreditCardCharge.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterCheckClasses(platform::ClassFactory& factory) {
  // Checks made by Create stand apart from the company's master collection: they can query, delete
  // and void, but Add raises kMasterOnly.
  factory.Register("Pavimo60.Checks", [] { return std::shared_ptr<platform::Object>(Checks::Create()); });
  factory.Register("Pavimo60.CreditCardCharges",
                   [] { return std::shared_ptr<platform::Object>(CreditCardCharges::Create()); });
  factory.Register("Pavimo60.CreditCardCredits",
                   [] { return std::shared_ptr<platform::Object>(CreditCardCredits::Create()); });
}

}  // namespace Pavimo60
