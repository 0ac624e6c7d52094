#pragma once
// The data type of an edited value; also the type of the data-type field of
// the property descriptors of the list pickers.
#include <cstdint>

namespace Tamsin6 {

enum voEnumDataType : std::int32_t {
  vodtString = 1,
  vodtInteger = 2,
  vodtCurrency = 3,
  vodtDate = 4,
  vodtQuantity = 5,
  vodtEnum = 6,
  vodtReference = 7,
  vodtBoolean = 8,
  vodtAddress = 9,
};

}  // namespace Tamsin6
