/*
 * Calls a member by name on the object a Variant holds, once a cast shows that the object is
 * Dispatchable.
 */
#include "platform/runtime/Dispatch.h"

namespace platform {

Variant CallByName(const Variant& target, std::string_view member, const DispatchArgs& args) {
  auto obj = target.ToObject();
  if (!obj) vb::RaiseVb(vb::kObjectVariableNotSet);
  auto d = std::dynamic_pointer_cast<Dispatchable>(obj);
  if (!d) vb::RaiseVb(vb::kObjectDoesntSupport, std::string(member));
  return d->Invoke(member, args);
}

}  // namespace platform
