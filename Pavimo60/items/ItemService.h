#pragma once
// ItemService: a service item, with its price block and (from qbXML 7.0) a
// unit-of-measure set. Its Mod needs qbXML 2.0; its setters every session
// from 1.0 (the tax codes of the other editions 3.0).
#include <memory>

#include "Pavimo60/items/PricedItem.h"

namespace Pavimo60 {

class ItemService : public PricedItem {
 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemService> Create();
  ItemService();

  std::string UnitOfMeasureSetRef() const { return PricedItem::UnitOfMeasureSetRef(); }
  void SetUnitOfMeasureSetRef(const std::string& v) {
    SetUnitOfMeasureRef(PF(F_UnitOfMeasureSetRef), v, schema::Setter::FromV1);
  }
  // Library only.
  void SetHasSalesAndPurchase(bool v) { SwitchBlock(v); }

 private:
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
};

}  // namespace Pavimo60
