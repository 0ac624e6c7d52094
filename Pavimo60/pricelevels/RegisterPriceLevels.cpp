#include "Pavimo60/pricelevels/RegisterPriceLevels.h"

#include "Pavimo60/pricelevels/CurrencyType.h"
#include "Pavimo60/pricelevels/PriceLevel.h"
#include "Pavimo60/pricelevels/UnitOfMeasureSet.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

namespace {
template <class T>
void Add(platform::ClassFactory& f, const char* name) {
  f.Register(name, [] { return std::shared_ptr<platform::Object>(T::Create()); });
}
}  // namespace

void RegisterPriceLevelClasses(platform::ClassFactory& factory) {
  // The loader makes a collection of its own for every price-level run.
  Add<PriceLevels>(factory, "Pavimo60.PriceLevels");
  Add<CurrencyTypes>(factory, "Pavimo60.CurrencyTypes");
  Add<CurrencyType>(factory, "Pavimo60.CurrencyType");
  Add<UnitOfMeasureSets>(factory, "Pavimo60.UnitOfMeasureSets");
  Add<UnitOfMeasureSet>(factory, "Pavimo60.UnitOfMeasureSet");
}

}  // namespace Pavimo60
