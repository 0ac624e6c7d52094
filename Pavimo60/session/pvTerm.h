#pragma once
// pvTerm: standard and date-driven terms, as transactions use them to set due
// and discount dates.
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvTerm : public virtual platform::Object {
 public:
  virtual bool IsDateDriven() const = 0;
  virtual platform::OleDate CalculateDueDate(platform::OleDate postDate) const = 0;
  virtual platform::OleDate CalculateDiscountDate(platform::OleDate postDate) const = 0;
  virtual platform::Currency DiscountPercent() const = 0;
};

}  // namespace Pavimo60
