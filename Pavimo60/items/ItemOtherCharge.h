#pragma once
// ItemOtherCharge: an other-charge item, with its price block (a
// percentage price is its own). Its block kind is public and changes under
// the modify check; its Mod needs qbXML 3.0 and names the sales tax code by
// ListID on every edition.
#include <memory>

#include "Pavimo60/items/PricedItem.h"

namespace Pavimo60 {

class ItemOtherCharge : public PricedItem {
  PV_PRICED_CLASS(ItemOtherCharge)

  // Always a new, empty block, also for the kind already held.
  void SetHasSalesAndPurchase(bool v);
};

}  // namespace Pavimo60
