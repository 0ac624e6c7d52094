/*
 * Reads unit-of-measure sets and keeps them in a collection. ReadHook gathers the nested parts of
 * a set: the base unit goes into two text fields, each related unit into a line of the set's list,
 * and each default unit into the string for its use. The list of related units is made on demand
 * or handed in by a caller, and is never null when reached through the set. The schema lets a new
 * set be added but gives modification only a refusal text.
 */
#include "Pavimo60/pricelevels/UnitOfMeasureSet.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

// ---------------------------------------------------------------- uomRelatedUnit

#define PV_CLASS uomRelatedUnit
PV_RECORD_FIELD_TABLE(PV_UOMRELATEDUNIT_FIELDS)
#undef PV_CLASS

const RecordSchema uomRelatedUnit::kSchema =
    LineSchema("uomRelatedUnit", {}, kFields, [] { return std::shared_ptr<Record>(uomRelatedUnit::Create()); });

std::shared_ptr<uomRelatedUnit> uomRelatedUnit::Create() { return std::make_shared<uomRelatedUnit>(); }

uomRelatedUnit::uomRelatedUnit() : LineRecord(kSchema) {}

// ---------------------------------------------------------------- uomRelatedUnits

std::shared_ptr<uomRelatedUnits> uomRelatedUnits::Create() { return std::make_shared<uomRelatedUnits>(); }

// The spec is the one declared by UnitOfMeasureSet, so a list created on its own has the same kind
// of lines as one the set makes, and can be handed to SetRelatedUnits.
uomRelatedUnits::uomRelatedUnits() : RecordLines(UnitOfMeasureSet::kRelatedUnitLines, voObjectTypeUnitOfMeasure) {}

std::shared_ptr<uomRelatedUnit> uomRelatedUnits::Add() {
  return std::static_pointer_cast<uomRelatedUnit>(RecordLines::Add());
}

std::shared_ptr<uomRelatedUnit> uomRelatedUnits::Item(const Variant& key) const {
  return std::static_pointer_cast<uomRelatedUnit>(RecordLines::Item(key));
}

std::int32_t uomRelatedUnits::AddObject(const std::shared_ptr<uomRelatedUnit>& oNew) {
  Append(oNew);
  // The count after appending is the 1-based position of the new unit: the third unit added
  // returns 3.
  return std::int32_t(Count());
}

// ---------------------------------------------------------------- UnitOfMeasureSet

namespace {
const LineNames kRelatedUnitNames[] = {{0, "RelatedUnit", nullptr}};
}  // namespace

const LinesSpec UnitOfMeasureSet::kRelatedUnitLines{.line = &uomRelatedUnit::kSchema,
                                                     .names = kRelatedUnitNames, .plainElements = true};

#define PV_CLASS UnitOfMeasureSet
PV_RECORD_FIELD_TABLE(PV_UNITOFMEASURESET_FIELDS)
#undef PV_CLASS

RecordLines& UnitOfMeasureSet::RelatedUnitLines() const {
  // Created on first use, even through a const set, so reading can add units without preparing the
  // list.
  if (!m_RelatedUnitLines) m_RelatedUnitLines = uomRelatedUnits::Create();
  return *m_RelatedUnitLines;
}

void UnitOfMeasureSet::SetRelatedUnits(std::shared_ptr<uomRelatedUnits> units) {
  // A null pointer stands for an empty list. Otherwise the set shares the caller's list rather
  // than copying it, so units the caller adds later appear in the set as well.
  m_RelatedUnitLines = units ? std::move(units) : uomRelatedUnits::Create();
}

// QuickBooks sends the base unit as an aggregate, the related and default
// units as elements of their own; the records of a company file may stand in
// the table layout's form instead (the base unit flattened, the others with
// a "Ret" ending). Both are read.
bool UnitOfMeasureSet::ReadHook(Record& r, pugi::xml_node child) {
  auto& set = static_cast<UnitOfMeasureSet&>(r);
  std::string_view n = child.name();
  // The aggregate's values go straight into the base unit's table fields. Children other than
  // these two are skipped, yet the element still counts as taken.
  if (n == "BaseUnit") {
    for (auto c : platform::xml::ChildElements(child)) {
      std::string_view cn = c.name();
      if (cn == "Name") set.m_BaseUnitName = platform::xml::Text(c);
      else if (cn == "Abbreviation") set.m_BaseUnitAbbreviation = platform::xml::Text(c);
    }
    return true;
  }
  if (n == "RelatedUnitRet") {
    // Each element gets a line of its own, so repeated elements build up in document order. A
    // plain "RelatedUnit" is not taken here: it ends in the false below, and its name stands in
    // kRelatedUnitNames for the line spec.
    ReadRecord(*set.RelatedUnitLines().Add(), child);
    return true;
  }
  if (n != "DefaultUnit" && n != "DefaultUnitRet") return false;
  // The use is compared exactly; a default without its unit changes nothing.
  auto unit = platform::xml::Child(child, "Unit");
  // True, because the element was recognised even though it holds nothing to store.
  if (!unit) return true;
  std::string usedFor = platform::xml::ChildText(child, "UnitUsedFor");
  // Picks the member that belongs to the use. An unknown use, or "sales" in lower case, gives
  // null, and the default is dropped without an error.
  std::string* target = usedFor == "Purchase" ? &set.defaultPurchase_
                        : usedFor == "Sales"  ? &set.defaultSales_
                        : usedFor == "Shipping" ? &set.defaultShipping_
                                                : nullptr;
  // The last one wins: two "Sales" defaults, "Each" and then "Box", leave "Box".
  if (target) *target = platform::xml::Text(unit);
  return true;
}

namespace {
constexpr const char* kModifyRefused = "XMLModify not allowed";

}  // namespace

namespace {
// The related units are read, never sent: a set's add body is its name and
// active flag, and a set is never modified.
const Field* const kUnsent[] = {&F(UnitOfMeasureSet::F_RelatedUnitLines)};
}  // namespace

const RecordSchema UnitOfMeasureSet::kSchema{
    .className = "UnitOfMeasureSet",
    .objectType = voObjectTypeUnitOfMeasure,
    .listType = voListUnitOfMeasures,
    .read = flat::kRead,
    .add = {flat::kAdd},
    .mod = {{}, BoolText::Digit, kModifyRefused},
    .ret = {flat::kRet, BoolText::Word},
    .rules = flat::kNameRules,
    .readHook = &UnitOfMeasureSet::ReadHook,
    .fields = UnitOfMeasureSet::kFields,
    .unsent = kUnsent,
};

std::shared_ptr<UnitOfMeasureSet> UnitOfMeasureSet::Create() {
  // Comes before construction, so the library is started whether the set is made by the class
  // factory, the collection or a caller.
  EnsureLibraryStarted();
  return std::make_shared<UnitOfMeasureSet>();
}

UnitOfMeasureSet::UnitOfMeasureSet() : ActiveListObject(kSchema) {}

// ---------------------------------------------------------------- UnitOfMeasureSets

const CollectionProfile UnitOfMeasureSets::kProfile{
    .row = "UnitOfMeasureSet",
    .record = &UnitOfMeasureSet::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(UnitOfMeasureSet::Create()); },
};

std::shared_ptr<UnitOfMeasureSets> UnitOfMeasureSets::Create() {
  EnsureLibraryStarted();
  return std::make_shared<UnitOfMeasureSets>();
}

UnitOfMeasureSets::UnitOfMeasureSets() : ListCollection(kProfile) {}

// The cast relies on the profile's newMember, which makes UnitOfMeasureSet objects.
std::shared_ptr<UnitOfMeasureSet> UnitOfMeasureSets::UnitOfMeasureSetAt(const Variant& key) const {
  return std::static_pointer_cast<UnitOfMeasureSet>(Member(key));
}

Variant UnitOfMeasureSets::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  // Commit is answered here, so its result goes back to the caller as a Variant; arguments passed
  // with it are ignored. Other member names go on to the base class.
  if (platform::IEquals(member, "Commit")) return Variant(Commit());
  return ListCollection::Invoke(member, args);
}

PV_COMPANY_COLLECTION(UnitOfMeasureSets)

}  // namespace Pavimo60
