/*
 * Describes one kind of QuickBooks list record, and the collection that holds it, mostly as data.
 * Separate tables give the fields, the elements of an Add and a Mod request, the elements read
 * from a reply, and the checks. They meet in the schema, which the constructor hands to the shared
 * base class, so the record's own code is little more than the hooks the tables point at. The
 * collection's profile names the same schema and makes its members through the same factory. Its
 * Add fills a record setter by setter and files it last.
 */
#include "Pavimo60/names/OtherName.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

// The table macro is given only the field list, so the class name has to come from PV_CLASS. It is
// undefined again afterwards because each record class sets its own.
#define PV_CLASS OtherName
PV_RECORD_FIELD_TABLE(PV_OTHERNAME_FIELDS)
PV_AGGREGATE_GETTER(OtherName, Address, Pavimo60::Address)
#undef PV_CLASS

namespace {
using OF = OtherName;
using NE = NameEntity;
}  // namespace

// Runs as the schema's afterRead hook. The downcast holds because the schema's make function
// builds nothing but OtherName objects.
void OtherName::AfterRead(Record& r) { AddressRead(r, static_cast<OtherName&>(r).Address()); }

// Order matters, since qbXML expects the elements of a request in a fixed sequence. Entries marked
// NotEmpty drop out when the text is blank, while name, active flag and address carry no such
// condition.
const Element OtherName::kAdd[] = {
    {&ListObject::kName},
    {&F(NE::F_IsActive)},
    {&F(OF::F_CompanyName), When::NotEmpty},
    {&F(NE::F_Salutation), When::NotEmpty},
    {&F(NE::F_FirstName), When::NotEmpty},
    {&F(NE::F_MiddleName), When::NotEmpty},
    {&F(NE::F_LastName), When::NotEmpty},
    {&F(NE::F_Suffix), When::NotEmpty},
    {&F(OF::F_Address)},
    {&F(NE::F_Phone), When::NotEmpty},
    {&F(OF::F_Mobile), When::NotEmpty},
    {&F(OF::F_Pager), When::NotEmpty},
    {&F(NE::F_AltPhone), When::NotEmpty},
    {&F(OF::F_Fax), When::NotEmpty},
    {&F(NE::F_Email), When::NotEmpty},
    {&F(OF::F_Contact), When::NotEmpty},
    {&F(OF::F_AltContact), When::NotEmpty},
    {&F(NE::F_AccountNumber), When::NotEmpty},
};

// The active flag, suffix, mobile and pager are never sent in a Mod.
const Element OtherName::kMod[] = {
    {&ListObject::kListID},
    {&ListObject::kEditSequence},
    {&ListObject::kName},
    {&F(OF::F_CompanyName)},
    {&F(NE::F_Salutation)},
    {&F(NE::F_FirstName)},
    {&F(NE::F_MiddleName)},
    {.field = &F(NE::F_LastName), .when = When::Hook, .whenHook = &NameEntity::LastNameDiffers},
    {&F(OF::F_Address)},
    {&F(NE::F_Phone)},
    {&F(NE::F_AltPhone)},
    {&F(OF::F_Fax)},
    {&F(NE::F_Email)},
    {&F(OF::F_Contact)},
    {&F(OF::F_AltContact)},
    {&F(NE::F_AccountNumber)},
};

// Reads back suffix, mobile and pager, which a Mod leaves out, and the user data, which neither
// request table lists.
const Element OtherName::kRet[] = {
    PV_NAME_RET_HEAD,
    {&F(OF::F_CompanyName)},
    {&F(NE::F_Salutation)},
    {&F(NE::F_FirstName)},
    {&F(NE::F_MiddleName)},
    {&F(NE::F_LastName)},
    {&F(NE::F_Suffix)},
    {&F(OF::F_Address)},
    {&F(NE::F_Phone)},
    {&F(OF::F_Mobile)},
    {&F(OF::F_Pager)},
    {&F(NE::F_AltPhone)},
    {&F(OF::F_Fax)},
    {&F(NE::F_Email)},
    {&F(OF::F_Contact)},
    {&F(OF::F_AltContact)},
    {&F(NE::F_AccountNumber)},
    {&ListObject::kUserData},
};

// Compares the names only when there is a first name. A firm entered with just a company name
// therefore returns here without reaching the shared check.
void OtherName::CheckLastName(Record& r) {
  auto& o = static_cast<OtherName&>(r);
  if (!o.FirstName().empty()) CheckLastNameNotFirst(r);
}

// The label passed along says which record's address is meant, as the shared check is handed only
// the record and the address part.
void OtherName::CheckAddress(Record& r) {
  CheckAddressOnce(r, static_cast<OtherName&>(r).Address(), "OtherName Address");
}

// One name is looked up in two namespaces. PV_OTHER_RULE(Fax, 21, kPhoneLength, "Fax",
// kPhoneLength) becomes a MaxLength rule on F_Fax with limit 21, code err::kPhoneLength and text
// msg::kPhoneLength.
#define PV_OTHER_RULE(Field, Limit, Err, Label, Msg) \
  {Check::MaxLength, &F(OF::F_##Field), Limit, err::Err, Label, msg::Msg}
// Hook entries leave field, limit, code and texts blank, because the hook gets just the record and
// finds the rest itself. The company name shares its length error with vendors.
const Rule OtherName::kRules[] = {
    PV_NAME_RULES_NAME,
    PV_OTHER_RULE(CompanyName, 41, kVendorNameLength, "Company Name", kVendorNameLength),
    PV_NAME_RULES_SALUTATION_TO_MIDDLE,
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &OtherName::CheckLastName},
    PV_NAME_RULE_LASTNAME,
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &OtherName::CheckAddress},
    PV_NAME_RULES_PHONES,
    PV_OTHER_RULE(Fax, 21, kPhoneLength, "Fax", kPhoneLength),
    PV_NAME_RULE_EMAIL,
    PV_OTHER_RULE(Contact, 41, kContactNameLength, "Contact", kContactNameLength),
    PV_OTHER_RULE(AltContact, 41, kContactNameLength, "Alt Contact", kContactNameLength),
    PV_NAME_RULE_ACCOUNTNUMBER,
};
#undef PV_OTHER_RULE

// Add and Ret ask for booleans as words. Mod keeps the default form, and its table has no active
// flag to write.
const RecordSchema OtherName::kSchema{
    .className = "OtherName",
    .objectType = voObjectTypeOtherName,
    .listType = voListOtherNames,
    .read = NameEntity::kRead,
    .add = {kAdd, BoolText::Word},
    .mod = {kMod},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .afterRead = &OtherName::AfterRead,
    .fields = OtherName::kFields,
    .partsState = PartsState::AnyPart,
    .make = [] { return std::shared_ptr<Record>(OtherName::Create()); },
};

// Create records through here and not by the constructor, which is public for make_shared but does
// not start the library in its own body.
std::shared_ptr<OtherName> OtherName::Create() {
  EnsureLibraryStarted();
  return std::make_shared<OtherName>();
}

OtherName::OtherName() : NameEntity(kSchema, Setter::None) {}

// ---------------------------------------------------------------- OtherNames

const CollectionProfile OtherNames::kProfile{
    .row = "OtherName",
    .record = &OtherName::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(OtherName::Create()); },
    .dataExtensions = true,
    .fullNameRequestId = false,
    .ownerIdsOnEveryQuery = true,
    // The name range and match ask for active records only. The date span
    // asks for all: a refresh by modified date must see a record made
    // inactive, or its row would stand as active for ever.
    .nameFiltersAll = false,
};

std::shared_ptr<OtherNames> OtherNames::Create() {
  EnsureLibraryStarted();
  return std::make_shared<OtherNames>();
}

OtherNames::OtherNames() : ListCollection(kProfile) {}

// The cast is not checked at run time. It relies on the profile's newMember making only OtherName
// objects, so nothing else may be filed in this collection. A null member stays null.
std::shared_ptr<OtherName> OtherNames::OtherNameAt(const Variant& key) const {
  return std::static_pointer_cast<OtherName>(Member(key));
}

// Nearly all parameters are strings, so two swapped arguments still compile. Check the order
// against the declaration when changing a call.
std::shared_ptr<OtherName> OtherNames::Add(const std::string& Name, const std::string& CompanyName,
                                           const std::string& AccountNumber, const std::string& AltContact,
                                           const std::string& AltPhone, const std::string& Contact,
                                           const std::string& Email, const std::string& Fax,
                                           const std::string& FirstName, const std::string& MiddleName,
                                           const std::string& LastName, const std::string& Phone,
                                           const std::string& Salutation, const std::string& AddressLine1,
                                           const std::string& AddressLine2, const std::string& AddressLine3,
                                           const std::string& AddressCity, const std::string& AddressState,
                                           const std::string& AddressPostalCode,
                                           const std::string& AddressCountry, bool IsActive) {
  Errors()->Clear();
  // Comes before the record is made, so a call on the wrong kind of collection leaves the members
  // as they were.
  RequireMaster();
  auto o = OtherName::Create();
  o->SetName(Name);
  o->SetAccountNumber(Variant(AccountNumber));
  o->SetAltContact(Variant(AltContact));
  o->SetAltPhone(Variant(AltPhone));
  o->SetCompanyName(Variant(CompanyName));
  o->SetContact(Variant(Contact));
  o->SetEmail(Variant(Email));
  o->SetFax(Variant(Fax));
  o->SetFirstName(Variant(FirstName));
  o->SetIsActive(IsActive);
  o->SetLastName(Variant(LastName));
  o->SetMiddleName(Variant(MiddleName));
  o->SetPhone(Variant(Phone));
  o->SetSalutation(Variant(Salutation));
  namearg::FillAddress(o->Address(), AddressLine1, AddressLine2, AddressLine3, AddressCity, AddressState,
                       AddressPostalCode, AddressCountry, true);
  // Filing comes last because the record is held under its name, which must be set by then. If the
  // name is already taken, the local pointer is the sole owner and the half-made record is
  // released.
  AddNew(o);
  return o;
}

PV_COMPANY_COLLECTION(OtherNames)

}  // namespace Pavimo60
