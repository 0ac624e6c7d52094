#pragma once
// Price levels (qbXML 4.0 and later): a QuickBooks list entry that moves the
// prices of items, either every item's by one percentage (PriceLevelType
// "FixedPercentage") or each listed item's by a price or a percentage of its
// own ("PerItem", the entries of PriceLevelsPerItem).
//
// A level QuickBooks holds becomes Dirty when its type, its percentage or its
// active flag is set, and a "PerItem" level also when its entries changed (an
// entry added, removed or given another price): its Mod then carries every
// entry. The name of a level QuickBooks holds is never sent again.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"
#include "Pavimo60/records/RecordLines.h"

namespace Pavimo60 {

// One entry of a "PerItem" level: an item (chosen only while the entry is
// New) and its custom price, an amount or a percentage.
#define PV_LEVELPERITEM_FIELDS(X) X(Item, "ItemRef", Ref, InsertOnly, voListItems)

class levelPerItem : public LineRecord {
  PV_RECORD_FIELDS(PV_LEVELPERITEM_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  levelPerItem();

  double CustomPrice() const { return customPrice_; }
  bool CustomPriceIsPercent() const { return isPercent_; }
  // An entry QuickBooks holds becomes Dirty, so its level is sent again.
  void SetCustomPrice(double price);
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }

  // Library only: stored as it stands.
  void SetIsPercent(bool v) { isPercent_ = v; }

 private:
  static bool ReadPrice(Record& r, pugi::xml_node child);
  static void WritePrice(const Record& r, xmlBldr& b);
  static const schema::Element kBody[];
  double customPrice_ = 0;
  bool isPercent_ = false;
  platform::Variant userData_;
};

// The entries of a level, in order; those read from QuickBooks are found by
// their item's full name as well. The list's own state is none until a read,
// Clean after one and Dirty once an entry was removed; a Clean list with a
// New or Dirty entry reports Dirty.
class levelsPerItem : public RecordLines {
 public:
  levelsPerItem(const schema::LinesSpec& spec, std::int32_t ownerType) : RecordLines(spec, ownerType) {}
  voEnumObjectState ObjectState() const;
  // A New entry for the item's full name, unkeyed; the list's own state stays.
  std::shared_ptr<levelPerItem> Add(const std::string& Item, double Price, bool IsPercentMarkup);
  // By 1-based position or item name: 9 for a position outside, 5 for a name none has.
  std::shared_ptr<levelPerItem> Item(const platform::Variant& vntIndexKey) const;
  bool ItemExists(const platform::Variant& vntIndexKey) const { return Find(vntIndexKey) != 0; }
  // The list becomes Dirty.
  void RemoveItem(const platform::Variant& vntIndexKey);

  // Library only: after a read, keyed by item names and Clean.
  void KeyRead();

 private:
  voEnumObjectState state_ = voEnumObjectState(0);
};

#define PV_PRICELEVEL_FIELDS(X)                                                \
  X(PriceLevelType, "PriceLevelType", Text, Modify, 0)                         \
  X(PriceLevelFixedPercentage, "PriceLevelFixedPercentage", Price, Modify, 0)  \
  X(PerItemLines, "PriceLevelPerItem", Lines, None, kPerItemLines)

class PriceLevel : public ActiveListObject {
  PV_RECORD_FIELDS(PV_PRICELEVEL_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<PriceLevel> Create();
  PriceLevel();

  // The state the commit goes by: a Clean level of the type "PerItem" (exact
  // text) whose entries changed is Dirty. RawObjectState is the level's own.
  voEnumObjectState ObjectState() const override;
  voEnumObjectState RawObjectState() const { return ActiveListObject::ObjectState(); }

  // A level QuickBooks holds becomes Dirty.
  void SetIsActive(bool v);
  levelsPerItem& PriceLevelsPerItem() const { return static_cast<levelsPerItem&>(PerItemLines()); }

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void AfterRead(Record& r);
  static bool IsFixedPercentage(const Record& r);
  static bool IsNotFixedPercentage(const Record& r);
  static void WritePercentage(const Record& r, xmlBldr& b);
  static void RequireModVersion(const Record& r, xmlBldr& b);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::LinesSpec kPerItemLines;
};

class PriceLevels : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<PriceLevels> Create();
  PriceLevels();

  std::shared_ptr<PriceLevel> PriceLevelAt(const platform::Variant& vntIndexKey) const;
  // Master only (0x800403FD). A New level under its name (457 when held); the
  // percentage is kept only for the type "FixedPercentage". Entries are added
  // afterwards through its PriceLevelsPerItem.
  std::shared_ptr<PriceLevel> Add(const std::string& Name = {}, bool IsActive = true,
                                  const std::string& PriceLevelType = {}, double PriceLevelFixedPercentage = 0);
};

}  // namespace Pavimo60
