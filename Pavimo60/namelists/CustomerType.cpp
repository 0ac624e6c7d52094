/*
 * Describes the customer type list to the shared list code through a record schema and a
 * collection profile. ListCollection does the loading, committing and deleting from those two
 * tables, and hierarchy::Add does the adding with an optional parent. What remains here is
 * creating the objects and casting the generic results to CustomerType.
 */
#include "Pavimo60/namelists/CustomerType.h"

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"

namespace Pavimo60 {

using namespace schema;

const RecordSchema CustomerType::kSchema{
    .className = "CustomerType",
    .objectType = voObjectTypeCustomerType,
    .listType = voListCustomerTypes,
    .hierarchical = true,
    .nameSetter = Setter::None,
    .read = hierarchy::kRead,
    .add = {hierarchy::kAdd},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotAllowed},
    .ret = {hierarchy::kRet, BoolText::Digit},
    .rules = hierarchy::kRules,
};

std::shared_ptr<CustomerType> CustomerType::Create() { return std::make_shared<CustomerType>(); }

CustomerType::CustomerType() : ActiveListObject(kSchema) {}

// No memberFor is given, so each loaded record becomes a CustomerType through newMember, whatever
// its element is called.
const CollectionProfile CustomerTypes::kProfile{
    .className = "CustomerType",
    .queryRequest = "CustomerTypeQueryRq",
    .tableName = "CustomerType",
    .listType = voListCustomerTypes,
    .objectType = voObjectTypeCustomerType,
    .record = &CustomerType::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(CustomerType::Create()); },
};

std::shared_ptr<CustomerTypes> CustomerTypes::Create() {
  EnsureLibraryStarted();
  return std::make_shared<CustomerTypes>();
}

CustomerTypes::CustomerTypes() : ListCollection(kProfile) {}

std::shared_ptr<CustomerType> CustomerTypes::Add(const std::string& Name, bool IsActive,
                                     const std::string& ParentFullName) {
  return std::static_pointer_cast<CustomerType>(hierarchy::Add(*this, Name, IsActive, ParentFullName));
}

std::shared_ptr<CustomerType> CustomerTypes::CustomerTypeAt(const platform::Variant& key) const {
  // The static cast checks nothing at run time: it relies on the members having been made by the
  // profile's newMember.
  return std::static_pointer_cast<CustomerType>(Member(key));
}

}  // namespace Pavimo60
