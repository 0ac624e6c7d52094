#pragma once
// Reading the arguments of a by-name call: a missing or empty argument takes
// the member's default. Every collection's dispatch table reads its
// arguments through these.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Currency.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60::byname {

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
inline platform::Currency Amount(const platform::DispatchArgs& a, std::size_t pos, std::string_view name) {
  platform::Variant v = a.Get(pos, name);
  return Omitted(v) ? platform::Currency{} : v.ToCurrency();
}
// An array of texts; one text counts as an array of one.
inline std::vector<std::string> Texts(const platform::DispatchArgs& a, std::size_t pos, std::string_view name) {
  platform::Variant v = a.Get(pos, name);
  std::vector<std::string> out;
  if (Omitted(v)) return out;
  if (v.Type() != platform::VarType::Array) {
    out.push_back(v.ToString());
    return out;
  }
  for (const auto& e : v.ToArray()) out.push_back(e.ToString());
  return out;
}
// A member a call found, or Nothing.
template <class T>
platform::Variant ObjectOrNothing(std::shared_ptr<T> o) {
  if (!o) return platform::Variant::Null();
  return platform::Variant(std::shared_ptr<platform::Object>(std::move(o)));
}

}  // namespace Pavimo60::byname
