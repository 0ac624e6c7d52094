/*
 * Registers the name "Pavimo60.Items" with the class factory, with a creator that makes an Items
 * collection.
 */
#include "Pavimo60/items/RegisterItems.h"

#include "Pavimo60/items/Items.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

void RegisterItemClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.Items", [] { return std::shared_ptr<platform::Object>(Items::Create()); });
}

}  // namespace Pavimo60
