/*
 * Defines the sales tax codes and the tax codes as static tables for the record engine, together
 * with the collections that hold them. Both kinds share one set of validation rules, and neither
 * has modify elements. SalesTaxCodes::Add fills a record through its setters and hands it to
 * AddNew. TaxCodes runs its own query instead: the GetAll and GetActive forms, called directly or
 * by name, end in the GetAll that takes only a path.
 */
#include "Pavimo60/accounts/TaxCode.h"

#include "Pavimo60/accounts/AccountsArgs.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

#define PV_CLASS SalesTaxCode
PV_RECORD_FIELD_TABLE(PV_SALESTAXCODE_FIELDS)
#undef PV_CLASS
#define PV_CLASS TaxCode
PV_RECORD_FIELD_TABLE(PV_TAXCODE_FIELDS)
#undef PV_CLASS

namespace {

using S = SalesTaxCode;
using T = TaxCode;

// Both kinds of code share their checks.
#define PV_TAX_CODE_RULES(C)                                                                            \
  PV_LIST_NAME_REQUIRED,                                                                                \
      {Check::MaxLength, &ListObject::kName, 3, err::kTaxCodeNameLength, "Name", msg::kTaxCodeNameLength}, \
      {Check::MaxLength, &F(C::F_Description), 31, err::kTaxCodeDescLength, "Description",       \
       msg::kTaxCodeDescLength}
// The macro is expanded once per class because the description rule must point at that class's own
// field. With a limit of 3, the name "NON" passes and "NONE" gives kTaxCodeNameLength; a
// description may have up to 31 characters.
const Rule kRulesS[] = {PV_TAX_CODE_RULES(S)};
const Rule kRulesT[] = {PV_TAX_CODE_RULES(T)};
#undef PV_TAX_CODE_RULES

const Field* const kReadS[] = {
    &ListObject::kListID,       &ListObject::kTimeCreated,  &ListObject::kTimeModified,
    &ListObject::kEditSequence, &ListObject::kName,         &F(S::F_IsActive),
    &F(S::F_IsTaxable), &F(S::F_Description), &ListObject::kUserData,
};
// The order of the rows is the order of the elements in the request, which qbXML checks; a new
// field has to go in at its proper place.
const Element kAddS[] = {
    {&ListObject::kName},
    {&F(S::F_IsActive)},
    {&F(S::F_IsTaxable)},
    {&F(S::F_Description)},
};
const Element kRetS[] = {
    PV_LIST_RET_HEAD,
    {&F(S::F_IsActive)},
    {&F(S::F_IsTaxable)},
    {&F(S::F_Description)},
    {&ListObject::kUserData},
};

// The two rates, the two exemption flags and the piggyback flag are only read; neither kAddT nor
// kRetT lists them.
const Field* const kReadT[] = {
    &ListObject::kListID,        &ListObject::kTimeCreated,     &ListObject::kTimeModified,
    &ListObject::kEditSequence,  &ListObject::kName,            &F(T::F_Description),
    &F(T::F_IsActive),  &F(T::F_Tax1Rate),    &F(T::F_Tax2Rate),
    &F(T::F_Tax1Exempt), &F(T::F_Tax2Exempt), &F(T::F_IsPiggybackRate),
    &ListObject::kUserData,
};
// The schema pairs this table with BoolText::Word, while kAddS keeps the default form, so the same
// IsActive field may be spelled differently in the two requests.
const Element kAddT[] = {
    {&ListObject::kName},
    {&F(T::F_IsActive)},
    {&F(T::F_Description)},
};
const Element kRetT[] = {
    PV_LIST_RET_HEAD,
    {&F(T::F_IsActive)},
    {&F(T::F_Description)},
    {&ListObject::kUserData},
};

}  // namespace

// ---------------------------------------------------------------- sales-tax codes

const RecordSchema SalesTaxCode::kSchema{
    .className = "SalesTaxCode",
    .objectType = voObjectTypeSalesTaxCode,
    .listType = voListSalesTaxCodes,
    .read = kReadS,
    .add = {kAddS},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotSupported},
    .ret = {kRetS},
    .rules = kRulesS,
};

std::shared_ptr<SalesTaxCode> SalesTaxCode::Create() { return std::make_shared<SalesTaxCode>(); }
// Only the active flag is given a starting value here; Add sets the taxable flag from its
// argument.
SalesTaxCode::SalesTaxCode() : ListObject(kSchema) { m_IsActive = true; }

const CollectionProfile SalesTaxCodes::kProfile{
    .className = "SalesTaxCode",
    .row = "SalesTaxCode",
    .listType = voListSalesTaxCodes,
    .objectType = voObjectTypeSalesTaxCode,
    .record = &SalesTaxCode::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(SalesTaxCode::Create()); },
};

std::shared_ptr<SalesTaxCodes> SalesTaxCodes::Create() {
  EnsureLibraryStarted();
  return std::make_shared<SalesTaxCodes>();
}
SalesTaxCodes::SalesTaxCodes() : ListCollection(kProfile) {}

std::shared_ptr<SalesTaxCode> SalesTaxCodes::Add(const std::string& Name,
                                                 const std::string& Description, bool IsTaxable,
                                                 bool IsActive) {
  // The master check comes before the record is built, so a refused call creates nothing. AddNew
  // is last, after the setters have accepted their values.
  RequireMaster();
  auto c = SalesTaxCode::Create();
  c->SetName(Name);
  c->SetDescription(Description);
  c->SetIsActive(IsActive);
  c->SetIsTaxable(IsTaxable);
  AddNew(c);
  return c;
}

std::shared_ptr<SalesTaxCode> SalesTaxCodes::SalesTaxCodeAt(const Variant& key) const {
  // The cast is unchecked; it holds because newMember and Add both make SalesTaxCode objects.
  return std::static_pointer_cast<SalesTaxCode>(Member(key));
}

// ---------------------------------------------------------------- tax codes

const RecordSchema TaxCode::kSchema{
    .className = "TaxCode",
    .objectType = voObjectTypeTaxCode,
    .listType = voListTaxCodes,
    .read = kReadT,
    .add = {kAddT, BoolText::Word},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotSupported},
    .ret = {kRetT, BoolText::Word},
    .rules = kRulesT,
};

std::shared_ptr<TaxCode> TaxCode::Create() { return std::make_shared<TaxCode>(); }
TaxCode::TaxCode() : ListObject(kSchema) { m_IsActive = true; }

// This profile spells out its request, table and collection slot where SalesTaxCodes gives a row
// name. GetAll repeats the request name as a literal, so the two must be changed together.
const CollectionProfile TaxCodes::kProfile{
    .className = "TaxCode",
    .queryRequest = "TaxCodeQueryRq",
    .tableName = "TaxCode",
    .collection = CollectionSlot::TaxCodes,
    .listType = voListTaxCodes,
    .objectType = voObjectTypeTaxCode,
    .record = &TaxCode::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(TaxCode::Create()); },
    .deleteAlone = true,
};

std::shared_ptr<TaxCodes> TaxCodes::Create() {
  EnsureLibraryStarted();
  return std::make_shared<TaxCodes>();
}
TaxCodes::TaxCodes() : ListCollection(kProfile) {}

std::int32_t TaxCodes::GetAll(const std::string& sMDBPath) {
  // When the whole list is emptied first, the old members are gone before the request is sent, so
  // a query that then fails does not bring them back.
  if (Emptying().wholeListFirst) Clear();
  // Errors of an earlier call are dropped so that those found afterwards belong to this query.
  Errors()->Clear();
  auto& b = Builder();
  // The builder is held by reference and may still contain an earlier request, so it is cleared
  // before use.
  b.Clear();
  auto doc = b.QueryFullTableExecute("TaxCodeQueryRq", 0);
  return QueryOutcome(*doc, sMDBPath, DefaultTarget());
}

// The maximum is ignored: GetAll(50, path) does the same as GetAll(path). GetActive adds no filter
// either, so it queries the same full table.
std::int32_t TaxCodes::GetAll(std::int32_t, const std::string& sMDBPath) { return GetAll(sMDBPath); }
std::int32_t TaxCodes::GetActive(std::int32_t, const std::string& sMDBPath) {
  return GetAll(sMDBPath);
}

std::shared_ptr<TaxCode> TaxCodes::TaxCodeAt(const Variant& key) const {
  return std::static_pointer_cast<TaxCode>(Member(key));
}

Variant TaxCodes::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace accountsargs;
  // GetAll(sMDBPath) is the collection's own form; the list form passes
  // MaxReturned first.
  if (platform::IEquals(member, "GetAll") || platform::IEquals(member, "GetActive")) {
    // The path is looked for by name or in second place, then as a string in first place.
    // GetAll(50, "a.mdb") and GetAll("a.mdb") both give "a.mdb"; GetAll(50) gives an empty path,
    // because a number in first place is not taken for one.
    Variant path = a.Get(1, "sMDBPath");
    if (Omitted(path) && !a.Positional().empty() && a.Positional()[0].IsString())
      path = a.Positional()[0];
    return Variant(GetAll(Omitted(path) ? std::string() : path.ToString()));
  }
  // Member names other than these two go to the list collection's own dispatch.
  return ListCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(SalesTaxCodes)
PV_COMPANY_COLLECTION(TaxCodes)

}  // namespace Pavimo60
