/*
 * Describes vendor types to the shared list engine and wraps that engine in typed calls. The
 * entry's constructor passes on the schema, the collection's passes on the profile, and the
 * profile ties the two together by pointing at the schema and creating the members.
 */
#include "Pavimo60/namelists/VendorType.h"

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"

namespace Pavimo60 {

using namespace schema;

// An entry can be read, added and echoed; mod carries no fields, only the message for a refused
// XMLModify.
const RecordSchema VendorType::kSchema{
    .className = "VendorType",
    .objectType = voObjectTypeVendorType,
    .listType = voListVendorTypes,
    .hierarchical = true,
    .nameSetter = Setter::None,
    .read = hierarchy::kRead,
    .add = {hierarchy::kAdd},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotAllowed},
    .ret = {hierarchy::kRet, BoolText::Word},
    .rules = hierarchy::kRules,
};

std::shared_ptr<VendorType> VendorType::Create() { return std::make_shared<VendorType>(); }

VendorType::VendorType() : ActiveListObject(kSchema) {}

const CollectionProfile VendorTypes::kProfile{
    .className = "VendorType",
    .queryRequest = "VendorTypeQueryRq",
    .tableName = "VendorType",
    .listType = voListVendorTypes,
    .objectType = voObjectTypeVendorType,
    .record = &VendorType::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(VendorType::Create()); },
};

std::shared_ptr<VendorTypes> VendorTypes::Create() {
  EnsureLibraryStarted();
  return std::make_shared<VendorTypes>();
}

VendorTypes::VendorTypes() : ListCollection(kProfile) {}

std::shared_ptr<VendorType> VendorTypes::Add(const std::string& Name, bool IsActive,
                                     const std::string& ParentFullName) {
  // The unchecked cast holds because newMember in the profile makes VendorType objects; the lookup
  // below relies on the same.
  return std::static_pointer_cast<VendorType>(hierarchy::Add(*this, Name, IsActive, ParentFullName));
}

std::shared_ptr<VendorType> VendorTypes::VendorTypeAt(const platform::Variant& key) const {
  return std::static_pointer_cast<VendorType>(Member(key));
}

}  // namespace Pavimo60
