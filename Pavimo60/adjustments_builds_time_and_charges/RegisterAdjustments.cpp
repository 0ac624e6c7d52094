/*
 * Registers four collection classes with the factory under their "Pavimo60." names. Each entry
 * pairs a name with a lambda that calls the class's Create, so registration itself builds no
 * collection.
 */
#include "Pavimo60/adjustments_builds_time_and_charges/RegisterAdjustments.h"

#include "Pavimo60/adjustments_builds_time_and_charges/AssemblyBuild.h"
#include "Pavimo60/adjustments_builds_time_and_charges/InventoryAdjustment.h"
#include "Pavimo60/adjustments_builds_time_and_charges/StatementCharge.h"
#include "Pavimo60/adjustments_builds_time_and_charges/TimeTracking.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterAdjustmentClasses(platform::ClassFactory& factory) {
  // Each lambda converts its result to the base platform::Object pointer, which gives four
  // unrelated collection types one common return type.
  factory.Register("Pavimo60.TimeTrackings", [] { return std::shared_ptr<platform::Object>(TimeTrackings::Create()); });
  factory.Register("Pavimo60.StatementCharges",
                   [] { return std::shared_ptr<platform::Object>(StatementCharges::Create()); });
  factory.Register("Pavimo60.InventoryAdjustments",
                   [] { return std::shared_ptr<platform::Object>(InventoryAdjustments::Create()); });
  factory.Register("Pavimo60.AssemblyBuilds",
                   [] { return std::shared_ptr<platform::Object>(AssemblyBuilds::Create()); });
}

}  // namespace Pavimo60
