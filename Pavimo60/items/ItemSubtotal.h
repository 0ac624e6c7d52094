#pragma once
// ItemSubtotal: a name, a description and an active flag; no parent, no
// amount. Its Mod carries the description alone (a changed description
// makes a subtotal QuickBooks holds Dirty). Its name errors are keyed "0"
// with the number 0; its QuickBooks custom fields are never committed.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"

namespace Pavimo60 {

#define PV_ITEMSUBTOTAL_FIELDS(X) X(Description, "ItemDesc", Text, Modify, 0)

class ItemSubtotal : public ItemBase {
  PV_RECORD_FIELDS(PV_ITEMSUBTOTAL_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemSubtotal> Create();
  ItemSubtotal();

 private:
  static void CheckName(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kRead[];
};

}  // namespace Pavimo60
