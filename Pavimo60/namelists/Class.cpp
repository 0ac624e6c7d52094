/*
 * Describes the Class list to the shared list code: one schema for a record, one profile for its
 * collection, and thin typed wrappers over both. Loading and committing run in ListCollection,
 * which reads kProfile and makes its members through newMember. Classes::Add hands the work to
 * hierarchy::Add, which also takes the parent's full name.
 */
#include "Pavimo60/namelists/Class.h"

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"

namespace Pavimo60 {

using namespace schema;

// The mod list is empty and carries a refusal, so committing a Dirty Class raises that message
// instead of writing a request.
const RecordSchema Class::kSchema{
    .className = "Class",
    .objectType = voObjectTypeClass,
    .listType = voListClasses,
    .hierarchical = true,
    .nameSetter = Setter::None,
    .read = hierarchy::kRead,
    .add = {hierarchy::kAdd},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotAllowed},
    .ret = {hierarchy::kRet, BoolText::Word},
    .rules = hierarchy::kRules,
};

std::shared_ptr<Class> Class::Create() { return std::make_shared<Class>(); }

Class::Class() : ActiveListObject(kSchema) {}

const CollectionProfile Classes::kProfile{
    .className = "Class",
    .queryRequest = "ClassQueryRq",
    .tableName = "Class",
    .listType = voListClasses,
    .objectType = voObjectTypeClass,
    .record = &Class::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(Class::Create()); },
};

std::shared_ptr<Classes> Classes::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Classes>();
}

Classes::Classes() : ListCollection(kProfile) {}

std::shared_ptr<Class> Classes::Add(const std::string& Name, bool IsActive,
                                     const std::string& ParentFullName) {
  return std::static_pointer_cast<Class>(hierarchy::Add(*this, Name, IsActive, ParentFullName));
}

std::shared_ptr<Class> Classes::ClassAt(const platform::Variant& key) const {
  return std::static_pointer_cast<Class>(Member(key));
}

}  // namespace Pavimo60
