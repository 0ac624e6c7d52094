// What the item line's source files share: the line seen from a record, its
// class name in errors, the session, the owner families and the rounding of
// its amounts. The line's bodies and reading are in txnItemLineBodies.cpp, its
// arithmetic, grid editing and collection in txnItemLineAmounts.cpp, its rules
// and lets in txnItemLine.cpp.
#pragma once

#include <cmath>
#include <cstdint>

#include "Pavimo60/sales/txnItemLine.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/Currency.h"

namespace Pavimo60::item_line {

using L = txnItemLine;
inline const L& Line(const Record& r) { return static_cast<const L&>(r); }
inline constexpr const char* kLineName = "txnItemLine";

inline const SessionState& S() { return SessionState::Current(); }

enum class Family { Sales, Purchase, PurchaseOrder, Estimate, None };
inline Family FamilyOf(std::int32_t owner) {
  switch (owner) {
    case 36: case 38: case 39: case 52: return Family::Sales;
    case 23: case 27: case 32: case 33: case 34: case 59: return Family::Purchase;
    case 29: return Family::PurchaseOrder;
    case 40: return Family::Estimate;
    default: return Family::None;
  }
}

// Currency from an extended-precision product, half to even at the fourth decimal.
inline platform::Currency ToCurrency(long double v) {
  long double scaled = v * 10000.0L;
  long double r = std::nearbyint(scaled);  // the default rounding mode: ties to even
  return platform::Currency::FromRaw(std::int64_t(r));
}
inline long double Ld(platform::Currency c) { return static_cast<long double>(c.Raw()) / 10000.0L; }

inline bool CountryNotUSAbove5() {
  return S().Country != "US" && S().SessionQBXMLVersionNumber > platform::Currency::FromInt(5);
}

}  // namespace Pavimo60::item_line
