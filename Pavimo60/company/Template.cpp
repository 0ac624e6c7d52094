#include "Pavimo60/company/Template.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS Template
PV_RECORD_FIELD_TABLE(PV_TEMPLATE_FIELDS)
#undef PV_CLASS

namespace {

const Field* const kRead[] = {
    &ListObject::kEditSequence, &F(Template::F_IsActive),
    &ListObject::kListID,       &ListObject::kName,
    &ListObject::kTimeCreated,  &ListObject::kTimeModified,
    &ListObject::kUserData,
};

// A form type the transaction-type table does not know leaves AppliesTo as
// it was: a new kind of form is no reason to fail reading the list.
bool ReadTemplateType(Record& r, pugi::xml_node child) {
  if (std::string_view(child.name()) != "TemplateType") return false;
  try {
    auto code = modQBObjLib::TextToEnum(platform::xml::Text(child), voeTxnType);
    F(Template::F_AppliesTo).set(r, platform::Variant(code));
  } catch (const platform::ComponentError& e) {
    if (e.Number != err::kInvalidEnumString) throw;
  }
  return true;
}

}  // namespace

const RecordSchema Template::kSchema{
    .className = "Template",
    .objectType = voObjectTypeTemplate,
    .listType = voListTemplates,
    .read = kRead,
    .add = {},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotSupported},
    .ret = {},
    .rules = {},
    .readHook = &ReadTemplateType,
};

std::shared_ptr<Template> Template::Create() { return std::make_shared<Template>(); }

Template::Template() : ListObject(kSchema) { m_IsActive = true; }

const CollectionProfile Templates::kProfile{
    .className = "Template",
    .row = "Template",
    // The list-type table has a row for templates: the Company's check over
    // its lists reports them under it.
    .listType = voListTemplates,
    .objectType = voObjectTypeTemplate,
    .record = &Template::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(Template::Create()); },
    .bareQuery = true,
    .lookupsLoadAll = true,
    .addSkipsHeldKey = true,
};

std::shared_ptr<Templates> Templates::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Templates>();
}

Templates::Templates() : ListCollection(kProfile) {}

std::shared_ptr<Template> Templates::TemplateAt(const platform::Variant& key) const {
  return std::dynamic_pointer_cast<Template>(Member(key));
}

PV_COMPANY_COLLECTION(Templates)

}  // namespace Pavimo60
