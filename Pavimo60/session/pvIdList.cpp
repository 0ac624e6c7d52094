/*
 * Keeps a list of unique texts in which each text is stored as both value and key, so a string
 * Variant looks up the text itself and other Variants are converted to a position.
 */
#include "Pavimo60/session/pvIdList.h"

#include "Pavimo60/enums/LibraryStartup.h"

namespace Pavimo60 {

namespace {
std::size_t Position(const platform::Variant& v) {
  std::int32_t pos = v.ToLong();
  // Zero and negative positions are refused here, before the cast makes them unsigned.
  if (pos < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return std::size_t(pos);
}
}  // namespace

std::shared_ptr<pvIdList> pvIdList::Create() {
  EnsureLibraryStarted();
  return std::shared_ptr<pvIdList>(new pvIdList());
}

void pvIdList::Add(const std::string& ID) {
  if (ID.empty()) platform::vb::RaiseVb(platform::vb::kInvalidProcedureCall);
  items_.Add(ID, ID);
}

std::string pvIdList::Item(const platform::Variant& vntIndexKey) const {
  if (vntIndexKey.IsString()) return items_.Item(std::string_view(vntIndexKey.ToString()));
  return items_.Item(Position(vntIndexKey));
}

void pvIdList::Remove(const platform::Variant& vntIndexKey) {
  if (vntIndexKey.IsString()) items_.Remove(std::string_view(vntIndexKey.ToString()));
  else items_.Remove(Position(vntIndexKey));
}

}  // namespace Pavimo60
