#pragma once
// dataExtAssignedTos: the object types (voEnumListObjectType codes) a
// custom-field definition is assigned to, by 1-based position; a code may
// stand twice. Changing a list that is not New makes it Dirty, so the
// definition's state shows the change.
#include <cstdint>
#include <memory>
#include <vector>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class dataExtAssignedTos : public virtual platform::Object {
 public:
  static std::shared_ptr<dataExtAssignedTos> Create() { return std::make_shared<dataExtAssignedTos>(); }

  voEnumObjectState ObjectState() const { return state_; }
  void Clear();
  void Add(std::int32_t ObjectType);
  // 9 for a position outside 1 to Count.
  std::int32_t Item(std::int32_t index) const;
  std::int32_t Count() const { return std::int32_t(codes_.size()); }
  void Remove(std::int32_t index);
  bool Contains(std::int32_t code) const;
  const std::vector<std::int32_t>& Codes() const { return codes_; }

  // Library only.
  void SetObjectState(voEnumObjectState s) { state_ = s; }
  // Replaces the codes without touching the state.
  void Assign(std::vector<std::int32_t> codes) { codes_ = std::move(codes); }

 private:
  void CheckModify() {
    if (state_ != voObjectStateNew) state_ = voObjectStateDirty;
  }
  std::vector<std::int32_t> codes_;
  voEnumObjectState state_ = voObjectStateNew;
};

}  // namespace Pavimo60
