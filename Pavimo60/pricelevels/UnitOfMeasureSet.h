#pragma once
// Unit-of-measure sets, read only: a kind of measure, its base unit, the
// related units with their ratio to the base unit, and the default units for
// purchase, sales and shipping. The collection queries; it adds, changes and
// deletes nothing (its Commit sends nothing and answers 0).
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"
#include "Pavimo60/records/RecordLines.h"

namespace Pavimo60 {

#define PV_UOMRELATEDUNIT_FIELDS(X)                \
  X(Name, "Name", Text, Modify, 0)                 \
  X(Abbreviation, "Abbreviation", Text, Modify, 0) \
  X(ConversionRatio, "ConversionRatio", Price, Modify, 0)

class uomRelatedUnit : public LineRecord {
  PV_RECORD_FIELDS(PV_UOMRELATEDUNIT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<uomRelatedUnit> Create();
  uomRelatedUnit();
};

// The related units of a set, by 1-based position.
class uomRelatedUnits : public RecordLines {
 public:
  static std::shared_ptr<uomRelatedUnits> Create();
  uomRelatedUnits();
  // A new, empty unit at the end (unkeyed).
  std::shared_ptr<uomRelatedUnit> Add();
  // 9 for a position outside the units, 5 for a key.
  std::shared_ptr<uomRelatedUnit> Item(const platform::Variant& vntIndexKey) const;
  // Appends the unit; the new Count.
  std::int32_t AddObject(const std::shared_ptr<uomRelatedUnit>& oNew);
};

#define PV_UNITOFMEASURESET_FIELDS(X)                              \
  X(UnitOfMeasureType, "UnitOfMeasureType", Text, None, 0)         \
  X(BaseUnitName, "BaseUnitName", Text, None, 0)                   \
  X(BaseUnitAbbreviation, "BaseUnitAbbreviation", Text, None, 0)   \
  X(RelatedUnitLines, "RelatedUnit", Lines, None, kRelatedUnitLines)

class UnitOfMeasureSet : public ActiveListObject {
  PV_RECORD_FIELDS(PV_UNITOFMEASURESET_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const schema::LinesSpec kRelatedUnitLines;
  static std::shared_ptr<UnitOfMeasureSet> Create();
  UnitOfMeasureSet();

  uomRelatedUnits& RelatedUnits() const { return static_cast<uomRelatedUnits&>(RelatedUnitLines()); }
  // Replaces the set's units by another collection (none: an empty one).
  void SetRelatedUnits(std::shared_ptr<uomRelatedUnits> units);
  const std::string& DefaultPurchaseUnit() const { return defaultPurchase_; }
  const std::string& DefaultSalesUnit() const { return defaultSales_; }
  const std::string& DefaultShippingUnit() const { return defaultShipping_; }

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  std::string defaultPurchase_, defaultSales_, defaultShipping_;
};

class UnitOfMeasureSets : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<UnitOfMeasureSets> Create();
  UnitOfMeasureSets();

  std::shared_ptr<UnitOfMeasureSet> UnitOfMeasureSetAt(const platform::Variant& vntIndexKey) const;
  // Nothing is ever sent: 0.
  std::int32_t Commit() override { return 0; }
  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
