#pragma once
// Arguments of the by-name calls of the name collections, and the address
// lines their Adds take.
#include <string>

#include "Pavimo60/accounts/AccountsArgs.h"
#include "Pavimo60/records/Address.h"

namespace Pavimo60::namearg {

using namespace accountsargs;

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
