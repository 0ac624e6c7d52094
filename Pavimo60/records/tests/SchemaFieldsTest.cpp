// Every schema is sound (SchemaFaults): above all, every field it names (to
// read, to write in a body, in a rule) is one of its record's class or bases,
// since a field's accessors cast the record to the class that declares it,
// and a field of another type would read memory that is not there. The walk
// starts from the record type of every catalogue row with a collection, so a
// new type is held without being listed here.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/items/ItemBlocks.h"
#include "Pavimo60/items/ItemGroupLines.h"
#include "Pavimo60/namelists/ActiveListObject.h"
#include "Pavimo60/namelists/PaymentMethod.h"
#include "Pavimo60/namelists/ShipMethod.h"
#include "Pavimo60/pricelevels/PriceLevel.h"
#include "Pavimo60/pricelevels/UnitOfMeasureSet.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/records/tests/CatalogueRecords.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/Currency.h"

namespace Pavimo60 {
namespace {

using namespace schema;

// Each schema met once, from the records of the catalogue down through the
// parts (addresses, item blocks) and lines (group lines, price levels per
// item) their fields hold.
struct Walk {
  std::set<const RecordSchema*> seen;
  std::vector<std::string> faults;  // "Class: where Field: what"

  void Visit(Record& record) {
    const RecordSchema& s = record.Schema();
    if (!seen.insert(&s).second) return;
    for (const auto& f : SchemaFaults(record)) faults.push_back(std::string(s.className) + ": " + f);
    auto descend = [&](const Field& f) {
      if (f.kind == Kind::Aggregate && f.part) {
        if (Record* part = f.part(record)) Visit(*part);
      }
      if (f.kind == Kind::Lines && f.lines) {
        if (RecordLines* lines = f.lines(record))
          for (const RecordSchema* ls : {lines->Spec().line, lines->Spec().group})
            if (ls && ls->make) Visit(*ls->make());
      }
    };
    for (const Field& f : s.fields) descend(f);
    for (const Field* f : s.read)
      if (f) descend(*f);
  }
};

TEST(SchemaFields, EveryFieldASchemaNamesBelongsToItsClass) {
  EnsureLibraryStarted();
  Walk walk;
  for (const auto& r : testing::RecordsOfTheCatalogue()) walk.Visit(*r);
  // An item's sales and purchase block is no field of its schema: the item
  // switches between the two kinds by the element it reads.
  walk.Visit(*std::make_shared<itemSalesOrPurchase>());
  walk.Visit(*std::make_shared<itemSalesAndPurchase>());
  EXPECT_EQ(walk.faults, std::vector<std::string>{});
  // Lists, transactions and the parts and lines below them are all met.
  for (const RecordSchema* s : {&ShipMethod::kSchema, &Address::kSchema, &itemGroupLine::kGroupLine,
                                &itemGroupLine::kAssemblyLine, &levelPerItem::kSchema, &uomRelatedUnit::kSchema})
    EXPECT_TRUE(walk.seen.count(s)) << s->className;
  std::set<std::string> names;
  for (const RecordSchema* s : walk.seen) names.insert(s->className);
  for (const char* n : {"Invoice", "txnItemLine", "StandardTerms", "CreditCardCredit", "Currency"})
    EXPECT_TRUE(names.count(n)) << n;

}

class Probe : public ActiveListObject {
 public:
  explicit Probe(const RecordSchema& s) : ActiveListObject(s) {}
};

// Schemas with one fault each, made once: the engine remembers a schema by
// where it lies.
struct BrokenSchema {
  const char* fault;
  RecordSchema schema;
};
const std::vector<BrokenSchema>& BrokenSchemas() {
  static const Field* const otherClass[] = {&F(ShipMethod::F_IsActive)};
  static const Element nothing[] = {{}};
  static const Element hookless[] = {{.field = &F(ActiveListObject::F_IsActive), .when = When::Hook}};
  static const Element halfVersion[] = {
      {.field = &F(ActiveListObject::F_IsActive), .minVersion = platform::Currency::FromRaw(25000 + 500)}};
  static const Element listIdOnBool[] = {{.field = &F(ActiveListObject::F_IsActive), .listIdFirst = true}};
  static const Rule fieldless[] = {{Check::Required, nullptr, 0, err::kNameNull, "Name", "no field"}};
  static const Rule limitless[] = {{Check::MaxLength, &ListObject::kName, 0, err::kNameTooLong, nullptr, "no limit"}};
  static const Rule refOnText[] = {{Check::ValidRef, &ListObject::kName, 0, err::kBadAccount, nullptr, "no ref"}};
  static const Rule parentOfFlat[] = {{Check::Parent, nullptr, 0, err::kInvalidParent, nullptr, "flat"}};
  auto with = [](auto change) {
    RecordSchema s = PaymentMethod::kSchema;
    change(s);
    return s;
  };
  static const std::vector<BrokenSchema> schemas = {
      {"read IsActive: a field of another class", with([](RecordSchema& s) { s.read = otherClass; })},
      {"add (hook): an element that writes nothing", with([](RecordSchema& s) { s.add = {nothing}; })},
      {"ret IsActive: a hook condition without its hook", with([](RecordSchema& s) { s.ret = {hookless}; })},
      {"add IsActive: a minimum that is no qbXML version", with([](RecordSchema& s) { s.add = {halfVersion}; })},
      {"ret IsActive: ListID first on no reference", with([](RecordSchema& s) { s.ret = {listIdOnBool}; })},
      {"mod: refused below a version without a refusal", with([](RecordSchema& s) {
         s.mod = {{}, BoolText::Digit, nullptr, platform::Currency::FromInt(3)};
       })},
      {"rule Name: a check without its field", with([](RecordSchema& s) { s.rules = fieldless; })},
      {"rule Name: a length check without its limit", with([](RecordSchema& s) { s.rules = limitless; })},
      {"rule Name: a reference check on no reference", with([](RecordSchema& s) { s.rules = refOnText; })},
      {"rule: a parent check on a record of no hierarchy", with([](RecordSchema& s) { s.rules = parentOfFlat; })},
  };
  return schemas;
}

TEST(SchemaFields, EachFaultOfASchemaIsNamed) {
  EnsureLibraryStarted();
  EXPECT_EQ(SchemaFaults(Probe(PaymentMethod::kSchema)), std::vector<std::string>{});
  for (const auto& b : BrokenSchemas()) EXPECT_EQ(SchemaFaults(Probe(b.schema)), std::vector<std::string>{b.fault});
}

// The engine checks a schema when it first meets it, before it reads,
// writes or validates by it: a rule without its field stops the program
// instead of being dereferenced.
TEST(SchemaFieldsDeathTest, TheEngineStopsAtAFaultySchema) {
  EnsureLibraryStarted();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (std::size_t i : {std::size_t(0), std::size_t(6)}) {
    const auto& b = BrokenSchemas()[i];
    EXPECT_DEATH(
        {
          Probe p(b.schema);
          p.SetName("Cash");
          ValidateRecord(p);
        },
        b.fault)
        << b.fault;
  }
}

}  // namespace
}  // namespace Pavimo60
