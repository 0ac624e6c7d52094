/*
 * Describes ship methods to the shared list engine through tables for the Add body, the Ret echo
 * and the rules, joined by a schema and a collection profile. The active flag is the type's own
 * field, while identity, times and name come from ListObject. Add fills a New record and files it
 * under its name.
 */
#include "Pavimo60/namelists/ShipMethod.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ShipMethod
PV_RECORD_FIELD_TABLE(PV_SHIPMETHOD_FIELDS)
#undef PV_CLASS

namespace {


// qbXML expects Name ahead of IsActive in an Add body, so keep this order.
const Element kAdd[] = {
    {&ListObject::kName},
    {&F(ShipMethod::F_IsActive)},
};

const Element kRet[] = {
    PV_LIST_RET_HEAD,
    {&F(ShipMethod::F_IsActive)},
    {&ListObject::kUserData},
};

// An empty name breaks the first rule; a name of 31 characters passes the second and one of 32
// does not.
const Rule kRules[] = {
    {Check::Required, &ListObject::kName, 0, err::kNameNull, "Name", msg::kNameNull},
    {Check::MaxLength, &ListObject::kName, 31, err::kNameTooLong, "Name", msg::kNameTooLong},
};

}  // namespace

// kNamedRead does not cover IsActive; the reader takes it from the field list given as .fields.
const RecordSchema ShipMethod::kSchema{
    .className = "ShipMethod",
    .objectType = voObjectTypeShipMethod,
    .listType = voListShipMethods,
    .nameSetter = Setter::InsertOnly,
    .read = ListObject::kNamedRead,
    .add = {kAdd},
    .mod = {{}, BoolText::Digit, msg::kModifyNotAllowed},
    .ret = {kRet},
    .rules = kRules,
    .fields = ShipMethod::kFields,
};

std::shared_ptr<ShipMethod> ShipMethod::Create() { return std::make_shared<ShipMethod>(); }

// Written straight to the member, so the default does not pass through the insert-only setter.
ShipMethod::ShipMethod() : ListObject(kSchema) { m_IsActive = true; }

const CollectionProfile ShipMethods::kProfile{
    .row = "ShipMethod",
    .record = &ShipMethod::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(ShipMethod::Create()); },
};

std::shared_ptr<ShipMethods> ShipMethods::Create() {
  EnsureLibraryStarted();
  return std::make_shared<ShipMethods>();
}

ShipMethods::ShipMethods() : ListCollection(kProfile) {}

std::shared_ptr<ShipMethod> ShipMethods::Add(const std::string& Name, bool IsActive) {
  RequireMaster();
  auto m = ShipMethod::Create();
  m->SetName(Name);
  m->SetIsActive(IsActive);
  AddNew(m);
  return m;
}

std::shared_ptr<ShipMethod> ShipMethods::ShipMethodAt(const platform::Variant& key) const {
  return std::static_pointer_cast<ShipMethod>(Member(key));
}

PV_COMPANY_COLLECTION(ShipMethods)

}  // namespace Pavimo60
