/*
 * Edits and looks up a list of object type codes by 1-based position. An edit first goes through
 * CheckModify, which turns the state Dirty unless the list is New, while lookups leave the state
 * alone.
 */
#include "Pavimo60/company/dataExtAssignedTos.h"

#include <algorithm>

#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

void dataExtAssignedTos::Clear() {
  CheckModify();
  codes_.clear();
}

void dataExtAssignedTos::Add(std::int32_t ObjectType) {
  CheckModify();
  codes_.push_back(ObjectType);
}

std::int32_t dataExtAssignedTos::Item(std::int32_t index) const {
  if (index < 1 || index > Count()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return codes_[std::size_t(index - 1)];
}

void dataExtAssignedTos::Remove(std::int32_t index) {
  // Tested before CheckModify, so a refused position changes neither state nor codes.
  if (index < 1 || index > Count()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  CheckModify();
  codes_.erase(codes_.begin() + (index - 1));
}

bool dataExtAssignedTos::Contains(std::int32_t code) const {
  return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

}  // namespace Pavimo60
