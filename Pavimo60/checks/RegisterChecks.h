/*
 * Declares the function that registers the check and credit-card collections by name.
 */
#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// "Pavimo60.Checks".
void RegisterCheckClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
