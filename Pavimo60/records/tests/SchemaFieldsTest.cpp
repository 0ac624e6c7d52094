// Every field a schema names (to read, to write in a body, in a rule) must be
// one of its record's class or bases: a field's accessors cast the record to
// the class that declares it, so a field of another type would read memory
// that is not there. The walk starts from the record type of every catalogue
// row with a collection, so a new type is held without being listed here.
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

namespace Pavimo60 {
namespace {

using namespace schema;

// The names of the fields of `record`'s schema that are not its class's.
std::vector<std::string> Strangers(const Record& record) {
  const RecordSchema& s = record.Schema();
  std::vector<std::string> out;
  auto check = [&](const Field* f, const char* where) {
    if (f && (!f->belongs || !f->belongs(record))) out.push_back(std::string(where) + " " + f->name);
  };
  for (const Field* f : s.read) check(f, "read");
  for (const Field& f : s.fields) check(&f, "fields");
  for (const ElementList* body : {&s.add, &s.mod, &s.ret})
    for (const Element& e : body->elements) check(e.field, "body");
  for (const Rule& r : s.rules) check(r.field, "rule");
  return out;
}

// Each schema met once, from the records of the catalogue down through the
// parts (addresses, item blocks) and lines (group lines, price levels per
// item) their fields hold.
struct Walk {
  std::set<const RecordSchema*> seen;
  std::vector<std::string> strangers;  // "Class: where Field"

  void Visit(Record& record) {
    const RecordSchema& s = record.Schema();
    if (!seen.insert(&s).second) return;
    for (const auto& f : Strangers(record)) strangers.push_back(std::string(s.className) + ": " + f);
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
  EXPECT_EQ(walk.strangers, std::vector<std::string>{});
  // Lists, transactions and the parts and lines below them are all met.
  for (const RecordSchema* s : {&ShipMethod::kSchema, &Address::kSchema, &itemGroupLine::kGroupLine,
                                &itemGroupLine::kAssemblyLine, &levelPerItem::kSchema, &uomRelatedUnit::kSchema})
    EXPECT_TRUE(walk.seen.count(s)) << s->className;
  std::set<std::string> names;
  for (const RecordSchema* s : walk.seen) names.insert(s->className);
  for (const char* n : {"Invoice", "txnItemLine", "StandardTerms", "CreditCardCredit", "Currency"})
    EXPECT_TRUE(names.count(n)) << n;

  // The check itself: a schema naming another class's field is caught.
  const Field* const wrongRead[] = {&F(ShipMethod::F_IsActive)};
  RecordSchema wrong = PaymentMethod::kSchema;
  wrong.read = wrongRead;
  class Probe : public ActiveListObject {
   public:
    explicit Probe(const RecordSchema& s) : ActiveListObject(s) {}
  } probe(wrong);
  EXPECT_EQ(Strangers(probe), std::vector<std::string>{"read IsActive"});
}

}  // namespace
}  // namespace Pavimo60
