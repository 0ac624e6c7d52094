#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// The creatable collections of accounts, terms, tax codes and payroll items.
void RegisterAccountClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
