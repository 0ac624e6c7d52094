#pragma once
// The component lines of an item made of other items: a group's lines
// ("ItemGroupLine" holding "ItemRef"), an assembly's components
// ("ItemInventoryAssemblyLine" holding "ItemInventoryRef") and a sales-tax
// group's members. A line names its item by full name and has a quantity.
//
// A line read from QuickBooks can still be changed: it then counts as
// changed, so an owner QuickBooks may modify (the assembly) goes out as a Mod
// carrying its lines. A read replaces the lines, never appends to them.
#include <memory>
#include <string>

#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/RecordSchema.h"

namespace Pavimo60 {

#define PV_ITEMGROUPLINE_FIELDS(X)                  \
  X(Item, "ItemRef", Ref, Modify, voListItems)      \
  X(Quantity, "Quantity", Single, Modify, 0)

class itemGroupLine : public LineRecord {
  PV_RECORD_FIELDS(PV_ITEMGROUPLINE_FIELDS)

 public:
  // A group's line, and an assembly's component.
  static const schema::RecordSchema kGroupLine;
  static const schema::RecordSchema kAssemblyLine;
  explicit itemGroupLine(const schema::RecordSchema& schema = kGroupLine);
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }

 private:
  static bool ReadRef(Record& r, pugi::xml_node child);
  static void WriteRef(const Record& r, xmlBldr& b);
  static const schema::Element kBody[];
  platform::Variant userData_;
};

class itemGroupLines : public RecordLines {
 public:
  itemGroupLines(const schema::LinesSpec& spec, std::int32_t ownerType) : RecordLines(spec, ownerType) {}
  // A New line with the quantity and the item's full name, at the end.
  std::shared_ptr<itemGroupLine> Add(float Quantity, const std::string& ItemRef);
  // By 1-based position; lines have no keys (a text raises 5).
  std::shared_ptr<itemGroupLine> Item(const platform::Variant& vntIndexKey) const;
  bool ItemExists(const platform::Variant& vntIndexKey) const { return Find(vntIndexKey) != 0; }
  // Empties the line's errors; always True.
  bool Validate(itemGroupLine& line) const;
};

// The lines' specs of the owners.
extern const schema::LinesSpec kGroupLines;
extern const schema::LinesSpec kAssemblyLines;

}  // namespace Pavimo60
