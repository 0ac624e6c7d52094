/*
 * Describes a customer to the record engine through tables and hooks, and implements the
 * customer's setters and its collection. The tables give the elements of the Add, Mod and Ret
 * bodies in order, with the qbXML version some of them need, while hooks decide the cases that
 * depend on the customer or the session. Reading passes each child element through ReadSpecial and
 * ends in AfterRead. Edition and currency support are noted when a customer is constructed and
 * looked at again when it is written. The collection files New customers under a pending key and
 * others under their full name, so a rename has to file a customer again.
 */
#include "Pavimo60/names/Customer.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modSystem.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

// The field macros below refer to the class through this name, so it has to be defined before them
// and is dropped right after.
#define PV_CLASS Customer
PV_RECORD_FIELD_TABLE(PV_CUSTOMER_FIELDS)
PV_AGGREGATE_GETTER(Customer, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(Customer, ShipTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(Customer, Card, Pavimo60::CreditCard)
#undef PV_CLASS

namespace {
using CF = Customer;
using NE = NameEntity;
// These stand above the element tables because the tables copy kV3 and kV4 while they are being
// initialised, and objects in one source file are initialised from top to bottom.
const platform::Currency kV2 = platform::Currency::FromInt(2);
const platform::Currency kV3 = platform::Currency::FromInt(3);
const platform::Currency kV4 = platform::Currency::FromInt(4);
// The cast is unchecked. It holds because the hooks that use it are entered only in Customer's own
// tables, so the record they get is a Customer.
const Customer& Cu(const Record& r) { return static_cast<const Customer&>(r); }
bool AtLeast(platform::Currency v) { return SessionState::Current().SessionQBXMLVersionNumber >= v; }
// The non-US tax code goes out from qbXML 3.0 on UK and Australian files,
// from 2.0 on the others.
bool TaxCodeVersion() {
  // At version 2.0 a UK file gives false, as it needs 3.0, while a non-US file that is neither UK
  // nor Australian gives true.
  const auto& s = SessionState::Current();
  return AtLeast(s.IsUKEdition || s.IsAustralianEdition ? kV3 : kV2);
}
}  // namespace

// ---------------------------------------------------------------- hooks

bool Customer::ReadSpecial(Record& r, pugi::xml_node child) {
  // Returning true means the element is dealt with and must not be read into a field; false leaves
  // it to the ordinary reading. A new case has to be placed under the exact length of its name
  // without the prefix.
  auto& c = static_cast<Customer&>(r);
  std::string_view name = child.name();
  // A namespace prefix is cut off before the length is taken: "qb:CreditLimit" becomes
  // "CreditLimit", 11 characters, and reaches its case.
  if (auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  // Every element of every customer passes here: the length tells at once
  // that most of them are none of these.
  switch (name.size()) {
    case 10:  // "TaxCodeRef": a US customer has no tax-code reference, the element is passed over
      return name == "TaxCodeRef" && !c.hasTaxCode_;
    case 11:
      if (name == "CreditLimit") {
        // Only the presence is noted here. The amount itself is read in the ordinary way, because
        // this case returns false.
        c.readCreditLimit_ = true;
      } else if (name == "CurrencyRef") {
        // An answer that names a currency turns the currency on even if it was off when the
        // customer was constructed. Nothing here turns it off again.
        c.hasCurrency_ = true;
      }
      return false;
    case 14:
      // An empty element is passed over, so the field keeps the value it had; one with text is
      // read as usual.
      return name == "DeliveryMethod" && platform::xml::Text(child).empty();
    case 16:
      // The address blocks are passed over whatever they contain.
      return name == "BillAddressBlock" || name == "ShipAddressBlock";
    case 21:
      return name == "IsStatementWithParent" && platform::xml::Text(child).empty();
    default:
      return false;
  }
}

// The credit limit is on only when the answer carried one; the parts are as
// read (also when the answer had none of them).
void Customer::AfterRead(Record& r) {
  auto& c = static_cast<Customer&>(r);
  // The flag is handed over and then reset, so that a second read into the same customer, from an
  // answer without a limit, turns the limit off instead of finding the old flag.
  c.creditLimitEnabled_ = c.readCreditLimit_;
  c.readCreditLimit_ = false;
  AddressRead(r, c.BillTo());
  AddressRead(r, c.ShipTo());
  // This also takes a card that is still New to Clean. From then on a let makes it Dirty, and
  // CardInMod can tell a changed card from one that was merely read.
  if (c.Card().ObjectState() != voObjectStateClean) c.Card().SetObjectState(voObjectStateClean);
}

// New counts as changed just as Dirty does, so the address of a customer that was never read takes
// part in the Add.
bool Customer::BillToChanged(const Record& r) { return Cu(r).BillTo().ObjectState() != voObjectStateClean; }
bool Customer::ShipToChanged(const Record& r) { return Cu(r).ShipTo().ObjectState() != voObjectStateClean; }
bool Customer::CardInMod(const Record& r) {
  // Both conditions are needed: a Clean card has nothing new to send, and a card whose fields are
  // all blank is left out even when it is Dirty.
  return !Cu(r).Card().IsEmpty() && Cu(r).Card().ObjectState() != voObjectStateClean;
}
// The switch decides and not the amount, so a limit of 0 that was set on purpose is still written.
bool Customer::WritesCreditLimit(const Record& r) { return Cu(r).creditLimitEnabled_; }
bool Customer::WritesUSTax(const Record&) { return !SessionState::Current().IsNonUSEdition; }
bool Customer::WritesTaxCode(const Record& r) {
  // The first flag dates from the customer's construction, the other two conditions from the
  // moment of writing. A customer made in a US session therefore writes no tax code even if the
  // session has since changed to a non-US file.
  return Cu(r).hasTaxCode_ && SessionState::Current().IsNonUSEdition && TaxCodeVersion();
}
bool Customer::WritesTaxCodeMod(const Record& r) { return WritesTaxCode(r); }
bool Customer::NonUS(const Record&) { return SessionState::Current().IsNonUSEdition; }
bool Customer::NonUSFromV3(const Record& r) { return NonUS(r) && AtLeast(kV3); }
// A value of 0 means that no delivery method was chosen, and the element is left out.
bool Customer::WritesDeliveryMethod(const Record& r) { return Cu(r).m_DeliveryMethod > 0; }
bool Customer::WritesCurrency(const Record& r) { return Cu(r).hasCurrency_ && CurrenciesApply(); }

// The limit when it is on, else an empty element (the limit is cleared).
void Customer::WriteModCreditLimit(const Record& r, xmlBldr& b) {
  const auto& c = Cu(r);
  // The Add drops the element when the limit is off, but a Mod writes it from version 3.0 in
  // either case.
  b.CreateElement("CreditLimit", c.creditLimitEnabled_ ? ModConvertDtypes::AmountToQBText(c.m_CreditLimit) : "");
}
// The Ret echo spells the status as it is shown ("In Progress").
void Customer::WriteRetJobStatus(const Record& r, xmlBldr& b) {
  b.CreateElement("JobStatus", modQBObjLib::EnumToText(Cu(r).m_JobStatus, voeJobStatus));
}

// A job's parent may be a customer added in the same commit: its Add goes
// first in the message, so the master list's member of that FullName (New
// under its pending key) counts. Any other parent must resolve.
void Customer::CheckParent(Record& r) {
  auto& c = static_cast<Customer&>(r);
  const std::string parent = c.Parent();
  // A customer without a parent stands at the top level and needs no check.
  if (parent.empty()) return;
  // The search walks the company's own list and compares full names without regard to case, so
  // "house" finds "House". Without a company, or when no other member matches, the parent goes on
  // to the lookup below.
  if (auto company = SessionState::Current().Company)
    if (auto list = company->Customers())
      for (const auto& m : *list)
        if (m.get() != &c && platform::IEquals(m->FullName(), parent)) return;
  // Reached only when the master list has no match. The customer is passed along with the list in
  // which its parent has to be found.
  modQBObjLib::ResolveParent(c, voListCustomers);
}

// ---------------------------------------------------------------- bodies

const Element Customer::kAdd[] = {
    {&ListObject::kName, When::NotEmpty},
    {&F(NE::F_IsActive)},
    {&ListObject::kParentRef, When::NotEmpty},
    {&F(CF::F_CompanyName), When::NotEmpty},
    {&F(NE::F_Salutation), When::NotEmpty},
    {&F(NE::F_FirstName), When::NotEmpty},
    {&F(NE::F_MiddleName), When::NotEmpty},
    {&F(NE::F_LastName), When::NotEmpty},
    {&F(NE::F_Suffix), When::NotEmpty},
    {.field = &F(CF::F_BillTo), .when = When::Hook, .whenHook = &Customer::BillToChanged},
    {.field = &F(CF::F_ShipTo), .when = When::Hook, .whenHook = &Customer::ShipToChanged},
    {&F(NE::F_Phone), When::NotEmpty},
    {&F(CF::F_Mobile), When::NotEmpty},
    {&F(CF::F_Pager), When::NotEmpty},
    {&F(NE::F_AltPhone), When::NotEmpty},
    {&F(CF::F_Fax), When::NotEmpty},
    {&F(NE::F_Email), When::NotEmpty},
    {&F(CF::F_Contact), When::NotEmpty},
    {&F(CF::F_AltContact), When::NotEmpty},
    {&F(CF::F_CustomerType), When::NotEmpty},
    {&F(CF::F_Terms), When::NotEmpty},
    {&F(CF::F_SalesRep), When::NotEmpty},
    {&F(CF::F_OpeningBalance), When::NotEmpty},
    {&F(CF::F_OpeningBalanceDate), When::NotEmpty},
    {.field = &F(CF::F_SalesTaxCode), .when = When::Hook, .whenHook = &Customer::WritesUSTax},
    {.field = &F(CF::F_SalesTaxItem), .when = When::Hook, .whenHook = &Customer::WritesUSTax},
    {.field = &F(CF::F_TaxCode), .when = When::Hook, .whenHook = &Customer::WritesTaxCode},
    {&F(CF::F_ResaleNumber), When::NotEmpty},
    {&F(NE::F_AccountNumber), When::NotEmpty},
    {.field = &F(CF::F_CreditLimit), .when = When::Hook, .whenHook = &Customer::WritesCreditLimit},
    {&F(CF::F_PaymentMethod), When::NotEmpty},
    {&F(CF::F_Card), When::NotEmpty},
    {&F(CF::F_JobStatus), When::NotEmpty},
    {&F(CF::F_JobStartDate), When::NotEmpty},
    {&F(CF::F_JobProjectedEndDate), When::NotEmpty},
    {&F(CF::F_JobEndDate), When::NotEmpty},
    {&F(CF::F_JobDescription), When::NotEmpty},
    {&F(CF::F_JobType), When::NotEmpty},
    {.field = &F(CF::F_Notes), .when = When::NotEmpty, .minVersion = kV3},
    {.field = &F(CF::F_DeliveryMethod), .when = When::Hook, .whenHook = &Customer::WritesDeliveryMethod},
    {.field = &F(CF::F_IsUsingCustomerTaxCode), .when = When::Hook, .whenHook = &Customer::NonUSFromV3},
    {.field = &F(CF::F_PriceLevel), .when = When::NotEmpty, .minVersion = kV4},
    {.field = &F(CF::F_CurrencyType), .when = When::Hook, .whenHook = &Customer::WritesCurrency},
};

// The whole state of the plain fields goes out; forced references write an
// empty FullName when empty, which clears them in QuickBooks. The parent,
// opening balance and currency are set only by the Add.
const Element Customer::kMod[] = {
    {&ListObject::kListID},
    {&ListObject::kEditSequence},
    {&ListObject::kName},
    {.field = &F(NE::F_IsActive), .minVersion = kV3},
    {&F(CF::F_CompanyName)},
    {&F(NE::F_Salutation)},
    {&F(NE::F_FirstName)},
    {&F(NE::F_MiddleName)},
    {&F(NE::F_LastName)},
    {.field = &F(CF::F_BillTo), .when = When::Hook, .whenHook = &Customer::BillToChanged},
    {.field = &F(CF::F_ShipTo), .when = When::Hook, .whenHook = &Customer::ShipToChanged},
    {&F(NE::F_Phone)},
    {&F(NE::F_AltPhone)},
    {&F(CF::F_Fax)},
    {&F(NE::F_Email)},
    {&F(CF::F_Contact)},
    {&F(CF::F_AltContact)},
    {.field = &F(CF::F_CustomerType), .minVersion = kV3},
    {.field = &F(CF::F_Terms), .minVersion = kV3},
    {.field = &F(CF::F_SalesRep), .minVersion = kV3},
    {.field = &F(CF::F_SalesTaxCode), .when = When::Hook, .minVersion = kV3, .whenHook = &Customer::WritesUSTax,
     .forceRef = true},
    {.field = &F(CF::F_SalesTaxItem), .when = When::Hook, .minVersion = kV3, .whenHook = &Customer::WritesUSTax,
     .forceRef = true},
    {.field = &F(CF::F_TaxCode), .when = When::Hook, .whenHook = &Customer::WritesTaxCodeMod, .forceRef = true},
    {.field = &F(CF::F_ResaleNumber), .minVersion = kV3},
    {&F(NE::F_AccountNumber)},
    {.when = When::Always, .minVersion = kV3, .write = &Customer::WriteModCreditLimit},
    {.field = &F(CF::F_PaymentMethod), .minVersion = kV3},
    {.field = &F(CF::F_Card), .when = When::Hook, .whenHook = &Customer::CardInMod},
    {.field = &F(CF::F_JobStatus), .minVersion = kV3},
    {.field = &F(CF::F_JobStartDate), .when = When::NotEmpty, .minVersion = kV3},
    {.field = &F(CF::F_JobProjectedEndDate), .when = When::NotEmpty, .minVersion = kV3},
    {.field = &F(CF::F_JobEndDate), .when = When::NotEmpty, .minVersion = kV3},
    {.field = &F(CF::F_JobDescription), .minVersion = kV3},
    {.field = &F(CF::F_JobType), .minVersion = kV3},
    {.field = &F(CF::F_Notes), .when = When::NotEmpty, .minVersion = kV3},
    {.field = &F(CF::F_IsUsingCustomerTaxCode), .when = When::Hook, .minVersion = kV3,
     .whenHook = &Customer::NonUS},
    {.field = &F(CF::F_PriceLevel), .minVersion = kV4},
};

// The customer as a CustomerRet, for the reader; no card, payment method,
// price level, currency, opening balance or non-US tax fields.
const Element Customer::kRet[] = {
    PV_HIERARCHY_RET_HEAD(&F(NE::F_IsActive)),
    {&F(CF::F_CompanyName)},
    {&F(NE::F_Salutation)},
    {&F(NE::F_FirstName)},
    {&F(NE::F_MiddleName)},
    {&F(NE::F_LastName)},
    {&F(NE::F_Suffix)},
    {&F(CF::F_BillTo)},
    {&F(CF::F_ShipTo)},
    {&F(CF::F_PrintAs)},
    {&F(NE::F_Phone)},
    {&F(CF::F_Mobile)},
    {&F(CF::F_Pager)},
    {&F(NE::F_AltPhone)},
    {&F(CF::F_Fax)},
    {&F(NE::F_Email)},
    {&F(CF::F_Contact)},
    {&F(CF::F_AltContact)},
    {.field = &F(CF::F_CustomerType), .when = When::NotEmpty, .listIdFirst = true},
    {&F(CF::F_Terms), When::NotEmpty},
    {.field = &F(CF::F_SalesRep), .when = When::NotEmpty, .listIdFirst = true},
    {&F(CF::F_Balance)},
    {&F(CF::F_TotalBalance)},
    {&F(CF::F_SalesTaxCode), When::NotEmpty},
    {&F(CF::F_SalesTaxItem), When::NotEmpty},
    {&F(CF::F_ResaleNumber)},
    {&F(NE::F_AccountNumber)},
    {&F(CF::F_CreditLimit)},
    {.when = When::Always, .write = &Customer::WriteRetJobStatus},
    {&F(CF::F_JobStartDate)},
    {&F(CF::F_JobProjectedEndDate)},
    {&F(CF::F_JobEndDate)},
    {&F(CF::F_JobDescription)},
    {.field = &F(CF::F_JobType), .when = When::NotEmpty, .listIdFirst = true},
    {&F(CF::F_Notes)},
    {&F(CF::F_IsStatementWithParent)},
    {&F(CF::F_DeliveryMethod)},
    {&ListObject::kUserData},
};

// Fits only fields that Customer declares itself; those of NameEntity use the PV_NAME_RULE macros.
// The Fax row, for example, becomes a MaxLength check on F_Fax with limit 21, err::kPhoneLength,
// the label "Fax" and msg::kPhoneLength.
#define PV_CUSTOMER_RULE(Field, Limit, Err, Label, Msg) \
  {Check::MaxLength, &F(CF::F_##Field), Limit, err::Err, Label, msg::Msg}
// The rows do not all use the columns alike. A Hook row has no field, limit or error of its own
// and leaves everything to its function, and a Part row carries the part's label in the column
// where other rows have their message.
const Rule Customer::kRules[] = {
    {Check::Required, &ListObject::kName, 0, err::kNameNull, "Name", msg::kNameNull},
    {Check::MaxLength, &ListObject::kName, 41, err::kCustomerNameLength, "Name", msg::kCustomerNameLength},
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &Customer::CheckParent},
    PV_CUSTOMER_RULE(CompanyName, 41, kCustomerNameLength, "Company Name", kCustomerNameLength),
    PV_NAME_RULES_SALUTATION_TO_MIDDLE,
    PV_NAME_RULE_LASTNAME,
    PV_NAME_RULE(Phone, 21, kPhoneLength, "Phone", kPhoneLength),
    {Check::Part, &F(CF::F_BillTo), 0, 0, nullptr, "Bill To"},
    {Check::Part, &F(CF::F_ShipTo), 0, 0, nullptr, "Ship To"},
    PV_NAME_RULE(AltPhone, 21, kPhoneLength, "Alt Phone", kPhoneLength),
    PV_NAME_RULE_EMAIL,
    PV_CUSTOMER_RULE(Contact, 41, kCustomerNameLength, "Contact", kCustomerNameLength),
    PV_CUSTOMER_RULE(AltContact, 41, kCustomerNameLength, "Alt Contact", kCustomerNameLength),
    PV_CUSTOMER_RULE(ResaleNumber, 15, kResaleNumberLength, "Resale Number", kResaleNumberLength),
    PV_NAME_RULE_ACCOUNTNUMBER,
    PV_CUSTOMER_RULE(JobDescription, 99, kJobDescLength, "Job Description", kJobDescLength),
    PV_CUSTOMER_RULE(Notes, 4095, kVendorNotesLength, "Notes", kVendorNotesLength),
    PV_CUSTOMER_RULE(Fax, 21, kPhoneLength, "Fax", kPhoneLength),
};
#undef PV_CUSTOMER_RULE

// Holds the fields that come from ListObject and NameEntity. The customer's own fields reach the
// schema separately, through kFields.
const Field* const Customer::kReadFields[] = {
    &ListObject::kListID,       &ListObject::kTimeCreated, &ListObject::kTimeModified,
    &ListObject::kEditSequence, &ListObject::kName,        &ListObject::kFullName,
    &ListObject::kParentRef,    &ListObject::kSublevel,    &ListObject::kUserData,
    &F(NE::F_IsActive),         &F(NE::F_Salutation),      &F(NE::F_FirstName),
    &F(NE::F_MiddleName),       &F(NE::F_LastName),        &F(NE::F_Suffix),
    &F(NE::F_Phone),            &F(NE::F_AltPhone),        &F(NE::F_Email),
    &F(NE::F_AccountNumber),
};

// Designated initialisers must follow the order in which RecordSchema declares its members, so a
// new entry cannot simply be put at the end. The make callback goes through Create, which keeps
// the library start in front of each customer the engine makes.
const RecordSchema Customer::kSchema{
    .className = "Customer",
    .objectType = voObjectTypeCustomer,
    .listType = voListCustomers,
    .hierarchical = true,
    .nameSetter = Setter::Modify,
    .read = Customer::kReadFields,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {kRet},
    .rules = kRules,
    .readHook = &Customer::ReadSpecial,
    .afterRead = &Customer::AfterRead,
    .fields = Customer::kFields,
    .partsState = PartsState::AnyPart,
    .make = [] { return std::shared_ptr<Record>(Customer::Create()); },
};

// ---------------------------------------------------------------- the customer

std::shared_ptr<Customer> Customer::Create() {
  // The start comes first because the constructor already takes a pending ID and reads the session
  // state.
  EnsureLibraryStarted();
  return std::make_shared<Customer>();
}

// Each customer takes a pending key of its own, whether or not it will be New for long. The two
// flags keep what the session said at this moment, and the write hooks combine them with what it
// says later.
Customer::Customer()
    : NameEntity(kSchema, Setter::FromV3),
      pendingKey_(modSystem::NextPendingID()),
      hasTaxCode_(SessionState::Current().IsNonUSEdition),
      hasCurrency_(CurrenciesApply()) {}
Customer::~Customer() = default;

// Two New customers of the same name do not collide, since each answers with its own pending key.
// Once the state is no longer New the key follows the name, so changing the name or parent of a
// filed customer also changes the key it should be found under.
std::string Customer::CollectionKey() const {
  return ObjectState() == voObjectStateNew ? pendingKey_ : FullName();
}

// Put together on each call from the parent reference and the name: "Kitchen" under "House" gives
// "House:Kitchen", and without a parent just "Kitchen". No copy is stored that could fall behind a
// change of either.
std::string Customer::FullName() const {
  const std::string& parent = ParentRef().FullName();
  return parent.empty() ? Name() : parent + ":" + Name();
}

void Customer::SetAltContact(const std::string& v) {
  // Setting the value it already has ends here, with nothing checked and nothing marked.
  if (v == m_AltContact) return;
  m_AltContact = v;
  CheckModify(false);
  MarkSet(F(F_AltContact));
}

// Any amount turns the limit on, 0 included. Callers that mean "no limit" must not call this with
// 0, which is why Customers::Add tests the amount first.
void Customer::SetCreditLimit(platform::Currency v) {
  CheckSetter(Setter::FromV3);
  m_CreditLimit = v;
  creditLimitEnabled_ = true;
  MarkSet(F(F_CreditLimit));
}

// Turning the limit off also discards the amount. Turning it on again therefore starts from 0 and
// not from the earlier figure.
void Customer::SetCreditLimitEnabled(bool v) {
  CheckSetter(Setter::FromV3);
  creditLimitEnabled_ = v;
  if (!v) m_CreditLimit = {};
  MarkSet(F(F_CreditLimit));
}

// Even reading is tied to a non-US file, unlike the general TaxCode getter that it calls
// afterwards.
std::string Customer::CDNTaxCode() const {
  modQBObjLib::RequireNonUSVersion(true);
  return TaxCode();
}

void Customer::SetCDNTaxCode(const std::string& fullName) {
  modQBObjLib::RequireNonUSVersion(true);
  CheckSetter(Setter::FromV2);
  // A customer constructed in a US session has no tax code to set. After the two checks have
  // passed, the value is dropped without an error or a mark.
  if (!hasTaxCode_) return;
  TaxCodeRef().SetFullName(fullName);
  MarkSet(F(F_TaxCode));
}

// The checks ask for what the write hooks ask for, a non-US file and version 3.0, so a value
// accepted here can also be sent.
void Customer::SetIsUsingCustomerTaxCode(bool v) {
  modQBObjLib::RequireNonUSVersion(true);
  CheckSetter(Setter::FromV3);
  m_IsUsingCustomerTaxCode = v;
  MarkSet(F(F_IsUsingCustomerTaxCode));
}

void Customer::SetCurrencyType(const std::string& fullName) {
  // The name is dropped silently when either condition fails. No field is marked, in keeping with
  // the Mod table, which has no currency: only an Add can send it.
  if (hasCurrency_ && CurrenciesApply()) CurrencyTypeRef().SetFullName(fullName);
}

// This is the getter with a version check; AfterRead uses Card() and so works without it. Inside
// the class the plain name CreditCard means this method, and the type has to be written as
// Pavimo60::CreditCard.
Pavimo60::CreditCard& Customer::CreditCard() const {
  modQBObjLib::RequireQBXMLVersion(3);
  return Card();
}

// Overwrites this customer with the values of another in a fixed order: fields and addresses, the
// jobs, the customer's state, and then the card. The states of the parts are settled at the very
// end, after the last let that could change them.
void Customer::Copy(const Customer& from) {
  // Straight into the fields: a copy is no change the customer made.
  auto copy = [&](const Field& f) { f.set(*this, f.get(from)); };
  copy(F(NE::F_AccountNumber));
  copy(F(F_AltContact));
  copy(F(NE::F_AltPhone));
  copy(F(F_Balance));
  // CopyAddress writes into its argument, so the source stands on the left and this customer's
  // address is the target.
  from.BillTo().CopyAddress(BillTo());
  for (const Field* f : {&F(F_CompanyName), &F(F_Contact), &F(F_CreditLimit), &F(F_CustomerType),
                         &F(NE::F_Email), &F(F_Fax), &F(NE::F_FirstName), &F(NE::F_IsActive),
                         &F(F_JobDescription), &F(F_JobEndDate), &F(F_JobProjectedEndDate)})
    copy(*f);
  // The cast is there because Children is not a const method; the source's jobs are only read.
  // This customer's own entries are removed from position 1 until none is left, as the rest move
  // up each time.
  auto jobs = Children();
  auto fromJobs = const_cast<Customer&>(from).Children();
  while (jobs->Count() > 0) jobs->Remove(Variant(1));
  // Each job is entered by its full name, list and ListID. The jobs themselves are not cloned.
  for (const auto& job : *fromJobs) jobs->Add(job->FullName(), voListCustomers, job->ListID());
  for (const Field* f : {&F(F_JobStartDate), &F(F_JobStatus), &F(F_JobType), &F(NE::F_LastName),
                         &F(NE::F_MiddleName)})
    copy(*f);
  copy(ListObject::kName);
  for (const Field* f : {&F(F_Notes), &F(F_OpeningBalance), &F(F_OpeningBalanceDate)}) copy(*f);
  // The name was copied just before. Together with the parent it makes FullName the same as the
  // source's.
  copy(ListObject::kParentRef);
  for (const Field* f : {&F(NE::F_Phone), &F(F_ResaleNumber), &F(F_SalesRep), &F(F_SalesTaxCode),
                         &F(F_SalesTaxItem)})
    copy(*f);
  // The reference is copied only when both customers were set up to have one; otherwise this
  // customer's stays as it was.
  if (SessionState::Current().IsNonUSEdition && hasTaxCode_ && from.hasTaxCode_) copy(F(F_TaxCode));
  copy(F(NE::F_Salutation));
  from.ShipTo().CopyAddress(ShipTo());
  SetSublevel(from.Sublevel());
  copy(F(F_Terms));
  copy(F(F_TotalBalance));
  SetUserData(from.UserData());
  // The state is taken over outright, New and Dirty as well as Clean.
  SetObjectState(from.ObjectState());
  copy(F(F_PaymentMethod));
  // The card last, through its lets (a card that is not New becomes Dirty).
  const Pavimo60::CreditCard& card = from.CreditCard();
  auto& mine = CreditCard();
  // These lets change the card's state when it is not New, which is why keepClean has to wait
  // until they are done. The authorisation code is not among the values carried over.
  mine.SetAddress(Variant(card.Address()));
  mine.SetCardNumber(Variant(card.CardNumber()));
  mine.SetExpirationMonth(Variant(card.ExpirationMonth()));
  mine.SetExpirationYear(Variant(card.ExpirationYear()));
  mine.SetNameOnCard(Variant(card.NameOnCard()));
  mine.SetPostalCode(Variant(card.PostalCode()));
  // Parts made for the copy are as the source's: a copy of a Clean customer
  // is Clean.
  auto keepClean = [](const Record& src, Record& dst) {
    // Only a part that is still New is moved to Clean. In a Clone of a Clean customer the fresh
    // card stays New through its lets and ends Clean, whereas a card that was Clean before the
    // copy has become Dirty and stays so.
    if (src.ObjectState() == voObjectStateClean && dst.ObjectState() == voObjectStateNew)
      dst.SetObjectState(voObjectStateClean);
  };
  keepClean(from.BillTo(), BillTo());
  keepClean(from.ShipTo(), ShipTo());
  keepClean(card, mine);
}

// The clone is a customer of its own with its own pending key, so a clone of a New customer does
// not share the source's key.
std::shared_ptr<Customer> Customer::Clone() const {
  auto c = Create();
  c->Copy(*this);
  return c;
}

// ---------------------------------------------------------------- Customers

const CollectionProfile Customers::kProfile{
    .row = "Customer",
    .record = &Customer::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(Customer::Create()); },
    .dataExtensions = true,
    .fullNameRequestId = false,
    .ownerIdsOnEveryQuery = true,
    .duplicateSource = src::kCustomersGet,
    .selectsFields = true,
};

std::shared_ptr<Customers> Customers::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Customers>();
}

Customers::Customers() : NameCollection(kProfile) {}

// The cast is not checked at run time, so the collection must hold nothing but Customer objects,
// the kind its profile's newMember makes.
std::shared_ptr<Customer> Customers::CustomerAt(const Variant& key) const {
  return std::static_pointer_cast<Customer>(Member(key));
}

// Fills a new customer through its setters, so their version and edition checks apply here too,
// then sets the states and files it in the list. The caller gets the same object that the list
// holds and can go on changing it.
std::shared_ptr<Customer> Customers::Add(
    const std::string& Name, const std::string& Parent, const std::string& CustomerType, const std::string& Terms,
    const std::string& SalesRep, const std::string& SalesTaxCode, const std::string& SalesTaxItem,
    const std::string& ResaleNumber, platform::Currency CreditLimit, platform::Currency OpeningBalance,
    platform::OleDate OpeningBalanceDate, qbEnumJobStatus JobStatus, platform::OleDate JobStartDate,
    platform::OleDate JobProjectedEndDate, platform::OleDate JobEndDate, const std::string& JobDescription,
    const std::string& JobType, const std::string& AccountNumber, const std::string& AltContact,
    const std::string& AltPhone, const std::string& CompanyName, const std::string& Contact,
    const std::string& Email, const std::string& Fax, const std::string& FirstName, const std::string& MiddleName,
    const std::string& LastName, bool IsActive, const std::string& Phone, const std::string& Salutation,
    const std::string& BillToLine1, const std::string& BillToLine2, const std::string& BillToLine3,
    const std::string& BillToCity, const std::string& BillToState, const std::string& BillToPostalCode,
    const std::string& BillToCountry, const std::string& ShipToLine1, const std::string& ShipToLine2,
    const std::string& ShipToLine3, const std::string& ShipToCity, const std::string& ShipToState,
    const std::string& ShipToPostalCode, const std::string& ShipToCountry, const std::string& CurrencyType) {
  // Asked before anything is created, so a list that is not the master uses up no pending ID.
  RequireMaster();
  auto c = Customer::Create();
  c->SetName(Name);
  c->PlaceUnder(Parent);
  c->SetCustomerType(Variant(CustomerType));
  c->SetTerms(Variant(Terms));
  c->SetSalesRep(Variant(SalesRep));
  c->SetSalesTaxCode(Variant(SalesTaxCode));
  c->SetSalesTaxItem(Variant(SalesTaxItem));
  c->SetResaleNumber(Variant(ResaleNumber));
  // Passing 0 stands for no limit. Calling the setter with it would turn the limit on and put a
  // zero amount into the Add; a caller who wants that can call SetCreditLimit(0) on the returned
  // customer.
  if (CreditLimit != platform::Currency{}) c->SetCreditLimit(CreditLimit);
  c->SetOpeningBalance(Variant(OpeningBalance));
  c->SetOpeningBalanceDate(Variant(OpeningBalanceDate));
  c->SetJobStatus(Variant(std::int32_t(JobStatus)));
  c->SetJobStartDate(Variant(JobStartDate));
  c->SetJobProjectedEndDate(Variant(JobProjectedEndDate));
  c->SetJobEndDate(Variant(JobEndDate));
  c->SetJobDescription(Variant(JobDescription));
  c->SetJobType(Variant(JobType));
  c->SetAccountNumber(Variant(AccountNumber));
  c->SetAltContact(AltContact);
  c->SetAltPhone(Variant(AltPhone));
  c->SetCompanyName(Variant(CompanyName));
  c->SetContact(Variant(Contact));
  c->SetEmail(Variant(Email));
  c->SetFax(Variant(Fax));
  c->SetFirstName(Variant(FirstName));
  c->SetIsActive(IsActive);
  c->SetLastName(Variant(LastName));
  c->SetMiddleName(Variant(MiddleName));
  c->SetPhone(Variant(Phone));
  c->SetSalutation(Variant(Salutation));
  // Harmless where currencies do not apply, as the setter then ignores the name.
  c->SetCurrencyType(CurrencyType);
  namearg::FillAddress(c->BillTo(), BillToLine1, BillToLine2, BillToLine3, BillToCity, BillToState,
                       BillToPostalCode, BillToCountry);
  namearg::FillAddress(c->ShipTo(), ShipToLine1, ShipToLine2, ShipToLine3, ShipToCity, ShipToState,
                       ShipToPostalCode, ShipToCountry);
  // Set after the last setter and before AddNew, because CollectionKey gives the pending key only
  // while the customer is New. The two addresses are set to New as well, which makes them count as
  // changed when the Add is written.
  c->SetObjectState(voObjectStateNew);
  c->BillTo().SetObjectState(voObjectStateNew);
  c->ShipTo().SetObjectState(voObjectStateNew);
  AddNew(c);
  return c;
}

std::int32_t Customers::AddExisting(const std::shared_ptr<ListObject>& oNew) {
  // The counterpart of Add: that one works only on the master list, this one only on the others.
  if (IsMaster()) platform::Raise(err::kNotOnMaster, ClassName(), msg::kNotOnMaster);
  return AddMember(oNew);
}

bool Customers::Rename(const std::shared_ptr<Customer>& Cust, const std::string& NewName) {
  if (!Cust) return false;
  // A job's new name is looked up under its parent, where it will stand; a
  // refused lookup counts as no customer of that name.
  const std::string parent = Cust->Parent();
  const std::string fullName = parent.empty() ? NewName : parent + ":" + NewName;
  // The lookup runs in a separate collection, so this one's members stay as they are. With parent
  // "House" and new name "Attic" it asks for "House:Attic".
  auto found = Customers::Create()->GetByFullName(fullName, std::string());
  // A New customer is filed under its pending key, which does not depend on the name, so the name
  // can change without filing it again.
  if (!found && Cust->ObjectState() == voObjectStateNew) {
    Cust->SetName(NewName);
    return true;
  }
  // Another ListID means that the name is taken. The same ListID is this very customer, as when
  // only the case of its name changes, and the rename goes on.
  if (found && found->ListID() != Cust->ListID()) return false;
  // The key has to be taken before SetName, since it is derived from the name.
  const std::string oldKey = Cust->CollectionKey();
  // The key may be in use here for a different object, so the member is compared by identity.
  // ItemExists comes first so that Member is not asked for a key that is absent.
  const bool held = ItemExists(Variant(oldKey)) && Member(Variant(oldKey)).get() == Cust.get();
  // Removed under the old key and added again after the change; otherwise the customer would stay
  // filed under its former name. One that this collection does not hold is renamed but not added.
  if (held) Remove(Variant(oldKey));
  Cust->SetName(NewName);
  // Marks the new name as still to be sent; the rename itself commits nothing.
  Cust->SetObjectState(voObjectStateDirty);
  if (held) AddMember(Cust);
  return true;
}

// Gives the listeners a temporary collection that shares the accepted customers with the
// committing list. It is emptied once they have returned, so a listener that needs the customers
// later must keep them and not the collection.
void Customers::CommitTook(const std::vector<std::shared_ptr<ListObject>>& accepted) {
  auto changed = Customers::Create();
  for (const auto& m : accepted) changed->AddMember(m);
  CustomersChanged.Raise(changed);
  changed->Clear();
}

// Fields by name: a value (an array of voFields codes, the first unused)
// sets the selection; none reads a copy of it.
Variant Customers::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  // The name is matched without regard to case; other members go to the base class.
  if (platform::IEquals(member, "Fields")) {
    Variant v = a.Get(0, "Fields");
    if (namearg::Omitted(v)) {
      platform::VariantArray codes;
      for (std::int32_t code : Fields()) codes.emplace_back(code);
      return Variant(std::move(codes));
    }
    std::vector<std::int32_t> codes;
    // An array is passed on whole, including its unused first element: three elements give three
    // codes. A single value counts as a list of one.
    if (v.Type() == platform::VarType::Array)
      for (const auto& e : v.ToArray()) codes.push_back(e.ToLong());
    else
      codes.push_back(v.ToLong());
    SetFields(codes);
    return Variant();
  }
  return NameCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(Customers)

}  // namespace Pavimo60
