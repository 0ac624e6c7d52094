#pragma once
// Arguments of the by-name calls of this folder's collections: a missing or
// empty argument takes the member's default.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/session/pvListObject.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60::accountsargs {

inline bool Omitted(const platform::Variant& v) { return v.IsMissing() || v.IsEmpty(); }

inline std::int32_t Long(const platform::DispatchArgs& a, std::size_t pos, std::string_view name,
                         std::int32_t fallback = 0) {
  platform::Variant v = a.Get(pos, name);
  return Omitted(v) ? fallback : v.ToLong();
}
inline std::string Text(const platform::DispatchArgs& a, std::size_t pos, std::string_view name) {
  platform::Variant v = a.Get(pos, name);
  return Omitted(v) ? std::string() : v.ToString();
}
inline platform::OleDate Date(const platform::DispatchArgs& a, std::size_t pos,
                              std::string_view name) {
  platform::Variant v = a.Get(pos, name);
  return Omitted(v) ? platform::OleDate() : v.ToDate();
}
inline bool Bool(const platform::DispatchArgs& a, std::size_t pos, std::string_view name,
                 bool fallback) {
  platform::Variant v = a.Get(pos, name);
  return Omitted(v) ? fallback : v.ToBool();
}
inline platform::Variant ObjectOrNothing(std::shared_ptr<pvListObject> o) {
  if (!o) return platform::Variant::Null();
  return platform::Variant(std::shared_ptr<platform::Object>(std::move(o)));
}

}  // namespace Pavimo60::accountsargs
