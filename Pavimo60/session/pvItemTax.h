#pragma once
// pvItemTax: the sales-tax item and the sales-tax group item, as transactions
// and their lines use them to compute tax.
#include <string>

#include "platform/runtime/Currency.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvItemTax : public virtual platform::Object {
 public:
  // False for a sales-tax item, True for a group.
  virtual bool IsGroup() const = 0;
  // Amount times TaxRate, divided by 100.
  virtual platform::Currency CalculateTax(platform::Currency amount) const = 0;
  // True when TaxCode is this item's name or, for a group, the item name of
  // one of its lines.
  virtual bool ContainsTax(const std::string& taxCode) const = 0;
  // The rate in percent; for a group the sum of its lines' rates.
  virtual platform::Currency TaxRate() const = 0;
};

}  // namespace Pavimo60
