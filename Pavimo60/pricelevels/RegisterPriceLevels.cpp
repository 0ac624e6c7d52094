/*
 * Registers creators for the currency and unit-of-measure set classes with a class factory, under
 * their public class names.
 */
#include "Pavimo60/pricelevels/RegisterPriceLevels.h"

#include "Pavimo60/pricelevels/CurrencyType.h"
#include "Pavimo60/pricelevels/PriceLevel.h"
#include "Pavimo60/pricelevels/UnitOfMeasureSet.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

namespace {
template <class T>
void Add(platform::ClassFactory& f, const char* name) {
  // The lambda captures nothing, and Create starts the library before it builds the object.
  f.Register(name, [] { return std::shared_ptr<platform::Object>(T::Create()); });
}
}  // namespace

void RegisterPriceLevelClasses(platform::ClassFactory& factory) {
  Add<CurrencyType>(factory, "Pavimo60.CurrencyType");
  Add<UnitOfMeasureSet>(factory, "Pavimo60.UnitOfMeasureSet");
}

}  // namespace Pavimo60
