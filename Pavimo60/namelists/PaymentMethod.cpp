/*
 * Describes payment methods to the shared list engine almost wholly as data: the schema says what
 * is read, added, echoed and checked, and the profile ties that schema to a maker of empty
 * records. What is left as code is Add, which fills a New record and files it, and a typed lookup
 * over the base collection.
 */
#include "Pavimo60/namelists/PaymentMethod.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"

namespace Pavimo60 {

using namespace schema;

const RecordSchema PaymentMethod::kSchema{
    .className = "PaymentMethod",
    .objectType = voObjectTypePaymentMethod,
    .listType = voListPaymentMethods,
    .nameSetter = Setter::InsertOnly,
    // A "PaymentMethodType" is not kept: it goes to the unknown-field hook.
    .read = flat::kRead,
    .add = {flat::kAdd},
    .mod = {{}, BoolText::Digit, msg::kModifyNotAllowed},
    .ret = {flat::kRet},
    .rules = flat::kNameRules,
};

std::shared_ptr<PaymentMethod> PaymentMethod::Create() { return std::make_shared<PaymentMethod>(); }

PaymentMethod::PaymentMethod() : ActiveListObject(kSchema) {}

const CollectionProfile PaymentMethods::kProfile{
    .row = "PaymentMethod",
    .record = &PaymentMethod::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(PaymentMethod::Create()); },
};

std::shared_ptr<PaymentMethods> PaymentMethods::Create() {
  EnsureLibraryStarted();
  return std::make_shared<PaymentMethods>();
}

PaymentMethods::PaymentMethods() : ListCollection(kProfile) {}

std::shared_ptr<PaymentMethod> PaymentMethods::Add(const std::string& Name, bool IsActive) {
  // Checked before the record is made, so a refused call leaves the collection unchanged.
  RequireMaster();
  auto m = PaymentMethod::Create();
  // Set before AddNew, because a flat list's key is the record's name.
  m->SetName(Name);
  m->SetIsActive(IsActive);
  AddNew(m);
  return m;
}

std::shared_ptr<PaymentMethod> PaymentMethods::PaymentMethodAt(const platform::Variant& key) const {
  // The unchecked cast holds because Add and the profile's newMember both make PaymentMethod
  // records.
  return std::static_pointer_cast<PaymentMethod>(Member(key));
}

PV_COMPANY_COLLECTION(PaymentMethods)

}  // namespace Pavimo60
