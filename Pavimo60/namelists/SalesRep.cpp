#include "Pavimo60/namelists/SalesRep.h"

#include <string_view>

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS SalesRep
PV_RECORD_FIELD_TABLE(PV_SALESREP_FIELDS)
#undef PV_CLASS

namespace {

const Field& kInitialField = F(SalesRep::F_Initial);
const Field& kEntityField = F(SalesRep::F_Entity);

constexpr const char* kInitialNull = "Initial cannot be null";

// The entity must exist and must not be a customer. It is asked of QuickBooks
// by the name the representative gives, or by its ListID when it gives only
// that; a representative that names none is not asked about.
void CheckEntity(Record& record) {
  auto& rep = static_cast<SalesRep&>(record);
  auto errors = rep.Errors();
  pvListObjectRef& entity = rep.EntityRef();
  if (entity.FullName().empty() && entity.ListID().empty()) {
    errors->Add(err::kSalesRepNameRequired, "SalesRepEntityRef", msg::kSalesRepNameRequired);
    errors->Add(err::kSalesRepEntityNotFound, "SalesRepEntityRef", msg::kSalesRepEntityNotFound);
    return;
  }
  if (platform::Utf8Length(entity.FullName()) > 31)
    errors->Add(err::kSalesRepEntityLength, "SalesRepEntity:FullName", msg::kSalesRepEntityLength);

  auto b = xmlBldr::Create();
  bool byName = !entity.FullName().empty();
  auto doc = b->QuerySingleExecute(RequestOf("Entity"), byName ? entity.FullName() : entity.ListID(),
                                   byName ? "FullName" : "ListID", 0, voObjectTypeSalesRep);
  // Validation never raises: a lookup QuickBooks refused found no entity,
  // whatever the reason, and the representative is not sent.
  pugi::xml_node found;
  if (b->ErrNumber() == 0)
    if (auto rs = FirstResponseElement(*doc))
      for (auto c : platform::xml::ChildElements(rs)) {
        found = c;
        break;
      }
  if (!found) {
    errors->Add(err::kSalesRepEntityNotFound, "SalesRepEntityRef", msg::kSalesRepEntityNotFound);
    return;
  }
  if (std::string_view(found.name()) == "CustomerRet")
    errors->Add(err::kSalesRepEntityInvalid, "SalesRepEntityRef", msg::kSalesRepEntityInvalid);
}

// No Name: the initials are the representative's own field.
const Field* const kRead[] = {
    &ListObject::kEditSequence, &ActiveListObject::kIsActive, &ListObject::kListID,
    &ListObject::kTimeCreated,  &ListObject::kTimeModified,   &ListObject::kUserData,
};

const Element kAdd[] = {
    {&kInitialField, When::NotEmpty},
    {&ActiveListObject::kIsActive},
    {&kEntityField, When::NotEmpty},
};

const Element kRet[] = {
    {&ListObject::kListID},
    {.field = &ListObject::kTimeCreated, .dateOnly = true},
    {.field = &ListObject::kTimeModified, .dateOnly = true},
    {&ListObject::kEditSequence},
    {&kInitialField},
    {&ActiveListObject::kIsActive},
    {&kEntityField, When::NotEmpty},
    {&ListObject::kUserData},
};

// Empty initials would file the entry without a key and reach QuickBooks as
// a representative no one can pick: refused here.
const Rule kRules[] = {
    {Check::Required, &kInitialField, 0, err::kNameNull, "Initial", kInitialNull},
    {Check::MaxLength, &kInitialField, 5, err::kInitialsLength, "Initial", msg::kInitialsLength},
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &CheckEntity},
};

}  // namespace

const RecordSchema SalesRep::kSchema{
    .className = "SalesRep",
    .objectType = voObjectTypeSalesRep,
    .listType = voListSalesRep,
    .read = kRead,
    .add = {kAdd, BoolText::Word},
    .mod = {{}, BoolText::Word, msg::kXMLModifyNotSupported},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .fields = SalesRep::kFields,
};

std::shared_ptr<SalesRep> SalesRep::Create() { return std::make_shared<SalesRep>(); }

SalesRep::SalesRep() : ActiveListObject(kSchema) {}

void SalesRep::SetInitial(const std::string& initial) {
  CheckModify(true);
  m_Initial = initial;
}

const CollectionProfile SalesReps::kProfile{
    .row = "SalesRep",
    .record = &SalesRep::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(SalesRep::Create()); },
};

std::shared_ptr<SalesReps> SalesReps::Create() {
  EnsureLibraryStarted();
  return std::make_shared<SalesReps>();
}

SalesReps::SalesReps() : ListCollection(kProfile) {}

std::shared_ptr<SalesRep> SalesReps::Add(const std::string& Initial, bool IsActive,
                                         const std::string& EntityFullName) {
  Errors()->Clear();
  RequireMaster();
  auto m = SalesRep::Create();
  m->SetInitial(Initial);
  m->SetIsActive(IsActive);
  m->SetEntity(platform::Variant(EntityFullName));
  AddNew(m);
  return m;
}

std::shared_ptr<SalesRep> SalesReps::SalesRepAt(const platform::Variant& key) const {
  return std::static_pointer_cast<SalesRep>(Member(key));
}

PV_COMPANY_COLLECTION(SalesReps)

}  // namespace Pavimo60
