#pragma once
// ItemService: a service item, with its price block and (from qbXML 7.0) a
// unit-of-measure set. Its Mod needs qbXML 2.0; its setters every session
// from 1.0 (the tax codes of the other editions 3.0).
#include <memory>

#include "Pavimo60/items/PricedItem.h"

namespace Pavimo60 {

class ItemService : public PricedItem {
  PV_PRICED_CLASS(ItemService)

  using PricedItem::SetUnitOfMeasureSetRef;
  // Library only.
  using PricedItem::SetHasSalesAndPurchase;
};

}  // namespace Pavimo60
