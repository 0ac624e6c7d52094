#pragma once
// ItemNonInventory: a non-inventory part, with its price block, a
// manufacturer's part number and a unit-of-measure set (both from qbXML
// 7.0). Its active flag and sales tax code need qbXML 2.0 once QuickBooks
// holds the item (0x800403ED below); its Mod needs 2.0.
#include <memory>

#include "Pavimo60/items/PricedItem.h"

namespace Pavimo60 {

#define PV_ITEMNONINVENTORY_FIELDS(X) X(ManufacturerPartNumber, "ManufacturerPartNumber", Text, FromV1, 0)

class ItemNonInventory : public PricedItem {
  PV_RECORD_FIELDS(PV_ITEMNONINVENTORY_FIELDS)

  PV_PRICED_CLASS(ItemNonInventory)

  using PricedItem::SetUnitOfMeasureSetRef;
  // Library only.
  using PricedItem::SetHasSalesAndPurchase;
};

}  // namespace Pavimo60
