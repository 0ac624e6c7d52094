#pragma once
// ItemOtherCharge: an other-charge item, with its price block (a
// percentage price is its own). Its block kind is public and changes under
// the modify check; its Mod needs qbXML 3.0 and names the sales tax code by
// ListID on every edition.
#include <memory>

#include "Pavimo60/items/PricedItem.h"

namespace Pavimo60 {

class ItemOtherCharge : public PricedItem {
 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemOtherCharge> Create();
  ItemOtherCharge();

  // Always a new, empty block, also for the kind already held.
  void SetHasSalesAndPurchase(bool v);

 private:
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
};

}  // namespace Pavimo60
