#pragma once
namespace platform {
class ClassFactory;
}
namespace Pavimo60 {
// "Pavimo60.PriceLevels", "Pavimo60.CurrencyTypes", "Pavimo60.UnitOfMeasureSets" and their members' classes.
void RegisterPriceLevelClasses(platform::ClassFactory& factory);
}  // namespace Pavimo60
