// The four tree-shaped simple lists: each a schema and a profile of the
// shared hierarchy pieces, differing only in their codes, names and how
// their echo spells IsActive.
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/Class.h"
#include "Pavimo60/namelists/CustomerType.h"
#include "Pavimo60/namelists/JobType.h"
#include "Pavimo60/namelists/VendorType.h"
#include "Pavimo60/session/PavimoErrors.h"

namespace Pavimo60 {

using namespace schema;

// Generates one list from data: kSchema describes an entry, kProfile describes its collection, and
// the constructors hand these to ActiveListObject and ListCollection, which do the work. The
// profile points at the schema and makes members through Entry::Create. Add and the keyed lookup
// downcast with static_pointer_cast, which checks nothing at run time, so newMember must go on
// producing an Entry; another type there would make those casts undefined behaviour.
// Plural::Create starts the library before it constructs the collection. The empty field list in
// mod goes with the message that XMLModify raises. Designated initializers must stay in the order
// the structs declare their fields.
#define PV_TREE_LIST_DEFINE(Entry, Plural, ObjectType, ListType, Row, RetBools)                               \
  const RecordSchema Entry::kSchema{                                                                       \
      .className = #Entry,                                                                                 \
      .objectType = ObjectType,                                                                            \
      .listType = ListType,                                                                                \
      .hierarchical = true,                                                                                \
      .fullNameBuilt = true,                                                                               \
      .nameSetter = Setter::None,                                                                          \
      .read = hierarchy::kRead,                                                                            \
      .add = {hierarchy::kAdd},                                                                            \
      .mod = {{}, BoolText::Digit, msg::kXMLModifyNotAllowed},                                             \
      .ret = {hierarchy::kRet, BoolText::RetBools},                                                        \
      .rules = hierarchy::kRules,                                                                          \
  };                                                                                                       \
  std::shared_ptr<Entry> Entry::Create() { return std::make_shared<Entry>(); }                             \
  Entry::Entry() : ActiveListObject(kSchema) {}                                                            \
  const CollectionProfile Plural::kProfile{                                                                \
      .row = Row,                                                                                          \
      .record = &Entry::kSchema,                                                                           \
      .newMember = [] { return std::shared_ptr<ListObject>(Entry::Create()); },                            \
  };                                                                                                       \
  std::shared_ptr<Plural> Plural::Create() {                                                               \
    EnsureLibraryStarted();                                                                                \
    return std::make_shared<Plural>();                                                                     \
  }                                                                                                        \
  Plural::Plural() : ListCollection(kProfile) {}                                                           \
  std::shared_ptr<Entry> Plural::Add(const std::string& Name, bool IsActive, const std::string& Parent) {  \
    return std::static_pointer_cast<Entry>(hierarchy::Add(*this, Name, IsActive, Parent));                 \
  }                                                                                                        \
  std::shared_ptr<Entry> Plural::Entry##At(const platform::Variant& key) const {                          \
    return std::static_pointer_cast<Entry>(Member(key));                                                   \
  }                                                                                                        \
  PV_COMPANY_COLLECTION(Plural)

// Class shows the expansion: #Entry gives the className "Class", Entry##At gives Classes::ClassAt,
// and Word is pasted behind BoolText:: to choose the echo's spelling. With Word a class echoes
// IsActive as true; with Digit a customer type echoes 1. That argument reaches ret alone, so an
// add request for a class still writes 1. The object and list codes must belong to the same list
// as the names: a parent is looked up within its own list, so a customer type added under East
// fails validation when East is only a class. Classes::Add with Kiosk under East:Retail returns
// the member keyed East:Retail:Kiosk.
PV_TREE_LIST_DEFINE(Class, Classes, voObjectTypeClass, voListClasses, "Class", Word)
PV_TREE_LIST_DEFINE(CustomerType, CustomerTypes, voObjectTypeCustomerType, voListCustomerTypes, "CustomerType", Digit)
PV_TREE_LIST_DEFINE(VendorType, VendorTypes, voObjectTypeVendorType, voListVendorTypes, "VendorType", Word)
PV_TREE_LIST_DEFINE(JobType, JobTypes, voObjectTypeJobType, voListJobTypes, "JobType", Word)

}  // namespace Pavimo60
