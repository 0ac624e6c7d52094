#pragma once
// ItemGroup: a named bundle of other items, each with a quantity, that a
// transaction line names as a whole. A group is added, never modified: its
// setters work while it is New, and it has no Mod body. A quantity on a line
// whose item is a discount is refused; a line whose item cannot be found is
// an error of the group, not a failure of the whole commit.
#include <memory>
#include <string>

#include "Pavimo60/items/Item.h"
#include "Pavimo60/items/ItemGroupLines.h"

namespace Pavimo60 {

#define PV_ITEMGROUP_FIELDS(X)                                     \
  X(Description, "ItemDesc", Text, InsertOnly, 0)                  \
  X(PrintItemsInGroup, "IsPrintItemsInGroup", Bool, InsertOnly, 0) \
  X(GroupLineRecords, "ItemGroupLine", Lines, None, kGroupLines)

class ItemGroup : public ItemBase {
  PV_RECORD_FIELDS(PV_ITEMGROUP_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const ItemFacts kFacts;
  static std::shared_ptr<ItemGroup> Create();
  ItemGroup();

  itemGroupLines& GroupLines() const { return static_cast<itemGroupLines&>(GroupLineRecords()); }
  // Over the lines' items: True when every one has sales and purchase parts
  // (also for no lines); True when one contains an expense account. A line
  // whose item cannot be found has neither.
  bool HasSalesAndPurchase() const override;
  bool ContainsExpenseAccount() const override;

 private:
  static void CheckLines(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
};

}  // namespace Pavimo60
