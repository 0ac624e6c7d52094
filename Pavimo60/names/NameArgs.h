#pragma once
// Arguments of the by-name calls of the name collections (the accounts'
// helpers, plus amounts and text arrays), and the address lines their Adds
// take.
#include <string>
#include <vector>

#include "Pavimo60/accounts/AccountsArgs.h"
#include "Pavimo60/session/Address.h"
#include "platform/runtime/Currency.h"

namespace Pavimo60::namearg {

using namespace accountsargs;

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
// The lines an Add takes, through the address's own lets; the state and
// postal code come after the country where the caller's order says so.
inline void FillAddress(Address& a, const std::string& l1, const std::string& l2, const std::string& l3,
                        const std::string& city, const std::string& state, const std::string& postal,
                        const std::string& country, bool countryFirst = false) {
  a.SetLine1(l1);
  a.SetLine2(l2);
  a.SetLine3(l3);
  a.SetCity(city);
  if (countryFirst) a.SetCountry(country);
  a.SetState(state);
  a.SetPostalCode(postal);
  if (!countryFirst) a.SetCountry(country);
}

}  // namespace Pavimo60::namearg
