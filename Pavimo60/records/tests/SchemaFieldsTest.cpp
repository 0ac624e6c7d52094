// Every field a schema names (to read, to write in a body, in a rule) must be
// one of its record's class or bases: a field's accessors cast the record to
// the class that declares it, so a field of another type would read memory
// that is not there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/PayrollItem.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/accounts/Terms.h"
#include "Pavimo60/company/Template.h"
#include "Pavimo60/items/ItemAssembly.h"
#include "Pavimo60/items/ItemDiscount.h"
#include "Pavimo60/items/ItemFixedAsset.h"
#include "Pavimo60/items/ItemGroup.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/ItemNonInventory.h"
#include "Pavimo60/items/ItemOtherCharge.h"
#include "Pavimo60/items/ItemPayment.h"
#include "Pavimo60/items/ItemSalesTax.h"
#include "Pavimo60/items/ItemService.h"
#include "Pavimo60/items/ItemSubtotal.h"
#include "Pavimo60/namelists/Class.h"
#include "Pavimo60/namelists/CustomerMessage.h"
#include "Pavimo60/namelists/CustomerType.h"
#include "Pavimo60/namelists/JobType.h"
#include "Pavimo60/namelists/PaymentMethod.h"
#include "Pavimo60/namelists/SalesRep.h"
#include "Pavimo60/namelists/ShipMethod.h"
#include "Pavimo60/namelists/ToDo.h"
#include "Pavimo60/namelists/VendorType.h"
#include "Pavimo60/pricelevels/CurrencyType.h"
#include "Pavimo60/pricelevels/PriceLevel.h"
#include "Pavimo60/pricelevels/UnitOfMeasureSet.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/RecordSchema.h"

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

TEST(SchemaFields, EveryFieldASchemaNamesBelongsToItsClass) {
  std::vector<std::shared_ptr<Record>> records = {
      ShipMethods::kProfile.newMember(),     PaymentMethods::kProfile.newMember(),
      CustomerMessages::kProfile.newMember(), Classes::kProfile.newMember(),
      CustomerTypes::kProfile.newMember(),   VendorTypes::kProfile.newMember(),
      JobTypes::kProfile.newMember(),        SalesReps::kProfile.newMember(),
      ToDoList::kProfile.newMember(),        Templates::kProfile.newMember(),
      Accounts::kProfile.newMember(),        SalesTaxCodes::kProfile.newMember(),
      TaxCodes::kProfile.newMember(),        PayrollItemWages::kProfile.newMember(),
      PayrollItemNonWages::kProfile.newMember(), StandardTerm::Create(),
      DateDrivenTerm::Create(),              Address::Create(),
      ItemInventory::Create(),               ItemService::Create(),
      ItemNonInventory::Create(),            ItemOtherCharge::Create(),
      ItemDiscount::Create(),                ItemSubtotal::Create(),
      ItemPayment::Create(),                 std::make_shared<itemSalesOrPurchase>(),
      std::make_shared<itemSalesAndPurchase>(),
      ItemGroup::Create(),                   ItemSalesTax::Create(),
      ItemSalesTaxGroup::Create(),           ItemAssembly::Create(),
      ItemFixedAsset::Create(),              std::make_shared<itemGroupLine>(itemGroupLine::kGroupLine),
      std::make_shared<itemGroupLine>(itemGroupLine::kAssemblyLine),
      PriceLevel::Create(),                  std::make_shared<levelPerItem>(),
      CurrencyType::Create(),                UnitOfMeasureSet::Create(),
      uomRelatedUnit::Create(),
  };
  for (const auto& r : records) EXPECT_EQ(Strangers(*r), std::vector<std::string>{}) << r->Schema().className;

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
