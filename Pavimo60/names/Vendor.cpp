/*
 * Describes vendors to the shared record code through tables of fields, request and reply elements
 * and checks, joined in one schema, and adds what tables cannot express. A vendor can query its
 * open bills and credits, prepare one bill payment and hand it to the company, and copy itself.
 * The bills query must run before either list is read, and a payment must be made before it can be
 * posted. New vendors are filed under a pending key instead of their name, and the collection's
 * adding and renaming both build on that.
 */
#include "Pavimo60/names/Vendor.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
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

#define PV_CLASS Vendor
PV_RECORD_FIELD_TABLE(PV_VENDOR_FIELDS)
PV_AGGREGATE_GETTER(Vendor, Address, Pavimo60::Address)
#undef PV_CLASS

namespace {
using VF = Vendor;
using NE = NameEntity;
// Must stay above kMod, which uses it. Objects in one source file are initialised from top to
// bottom, so a table placed earlier could pick up a zero version.
const platform::Currency kV3 = platform::Currency::FromInt(3);
}  // namespace

// Only a limit above zero is written: 0.01 goes into the request, while 0 and -50 leave the
// element out.
bool Vendor::HasCreditLimit(const Record& r) { return static_cast<const Vendor&>(r).m_CreditLimit > platform::Currency{}; }
// Unlike the credit limit, a negative amount counts here: -50 is sent and only 0 is not. The
// opening date uses the same test, so balance and date go out together or not at all.
bool Vendor::HasOpeningBalance(const Record& r) {
  return static_cast<const Vendor&>(r).m_OpeningBalance != platform::Currency{};
}
// Ignores the record because the answer depends on the session. SetCurrencyType asks the same
// question before it stores anything.
bool Vendor::WritesCurrency(const Record&) { return CurrenciesApply(); }


// Either gap is enough for the error: a vendor marked eligible with a tax number but an empty
// address still fails. A vendor not marked eligible passes whatever is missing.
void Vendor::Check1099(Record& r) {
  auto& v = static_cast<Vendor&>(r);
  if (v.m_EligibleFor1099 && (v.m_TaxId.empty() || v.Address().IsEmpty()))
    v.Errors()->Add(err::kVendor1099, "Eligible For 1099", msg::kVendor1099);
}

void Vendor::AfterRead(Record& r) { AddressRead(r, static_cast<Vendor&>(r).Address()); }

// Opening balance, its date and the currency appear in this table and not in kMod, so they reach
// QuickBooks only when the vendor is created. The 1099 flag belongs to a US tax form and is
// written only for the US edition.
const Element Vendor::kAdd[] = {
    {&ListObject::kName},
    {&F(NE::F_IsActive)},
    {&F(VF::F_CompanyName), When::NotEmpty},
    {&F(NE::F_Salutation), When::NotEmpty},
    {&F(NE::F_FirstName), When::NotEmpty},
    {&F(NE::F_MiddleName), When::NotEmpty},
    {&F(NE::F_LastName), When::NotEmpty},
    {&F(VF::F_Address)},
    {&F(NE::F_Phone), When::NotEmpty},
    {&F(NE::F_AltPhone), When::NotEmpty},
    {&F(VF::F_Fax), When::NotEmpty},
    {&F(NE::F_Email), When::NotEmpty},
    {&F(VF::F_Contact), When::NotEmpty},
    {&F(VF::F_AltContact), When::NotEmpty},
    {&F(VF::F_NameOnCheck), When::NotEmpty},
    {&F(NE::F_AccountNumber), When::NotEmpty},
    {&F(VF::F_Notes), When::NotEmpty},
    {&F(VF::F_VendorType), When::NotEmpty},
    {&F(VF::F_Terms), When::NotEmpty},
    {.field = &F(VF::F_CreditLimit), .when = When::Hook, .whenHook = &Vendor::HasCreditLimit},
    {&F(VF::F_TaxId), When::NotEmpty},
    {.field = &F(VF::F_EligibleFor1099), .when = When::Hook, .whenHook = &NameEntity::IsUSEdition},
    {.field = &F(VF::F_OpeningBalance), .when = When::Hook, .whenHook = &Vendor::HasOpeningBalance},
    {.field = &F(VF::F_OpeningBalanceDate), .when = When::Hook, .whenHook = &Vendor::HasOpeningBalance},
    {.field = &F(VF::F_CurrencyType), .when = When::Hook, .whenHook = &Vendor::WritesCurrency},
};

// Below qbXML 3.0 the body ends after the account number.
const Element Vendor::kMod[] = {
    {&ListObject::kListID},
    {&ListObject::kEditSequence},
    {&ListObject::kName},
    {.field = &F(NE::F_IsActive), .minVersion = kV3},
    {&F(VF::F_CompanyName)},
    {&F(NE::F_Salutation)},
    {&F(NE::F_FirstName)},
    {&F(NE::F_MiddleName)},
    {&F(NE::F_LastName)},
    {&F(VF::F_Address)},
    {&F(NE::F_Phone)},
    {&F(NE::F_AltPhone)},
    {&F(VF::F_Fax)},
    {&F(NE::F_Email)},
    {&F(VF::F_Contact)},
    {&F(VF::F_AltContact)},
    {&F(VF::F_NameOnCheck)},
    {&F(NE::F_AccountNumber)},
    {.field = &F(VF::F_Notes), .when = When::NotEmpty, .minVersion = kV3},
    {.field = &F(VF::F_VendorType), .when = When::NotEmpty, .minVersion = kV3},
    {.field = &F(VF::F_Terms), .when = When::NotEmpty, .minVersion = kV3},
    {.field = &F(VF::F_CreditLimit), .when = When::Hook, .minVersion = kV3, .whenHook = &Vendor::HasCreditLimit},
    {.field = &F(VF::F_TaxId), .minVersion = kV3},
    {.field = &F(VF::F_EligibleFor1099), .when = When::Hook, .minVersion = kV3, .whenHook = &NameEntity::IsUSEdition},
};

// Notes stand before the account number here but after it in both request tables, so do not copy
// the order from one table to another. Opening balance, its date and the currency are not read
// back; the current balance is.
const Element Vendor::kRet[] = {
    PV_NAME_RET_HEAD,
    {&F(VF::F_CompanyName)},
    {&F(NE::F_Salutation)},
    {&F(NE::F_FirstName)},
    {&F(NE::F_MiddleName)},
    {&F(NE::F_LastName)},
    {&F(NE::F_Suffix)},
    {&F(VF::F_Address)},
    {&F(NE::F_Phone)},
    {&F(VF::F_Mobile)},
    {&F(VF::F_Pager)},
    {&F(NE::F_AltPhone)},
    {&F(VF::F_Fax)},
    {&F(NE::F_Email)},
    {&F(VF::F_Contact)},
    {&F(VF::F_AltContact)},
    {&F(VF::F_NameOnCheck)},
    {&F(VF::F_Notes)},
    {&F(NE::F_AccountNumber)},
    {&F(VF::F_VendorType), When::NotEmpty},
    {&F(VF::F_Terms), When::NotEmpty},
    {&F(VF::F_CreditLimit)},
    {&F(VF::F_TaxId)},
    {&F(VF::F_EligibleFor1099)},
    {&F(VF::F_Balance)},
    {&ListObject::kUserData},
};

#define PV_VENDOR_RULE(Field, Limit, Err, Label, Msg) \
  {Check::MaxLength, &F(VF::F_##Field), Limit, err::Err, Label, msg::Msg}
// The address is checked through a Part rule, where OtherName uses a hook. Check1099 comes last
// and joins two values, tax number and address, that the rules above look at one by one.
const Rule Vendor::kRules[] = {
    PV_NAME_RULES_NAME,
    PV_VENDOR_RULE(CompanyName, 41, kVendorNameLength, "Company Name", kVendorNameLength),
    PV_NAME_RULES_SALUTATION_TO_MIDDLE,
    PV_NAME_RULE_LASTNAME,
    {Check::Part, &F(VF::F_Address), 0, 0, nullptr, "Address"},
    PV_NAME_RULES_PHONES,
    PV_VENDOR_RULE(Fax, 21, kPhoneLength, "Fax", kPhoneLength),
    PV_NAME_RULE_EMAIL,
    PV_VENDOR_RULE(Contact, 41, kContactNameLength, "Contact", kContactNameLength),
    PV_VENDOR_RULE(AltContact, 41, kContactNameLength, "Alt Contact", kContactNameLength),
    PV_VENDOR_RULE(NameOnCheck, 41, kNameOnCheckLength, "Name On Check", kNameOnCheckLength),
    PV_NAME_RULE_ACCOUNTNUMBER,
    PV_VENDOR_RULE(VendorType, 159, kVendorTypeLength, "Vendor Type: Full Name", kVendorTypeLength),
    PV_VENDOR_RULE(Terms, 31, kTermsRefLength, "TermsRef: Full Name", kTermsRefLength),
    PV_VENDOR_RULE(TaxId, 15, kVendorTaxIDLength, "Tax ID", kVendorTaxIDLength),
    PV_VENDOR_RULE(Notes, 4095, kVendorNotesLength, "Notes", kVendorNotesLength),
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &Vendor::Check1099},
};
#undef PV_VENDOR_RULE

namespace {
// The balance is QuickBooks' sum and the appended notes its own: both read,
// never sent.
const Field* const kUnsent[] = {&F(Vendor::F_AppendNotes), &F(Vendor::F_Balance)};
}  // namespace

// nameSetter is set here, though OtherName's schema leaves it out, because Vendors::Rename gives a
// new name to vendors QuickBooks already holds. Booleans keep the default text form in all three
// tables.
const RecordSchema Vendor::kSchema{
    .className = "Vendor",
    .objectType = voObjectTypeVendor,
    .listType = voListVendors,
    .nameSetter = Setter::Modify,
    .read = NameEntity::kRead,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {kRet},
    .rules = kRules,
    .afterRead = &Vendor::AfterRead,
    .fields = Vendor::kFields,
    .partsState = PartsState::AnyPart,
    .make = [] { return std::shared_ptr<Record>(Vendor::Create()); },
    .unsent = kUnsent,
};

std::shared_ptr<Vendor> Vendor::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Vendor>();
}

// Every construction draws a pending number, even for a vendor that is about to be filled from a
// reply or by Clone, so gaps in the numbers are normal.
Vendor::Vendor() : NameEntity(kSchema, Setter::FromV3), pendingKey_(modSystem::NextPendingID()) {}
Vendor::~Vendor() = default;

// The key changes as soon as the state leaves New. A vendor named "Oak" is found under its pending
// key before the commit and under "Oak" after it, so a key kept by a caller does not last.
std::string Vendor::CollectionKey() const {
  return ObjectState() == voObjectStateNew ? pendingKey_ : FullName();
}

// Where currencies do not apply, the name is dropped without an error. It is written straight into
// the reference because the field table gives this field no setter.
void Vendor::SetCurrencyType(const std::string& fullName) {
  if (CurrenciesApply()) CurrencyTypeRef().SetFullName(fullName);
}

std::int32_t Vendor::GetBillsAndCredits(const std::string& APAccount) {
  // Tested before anything is cleared or replaced, so if it raises, the errors and lists of an
  // earlier call are still there.
  modQBObjLib::RequireQBXMLVersion(2);
  Errors()->Clear();
  // The builder is kept for later calls, which is why NewClear has to empty it before each request
  // is put together.
  if (!builder_) builder_ = xmlBldr::Create();
  auto& b = *builder_;
  b.NewClear();
  b.OpenAggregateOnly("BillToPayQueryRq");
  b.OpenAggregateOnly("PayeeEntityRef");
  b.CreateElement("FullName", FullName());
  b.EndAggregate("PayeeEntityRef");
  if (!APAccount.empty()) {
    b.OpenAggregateOnly("APAccountRef");
    b.CreateElement("FullName", APAccount);
    b.EndAggregate("APAccountRef");
  }
  b.EndAggregate("BillToPayQueryRq");
  auto doc = b.NewSendRequest();
  // New lists are made after the send and before the status is looked at. A refused query then
  // leaves empty lists instead of the previous answer, and lists handed out earlier do not change
  // under their holders.
  openBills_ = txnLinkedTransactions::Create();
  openCredits_ = txnLinkedTransactions::Create();
  // A refused query is no list of open bills: its status is the answer.
  if (b.ErrNumber() != 0) {
    Errors()->Add(b.ErrNumber(), "", b.ErrMsg());
    return b.ErrNumber();
  }
  for (auto ret : platform::xml::ChildElements(FirstResponseElement(*doc))) {
    // Each element of the response wraps one entry, and only its first child is used. A first
    // child named BillToPay goes to the bills and one with any other name to the credits; the
    // break skips whatever follows.
    for (auto first : platform::xml::ChildElements(ret)) {
      if (std::string_view(first.name()) == "BillToPay") openBills_->AddFromDom(first);
      else openCredits_->AddFromDom(first);
      break;
    }
  }
  return 0;
}

// A null list means the query has not been run, and raises. An empty list means it ran and found
// nothing, or was refused, so check the result of GetBillsAndCredits to tell these apart.
std::shared_ptr<txnLinkedTransactions> Vendor::OpenBills() const {
  modQBObjLib::RequireQBXMLVersion(2);
  if (!openBills_) platform::Raise(err::kCallGetBillsAndCredits, src::kPavimo, msg::kCallGetBillsAndCredits);
  return openBills_;
}

std::shared_ptr<txnLinkedTransactions> Vendor::OpenCredits() const {
  modQBObjLib::RequireQBXMLVersion(2);
  if (!openCredits_) platform::Raise(err::kCallGetBillsAndCredits, src::kPavimo, msg::kCallGetBillsAndCredits);
  return openCredits_;
}

// The payment is completed in a local variable and stored last, so a step that raises leaves
// nothing half-made and the next call starts again. The payee is taken once: renaming the vendor
// later does not alter a payment already made.
std::shared_ptr<BillPayment> Vendor::Payment() {
  if (!payment_) {
    auto p = BillPayment::Create();
    p->ApplyAddDefaults();
    p->SetPayee(Name());
    payment_ = std::move(p);
  }
  return payment_;
}

// With no payment prepared this does nothing and still returns 0, so the result does not show
// whether anything was handed over.
std::int32_t Vendor::AddPaymentForPosting() {
  if (!payment_) return 0;
  auto company = SessionState::Current().Company;
  if (!company) platform::Raise(err::kNotConnected, src::kPavimo, msg::kNotConnected);
  // The vendor lets go only after the company has taken the payment. If this call or the
  // connection test above raises, the payment is kept and can be posted later; after success,
  // Payment() makes a new one.
  company->BillPayments()->AddMember(payment_);
  payment_.reset();
  return 0;
}

// Works in two passes, first over the fields shared by all names, then over the vendor's own
// table. The target's open lists, prepared payment and request builder are not touched, so a
// vendor copied onto keeps its own.
void Vendor::Copy(const Vendor& from) {
  // Straight into the fields: a copy is no change the vendor made.
  for (const Field* f : NameEntity::kRead)
    if (f != &ListObject::kUserData && f != &F(NE::F_Suffix)) f->set(*this, f->get(from));
  for (const Field& f : kFields) {
    // Aggregates are skipped because the address is an object of its own, copied in place further
    // down so that the two vendors do not share one.
    if (f.kind == Kind::Aggregate || &f == &F(VF::F_CurrencyType) || &f == &F(VF::F_Mobile) ||
        &f == &F(VF::F_Pager))
      continue;
    f.set(*this, f.get(from));
  }
  // A copy of a New vendor answers to the same collection key as its source, so the two are not
  // distinct members for a collection.
  pendingKey_ = from.pendingKey_;
  SetObjectState(from.ObjectState());
  // The argument is the target: the source's address writes itself into this vendor's.
  from.Address().CopyAddress(Address());
  // Has to follow the copying. The schema lets the state of a part count for the record, so a
  // clean vendor's copy could otherwise pass as changed because its address was just filled.
  if (from.Address().ObjectState() == voObjectStateClean) Address().SetObjectState(voObjectStateClean);
}

std::shared_ptr<Vendor> Vendor::Clone() const {
  auto v = Create();
  v->Copy(*this);
  return v;
}

// ---------------------------------------------------------------- Vendors

const CollectionProfile Vendors::kProfile{
    .row = "Vendor",
    .record = &Vendor::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(Vendor::Create()); },
    .dataExtensions = true,
    .fullNameRequestId = false,
    .ownerIdsOnEveryQuery = true,
    // The name range and match ask for active records only; the date span
    // asks for all.
    .nameFiltersAll = false,
};

std::shared_ptr<Vendors> Vendors::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Vendors>();
}

Vendors::Vendors() : NameCollection(kProfile) {}

std::shared_ptr<Vendor> Vendors::VendorAt(const Variant& key) const {
  return std::static_pointer_cast<Vendor>(Member(key));
}

// The parameter order differs from that of OtherNames::Add: vendor type, check name and terms come
// before the account number. Most neighbours are strings, so a mix-up compiles.
std::shared_ptr<Vendor> Vendors::Add(
    const std::string& Name, const std::string& CompanyName, const std::string& VendorType,
    const std::string& NameOnCheck, const std::string& Terms, platform::Currency CreditLimit,
    const std::string& TaxId, platform::Currency OpeningBalance, platform::OleDate OpeningBalanceDate,
    const std::string& AccountNumber, const std::string& AltContact, const std::string& AltPhone,
    const std::string& Contact, const std::string& Email, const std::string& Fax, const std::string& FirstName,
    const std::string& MiddleName, const std::string& LastName, const std::string& Phone,
    const std::string& Salutation, const std::string& AddressLine1, const std::string& AddressLine2,
    const std::string& AddressLine3, const std::string& AddressCity, const std::string& AddressState,
    const std::string& AddressPostalCode, const std::string& AddressCountry, bool EligibleFor1099, bool IsActive,
    const std::string& CurrencyType) {
  Errors()->Clear();
  RequireMaster();
  auto v = Vendor::Create();
  v->SetName(Name);
  v->SetAccountNumber(Variant(AccountNumber));
  v->SetAltContact(Variant(AltContact));
  v->SetAltPhone(Variant(AltPhone));
  v->SetCompanyName(Variant(CompanyName));
  v->SetContact(Variant(Contact));
  v->SetCreditLimit(Variant(CreditLimit));
  v->SetEligibleFor1099(Variant(EligibleFor1099));
  v->SetEmail(Variant(Email));
  v->SetFax(Variant(Fax));
  v->SetFirstName(Variant(FirstName));
  v->SetIsActive(IsActive);
  v->SetLastName(Variant(LastName));
  v->SetMiddleName(Variant(MiddleName));
  v->SetNameOnCheck(Variant(NameOnCheck));
  v->SetOpeningBalance(Variant(OpeningBalance));
  // Set even when no opening balance is given. That does no harm to the request, since
  // HasOpeningBalance keeps the date out while the balance is 0.
  v->SetOpeningBalanceDate(Variant(OpeningBalanceDate));
  v->SetPhone(Variant(Phone));
  v->SetSalutation(Variant(Salutation));
  v->SetTaxId(Variant(TaxId));
  v->SetTerms(Variant(Terms));
  v->SetVendorType(Variant(VendorType));
  namearg::FillAddress(v->Address(), AddressLine1, AddressLine2, AddressLine3, AddressCity, AddressState,
                       AddressPostalCode, AddressCountry);
  v->SetCurrencyType(CurrencyType);
  // Files the vendor under its pending key, so two new vendors of the same name do not collide
  // here.
  AddNew(v);
  return v;
}

bool Vendors::Rename(const std::shared_ptr<Vendor>& o, const std::string& NewName) {
  if (!o) return false;
  // A New vendor's key does not depend on its name, so it can stay where it is filed.
  if (o->ObjectState() == voObjectStateNew) {
    o->SetName(NewName);
    return true;
  }
  // Must come before SetName, because the key is worked out from the current name. Going from
  // "Oak" to "Ash", the entry "Oak" is removed, the name set, and the vendor filed under "Ash".
  // The caller has to hold its own pointer, as the collection lets go of the vendor in between.
  Remove(Variant(o->CollectionKey()));
  o->SetName(NewName);
  AddMember(o);
  return true;
}

std::int32_t Vendors::GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate,
                                    std::int32_t MaxReturned, std::int32_t BalanceFilter,
                                    platform::Currency Balance, const std::string& sMDBPath) {
  // Zero and negative operators become 0, so -1 is passed on as 0 while 2 stays 2. The balance is
  // passed on either way.
  return NameCollection::GetByDateSpan(FromDate, ToDate, MaxReturned, BalanceFilter > 0 ? BalanceFilter : 0,
                                       Balance, sMDBPath);
}

// The return value is always an empty Variant; the vendors found go to the collection's default
// target.
Variant Vendors::GetMultiple(const std::vector<std::string>& FullNames, const std::string& sMDBPath) {
  QueryByIds("FullName", FullNames, sMDBPath, DefaultTarget());
  return {};
}

// Serves calls made by member name, compared without regard to case. Argument positions count from
// 0 and must follow the parameter order of the method called. Catching GetByDateSpan here makes
// such calls pass through the operator adjustment above; names not matched go on to the base
// class.
Variant Vendors::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  auto is = [&](const char* m) { return platform::IEquals(member, m); };
  if (is("GetByDateSpan"))
    return Variant(GetByDateSpan(Date(a, 0, "FromDate"), Date(a, 1, "ToDate"), Long(a, 2, "MaxReturned"),
                                 Long(a, 3, "BalanceFilter"), Amount(a, 4, "Balance"), Text(a, 5, "sMDBPath")));
  if (is("GetMultiple")) return GetMultiple(Texts(a, 0, "FullNames"), Text(a, 1, "sMDBPath"));
  return NameCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(Vendors)

}  // namespace Pavimo60
