#pragma once
// The makers of the Company's collections, one pair for each slot row of the
// catalogue (catalogue/RecordTypeRows.inc) the Company makes.
//
// Each collection's own source defines its pair with one line,
// PV_COMPANY_COLLECTION(property), after its class is complete. The Company
// makes, flags and hands out its collections through these declarations
// alone, so it includes none of their headers: a collection type joins by
// its slot row and that line, and a change to one type's header rebuilds
// only the sources that use that type.
//
// Both halves are held by the build: a slot row whose source lacks the line
// leaves "Pavimo60::slots::MakeShipMethods()" undefined at link time, and the
// line for a property that has no slot row names a function never declared
// here, which does not compile. The makers are reached from the Company's
// table of slots, so no linker drops them (no registration by static
// initialisers).
#include <memory>

namespace platform {
class Object;
}

namespace Pavimo60 {

#define PV_SLOT(property, list, ...) class property;
#define PV_KEPT_SLOT(property, list, ...)
#include "Pavimo60/catalogue/RecordTypeRows.inc"

namespace slots {

// MakeShipMethods(): a new collection of the slot's class, of no company and
// no master. AsShipMethods(c): c as that class; none when it is not one.
#define PV_SLOT(property, list, ...)                   \
  std::shared_ptr<platform::Object> Make##property(); \
  std::shared_ptr<Pavimo60::property> As##property(const std::shared_ptr<platform::Object>& collection);
#define PV_KEPT_SLOT(property, list, ...)
#include "Pavimo60/catalogue/RecordTypeRows.inc"

}  // namespace slots
}  // namespace Pavimo60

// In namespace Pavimo60, in the source that defines the collection class.
#define PV_COMPANY_COLLECTION(property)                                                                 \
  std::shared_ptr<platform::Object> slots::Make##property() { return property::Create(); }             \
  std::shared_ptr<property> slots::As##property(const std::shared_ptr<platform::Object>& collection) { \
    return std::dynamic_pointer_cast<property>(collection);                                            \
  }
