/*
 * Files errors in the order they are added and finds or removes them by position or key. Add
 * leaves its entries unkeyed, so they can be reached by position alone, while AddObject takes the
 * key from the error itself.
 */
#include "Pavimo60/session/pvErrors.h"

namespace Pavimo60 {

std::shared_ptr<pvError> pvErrors::Add(ErrNum code, std::string sField, std::string sMsg) {
  auto e = pvError::Create();
  e->SetNumber(code);
  e->SetField(std::move(sField));
  e->SetDescription(std::move(sMsg));
  items_.Add(e);
  return e;
}

std::shared_ptr<pvError> pvErrors::Item(const platform::Variant& vntIndexKey) const {
  if (vntIndexKey.IsString()) return items_.Item(std::string_view(vntIndexKey.ToString()));
  std::int32_t pos = vntIndexKey.ToLong();
  // Tested before the cast to an unsigned size, where -1 would turn into a huge position.
  if (pos < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return items_.Item(std::size_t(pos));
}

std::int32_t pvErrors::AddObject(std::shared_ptr<pvError> oNew) {
  if (!oNew) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  // Copied before the next line moves oNew away.
  std::string key = oNew->CollectionKey();
  items_.Add(std::move(oNew), key);
  return Count();
}

void pvErrors::Remove(const platform::Variant& vntIndexKey) {
  if (vntIndexKey.IsString()) {
    items_.Remove(std::string_view(vntIndexKey.ToString()));
    return;
  }
  std::int32_t pos = vntIndexKey.ToLong();
  if (pos < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  items_.Remove(std::size_t(pos));
}

}  // namespace Pavimo60
