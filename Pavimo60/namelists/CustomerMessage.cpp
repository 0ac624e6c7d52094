/*
 * Sets up a flat list of short texts: what an add request carries, which checks a name must pass,
 * and how the generic collection makes its members. Unlike the tree lists, Add builds the member
 * itself and files it through AddNew, with no parent to name. Loading, committing and deleting are
 * inherited from ListCollection and steered by kProfile.
 */
#include "Pavimo60/namelists/CustomerMessage.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"

namespace Pavimo60 {

using namespace schema;

namespace {

// A message without a name goes without the element (validation refuses it
// before a commit would send it).
const Element kAdd[] = {
    {&ListObject::kName, When::NotEmpty},
    {&ActiveListObject::kIsActive},
};

const Rule kRules[] = {
    {Check::Required, &ListObject::kName, 0, err::kNameNull, "Name", msg::kNameNull},
    {Check::MaxLength, &ListObject::kName, 101, err::kMessageLength, "Name", msg::kMessageLength},
};

}  // namespace

const RecordSchema CustomerMessage::kSchema{
    .className = "CustomerMessage",
    .objectType = voObjectTypeCustomerMessage,
    .listType = voListCustomerMessages,
    // Clients may rename a message in any state: no check, no change of state.
    .nameSetter = Setter::None,
    .read = flat::kRead,
    .add = {kAdd},
    .mod = {{}, BoolText::Digit, msg::kModifyNotAllowed},
    .ret = {flat::kRet},
    .rules = kRules,
};

std::shared_ptr<CustomerMessage> CustomerMessage::Create() {
  return std::make_shared<CustomerMessage>();
}

CustomerMessage::CustomerMessage() : ActiveListObject(kSchema) {}

// The profile gives only a catalogue row, so request and table names come from that row, and list
// and object type from the record's schema.
const CollectionProfile CustomerMessages::kProfile{
    .className = "CustomerMsg",
    .row = "CustomerMessage",
    .record = &CustomerMessage::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(CustomerMessage::Create()); },
    .fullNameNamesMember = true,
};

std::shared_ptr<CustomerMessages> CustomerMessages::Create() {
  EnsureLibraryStarted();
  return std::make_shared<CustomerMessages>();
}

CustomerMessages::CustomerMessages() : ListCollection(kProfile) {}

std::shared_ptr<CustomerMessage> CustomerMessages::Add(const std::string& Name, bool IsActive) {
  // Errors is emptied before the master check, so a refused call also loses the earlier errors.
  // Name and flag are set before AddNew, which reads the member's key.
  auto m = CustomerMessage::Create();
  Errors()->Clear();
  RequireMaster();
  m->SetName(Name);
  m->SetIsActive(IsActive);
  AddNew(m);
  return m;
}

std::shared_ptr<CustomerMessage> CustomerMessages::CustomerMessageAt(
    const platform::Variant& key) const {
  return std::static_pointer_cast<CustomerMessage>(Member(key));
}

PV_COMPANY_COLLECTION(CustomerMessages)

}  // namespace Pavimo60
