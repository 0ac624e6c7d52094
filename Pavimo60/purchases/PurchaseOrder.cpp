/*
 * Describes a purchase order to the record engine as tables of elements, rules and hooks, and
 * supplies the setters and the collection's Add that fill one in. Setting a vendor runs the terms
 * setter, which computes the due date from the transaction date held at that moment, so the date
 * has to be set before either. A change in a line's amount returns as an event that refreshes the
 * total. Header and lines share one sales tax reference object, and the close flag is remembered
 * from its setter until the next read.
 */
#include "Pavimo60/purchases/PurchaseOrder.h"

#include "Pavimo60/accounts/AccountsArgs.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/OtherName.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/purchases/DueDate.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/pvTerm.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::OleDate;
using platform::Variant;

#define PV_CLASS PurchaseOrder
PV_RECORD_FIELD_TABLE(PV_PURCHASEORDER_FIELDS)
PV_AGGREGATE_GETTER(PurchaseOrder, VendorAddress, Pavimo60::Address)
PV_AGGREGATE_GETTER(PurchaseOrder, ShipTo, Pavimo60::Address)
#undef PV_CLASS

namespace {
using P = PurchaseOrder;
namespace sb = salesbodies;
// The engine passes its hooks a plain Record. This cast is unchecked, so hooks that use it belong
// in the purchase order's tables only.
const P& PO(const Record& r) { return static_cast<const P&>(r); }
const SessionState& S() { return SessionState::Current(); }
const Currency kV3 = Currency::FromInt(3);
const Currency kV6 = Currency::FromInt(6);
constexpr const char* kClassName = "PurchaseOrder";

// Written only when there is a date.
bool DatedDue(const Record& r) { return !PO(r).DueDate().IsNone(); }
bool DatedExpected(const Record& r) { return !PO(r).ExpectedDate().IsNone(); }
// Tests whether the setter ran, not what it set, so a False set by the caller goes out in a Mod
// just as a True does.
bool ClosedSet(const Record& r) { return PO(r).IsManuallyClosedSet(); }
// Fills the close flag's place in the Add body, because the body macro shared with the Mod expects
// an element there.
bool Never(const Record&) { return false; }

// The vendor's address: with Addr5 in an Add, without it in a Mod and the echo.
template <bool Add>
void WriteVendorAddress(const Record& r, xmlBldr& b) {
  b.OpenAggregateOnly("VendorAddress");
  PO(r).VendorAddress().WriteXml(b, Add);
  b.EndAggregate("VendorAddress");
}

// A line with an item or a description is kept.
bool KeepLine(const txnItemLine& l) { return !l.Item().empty() || !l.Description().empty(); }
}  // namespace

// The Add body; the Mod body is TxnID, EditSequence and the same list in
// modify mode (addresses without Addr5, lines as modifications) with the
// close flag after FOB once it was set. No links: QuickBooks links a
// purchase order from the receipts and bills that take its lines.
#define PV_PURCHASEORDER_BODY(ADD, CLOSED)                                                                  \
  {&F(P::F_Vendor), When::NotEmpty}, {&F(P::F_Class), When::NotEmpty},                                      \
      {&F(P::F_ShipToEntity), When::NotEmpty},                                                              \
      {.field = &F(P::F_Template), .when = When::NotEmpty, .minVersion = kV3}, {&TxnRecord::kTxnDate},      \
      {.field = &TxnRecord::kRefNumber, .when = When::Changed}, {.write = &WriteVendorAddress<ADD>},        \
      {.write = &sb::WriteShipAddress<P, ADD>}, {&F(P::F_Terms), When::NotEmpty},                           \
      {.field = &F(P::F_DueDate), .when = When::Hook, .whenHook = &DatedDue},                               \
      {.field = &F(P::F_ExpectedDate), .when = When::Hook, .whenHook = &DatedExpected},                     \
      {&F(P::F_ShipMethod), When::NotEmpty}, {&F(P::F_FOB)}, CLOSED, {&F(P::F_Memo)},                       \
      {&F(P::F_VendorMessage)}, {&F(P::F_IsToBePrinted)}, {.field = &F(P::F_IsToBeEmailed), .minVersion = kV6}, \
      {.field = &F(P::F_IsTaxIncluded), .when = When::Hook, .whenHook = &sb::TaxIncludedInPlace},           \
      {.field = &F(P::F_SalesTaxCode), .when = When::Hook, .whenHook = &TxnRecord::CountryNotUSAbove5},     \
      {.field = &F(P::F_Other1), .minVersion = kV6}, {.field = &F(P::F_Other2), .minVersion = kV6},         \
      {.field = &TxnRecord::kLines1},                                                                       \
      PV_TXN_TAX_TOTAL_ELEMENTS(P),                         \
  {                                                                                                         \
    .field = &F(P::F_AmountIncludesVAT), .when = When::Hook, .write = &sb::WriteTaxIncludedAtEnd<P>,        \
    .whenHook = &TxnRecord::IsUKOrAustralian                                                               \
  }

// An Add never sends the close flag.
#define PV_PO_NOT_CLOSED \
  { .field = &F(P::F_IsManuallyClosed), .when = When::Hook, .whenHook = &Never }
#define PV_PO_CLOSED \
  { .field = &F(P::F_IsManuallyClosed), .when = When::Hook, .whenHook = &ClosedSet }

const Element PurchaseOrder::kAdd[] = {PV_PURCHASEORDER_BODY(true, PV_PO_NOT_CLOSED)};
const Element PurchaseOrder::kMod[] = {PV_TXN_MOD_IDENTITY,
                                       PV_PURCHASEORDER_BODY(false, PV_PO_CLOSED)};
#undef PV_PURCHASEORDER_BODY
#undef PV_PO_NOT_CLOSED
#undef PV_PO_CLOSED

// The echo of a query response: addresses without Addr5, no links, no
// template and no Other.
const Element PurchaseOrder::kRet[] = {
    PV_TXN_RET_IDENTITY,
    {&F(P::F_Vendor), When::NotEmpty},
    {&F(P::F_Class), When::NotEmpty},
    {&F(P::F_ShipToEntity), When::NotEmpty},
    {&TxnRecord::kTxnDate},
    {&TxnRecord::kRefNumber},
    {.write = &WriteVendorAddress<false>},
    {.write = &sb::WriteShipAddress<P, false>},
    {&F(P::F_Terms), When::NotEmpty},
    {&F(P::F_DueDate)},
    {&F(P::F_ExpectedDate)},
    {&F(P::F_ShipMethod), When::NotEmpty},
    {&F(P::F_FOB)},
    {&F(P::F_TotalAmount)},
    {&F(P::F_Memo)},
    {&F(P::F_VendorMessage)},
    {&F(P::F_IsToBePrinted)},
    {.field = &TxnRecord::kLines1},
    {.write = &sb::WriteUserDataText},
};

const Field* const PurchaseOrder::kReadFields[] = {
    PV_TXN_READ_HEADER, &TxnRecord::kLines1,
};

// True tells the engine that the element has been dealt with; for other names the hook answers
// false. Linked transactions go into the order's own collection, whereas the two address blocks
// are accepted without being stored.
bool PurchaseOrder::ReadHook(Record& r, pugi::xml_node child) {
  std::string_view name = child.name();
  if (name == "LinkedTxn") {
    static_cast<P&>(r).LinkedTxns().AddFromDom(child);
    return true;
  }
  return name == "ShipAddressBlock" || name == "VendorAddressBlock";
}

void PurchaseOrder::AfterRead(Record& r) {
  auto& p = static_cast<P&>(r);
  // Reading fills in the address parts, so both are put back to Clean; otherwise a freshly loaded
  // order could pass for an edited one.
  p.VendorAddress().SetObjectState(voObjectStateClean);
  p.ShipTo().SetObjectState(voObjectStateClean);
  // The close flag goes out only when set after the last read.
  p.manuallyClosedSet_ = false;
}

// A New or Dirty purchase order needs a vendor and a line; a Clean one, as
// QuickBooks holds it, is valid.
void PurchaseOrder::CheckOrder(Record& r) {
  auto& p = static_cast<P&>(r);
  if (p.OwnState() == voObjectStateClean) return;
  auto errors = p.Errors();
  // Errors are collected, not raised, so an order lacking both a vendor and lines reports the two
  // together.
  if (p.Vendor().empty()) errors->Add(err::kVendorRequired, "Vendor", msg::kVendorRequired);
  // This has to run before the count is tested, since KeepLine decides which lines remain. An
  // order whose only lines have neither item nor description ends up with a count of 0 and fails
  // as having no lines.
  std::size_t walked = sb::CheckItemLines(*p.lines_, *errors, &KeepLine);
  if (p.lines_->Count() == 0) errors->Add(err::kNoLines, platform::IntToText(std::int64_t(walked)), msg::kNoLines);
}

const Rule PurchaseOrder::kRules[] = {
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &PurchaseOrder::CheckOrder},
};

namespace {
// Whether every line was received is QuickBooks' to say: read, never sent.
const Field* const kUnsent[] = {&F(PurchaseOrder::F_IsFullyReceived)};
}  // namespace

// Designated initializers must follow the order in which RecordSchema declares its members, so a
// new entry goes in at its declared place, not simply at the end.
const RecordSchema PurchaseOrder::kSchema{
    .className = kClassName,
    .objectType = voObjectTypePurchaseOrder,
    .read = kReadFields,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {kRet},
    .rules = kRules,
    .readHook = &PurchaseOrder::ReadHook,
    .afterRead = &PurchaseOrder::AfterRead,
    .fields = PurchaseOrder::kFields,
    .partsState = PartsState::AnyPart,
    .make = [] { return std::shared_ptr<Record>(PurchaseOrder::Create()); },
    .unsent = kUnsent,
};

std::shared_ptr<PurchaseOrder> PurchaseOrder::Create() {
  // The library is started before the constructor runs, so new orders should come from Create and
  // not from a direct make_shared.
  EnsureLibraryStarted();
  return std::make_shared<PurchaseOrder>();
}

namespace {
std::shared_ptr<txnItemLines> NewLines() { return std::make_shared<txnItemLines>(voObjectTypePurchaseOrder); }
}  // namespace

PurchaseOrder::PurchaseOrder() : TxnRecord(kSchema, NewLines()) {
  // The base class holds the collection; lines_ is a second, typed pointer to the same object. The
  // static cast relies on NewLines having made a txnItemLines.
  lines_ = std::static_pointer_cast<txnItemLines>(LinesShared(0));
  SalesTaxCodeRef();  // made now: the lines share this reference object
  // The qualified name picks the TxnLines version and bypasses any override, unlike the call in
  // SetSalesTaxCode. A new order has no lines yet whose codes would need resolving again.
  lines_->TxnLines::SetHeaderTaxCode(m_SalesTaxCode);
}

PurchaseOrder::~PurchaseOrder() = default;

txnItemLines& PurchaseOrder::ItemLines() {
  // Code in this class that uses lines_ directly does not trigger this read; callers outside get
  // the lines through here. The reference returned stays valid as long as the order, because
  // lines_ is assigned in the constructor alone.
  ReadLinesOnFirstUse(CollectionSlot::PurchaseOrders);
  return *lines_;
}

void PurchaseOrder::ApplyAddDefaults() {
  TxnRecord::ApplyAddDefaults();
  // Without a company, or with one that has no address, ShipTo stays as the base defaults left it.
  if (auto company = S().Company)
    if (auto address = company->Address()) address->CopyAddress(ShipTo());
}

// ---------------------------------------------------------------- lets

void PurchaseOrder::SetTxnDate(OleDate d) {
  // A due date taken from terms stays put. With 30-day terms set on 1 March the order is due 31
  // March, and moving its date to 10 March keeps that until SetTerms runs again.
  LetChecked(kTxnDate, Variant(d), Setter::AboveV2);
}

void PurchaseOrder::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), Setter::AboveV2); }

void PurchaseOrder::SetIsManuallyClosed(bool v) {
  LetChecked(F(F_IsManuallyClosed), Variant(v), Setter::Modify);
  // Set after the let, so one that raises does not cause the flag to be sent.
  manuallyClosedSet_ = true;
}

void PurchaseOrder::SetIsToBeEmailed(bool v) {
  // The version is tested first, so on an older qbXML the call raises before the order is touched.
  // Other1 and Other2 follow the same order.
  modQBObjLib::RequireQBXMLVersion(6);
  LetChecked(F(F_IsToBeEmailed), Variant(v), Setter::Modify);
}

void PurchaseOrder::SetOther1(const std::string& v) {
  modQBObjLib::RequireQBXMLVersion(6);
  LetChecked(F(F_Other1), Variant(v), Setter::Modify);
}

void PurchaseOrder::SetOther2(const std::string& v) {
  modQBObjLib::RequireQBXMLVersion(6);
  LetChecked(F(F_Other2), Variant(v), Setter::Modify);
}

void PurchaseOrder::SetVendor(const std::string& name) {
  // No vendor at all is as wrong as an unknown one.
  if (name.empty()) RaiseError(err::kVendorMissing, msg::kVendorMissing);
  std::shared_ptr<platform::Object> entry;
  // Besides storing the reference, the let hands back the list entry it found, which supplies the
  // terms and address below without a second lookup.
  LetResolved(F(F_Vendor), name, Resolve::LookupFirst, Setter::AboveV2, err::kVendorMissing, msg::kVendorMissing,
              entry);
  auto* vendor = dynamic_cast<::Pavimo60::Vendor*>(entry.get());
  if (!vendor) return;
  // Terms that do not resolve raise here, after the vendor was taken and
  // before its address is.
  SetTerms(vendor->Terms());
  // The argument is the target: the vendor's address is copied into the order's. Changes to the
  // order's vendor address therefore have to come after SetVendor.
  vendor->Address().CopyAddress(VendorAddress());
}

void PurchaseOrder::SetTerms(const std::string& name) {
  std::shared_ptr<platform::Object> entry;
  // The let answers false for an empty name, so a vendor without terms leaves the order's present
  // terms and due date in place.
  if (!LetResolved(F(F_Terms), name, Resolve::LookupFirst, Setter::AboveV2, err::kTermMissing, msg::kTermMissing,
                   entry))
    return;
  ComputeDueDate();
}

void PurchaseOrder::SetShipToEntity(const std::string& name) {
  CheckSetter(Setter::AboveV2);
  auto entry = Lookup(voListEntity, name);
  if (!entry) {
    if (!name.empty()) RaiseError(err::kEntityMissing, msg::kEntityMissing);
    // Name and ListID are cleared together, so that no ID of the former entity stays behind under
    // an empty name.
    ShipToEntityRef().SetFullName("");
    ShipToEntityRef().SetListID("");
    MarkSet(F(F_ShipToEntity));
    return;
  }
  const Address* from = nullptr;
  // The type of the entry decides which address is used. An entry of none of the three types
  // raises before ShipTo or the reference has changed.
  if (auto* c = dynamic_cast<::Pavimo60::Customer*>(entry.get())) from = &c->ShipTo();
  else if (auto* v = dynamic_cast<::Pavimo60::Vendor*>(entry.get())) from = &v->Address();
  else if (auto* o = dynamic_cast<::Pavimo60::OtherName*>(entry.get())) from = &o->Address();
  else modQBObjLib::RaiseObjectError(kClassName, msg::kUnknownEntityType);
  // from points into the object that entry owns, so entry must stay alive until the copy is done.
  // It cannot be null here, as the last branch above raises.
  from->CopyAddress(ShipTo());
  ShipToEntityRef().SetFullName(name);
  if (auto listed = std::dynamic_pointer_cast<pvListObject>(entry)) ShipToEntityRef().SetListID(listed->ListID());
  // The reference was written directly and not through a let, so the field has to be marked as set
  // by hand.
  MarkSet(F(F_ShipToEntity));
}

void PurchaseOrder::SetSalesTaxCode(const std::string& name) {
  CheckSetter(Setter::AboveV2);
  // An empty name skips the lookup and clears the code. Any other must resolve to a sales tax
  // code, and this is tested before the shared reference changes, so a refused name does not reach
  // the lines.
  if (!name.empty() && !std::dynamic_pointer_cast<::Pavimo60::SalesTaxCode>(Lookup(voListSalesTaxCodes, name)))
    RaiseError(err::kSalesTaxCodeMissing, msg::kSalesTaxCodeMissing);
  // The lines share this reference: each re-resolves its own code.
  SalesTaxCodeRef().SetFullName(name);
  MarkSet(F(F_SalesTaxCode));
  lines_->SetHeaderTaxCode(m_SalesTaxCode);
  // Comes last, so the total is taken after the lines have settled on their codes.
  RecalcTotals();
}

// ---------------------------------------------------------------- dates and totals

void PurchaseOrder::ComputeDueDate() {
  // With date-driven terms for day 10 and DueNextMonthDays of 5, an order of 7 March has 3 days
  // left and is due 10 April. Terms that give no date leave m_DueDate as it is.
  auto term = purchasedates::TermsNamed(TermsRef().FullName());
  if (auto due = purchasedates::DueUnderTerms(term.get(), TxnDate())) m_DueDate = *due;
}

// Takes the whole sum from the lines each time instead of adding differences, and assigns the
// member directly, so no setter rule applies.
void PurchaseOrder::RecalcTotals() { m_TotalAmount = lines_->Total(); }

// Only amounts matter: no tax is computed, no warning raised, and a line's
// tax item is never refused.
void PurchaseOrder::OnLineEvent(voEnumEventTypes id, std::string&) {
  if (id == voEventAmountChange) RecalcTotals();
}

// ---------------------------------------------------------------- PurchaseOrders

const TxnProfile PurchaseOrders::kProfile{
    .className = kClassName,
    .row = "PurchaseOrder",
    .newMember = [] { return std::shared_ptr<TxnRecord>(PurchaseOrder::Create()); },
    .linkedTxns = true,
    .voidable = false,
    .paidStatus = PaidStatusPlace::BeforeLineItems,
    .loadKey = MemberKey::TxnId,
    .maxOnNameQueries = false,
    .validateField = ValidateField::CollectionKey,
};

std::shared_ptr<PurchaseOrder> PurchaseOrders::Add(
    const std::string& Vendor, const std::string& Class, OleDate* TxnDate, const std::string& RefNumber,
    const std::string& ShipToEntity, const std::string& ShipMethod, OleDate DueDate, OleDate ExpectedDate,
    const std::string& VendorMessage, const std::string& Memo, const std::string& Terms, const std::string& FOB,
    bool IsToBePrinted, const std::string& VendorAddressLine1, const std::string& VendorAddressLine2,
    const std::string& VendorAddressLine3, const std::string& VendorAddressCity,
    const std::string& VendorAddressState, const std::string& VendorAddressPostalCode,
    const std::string& VendorAddressCountry, const std::string& ShippingAddressLine1,
    const std::string& ShippingAddressLine2, const std::string& ShippingAddressLine3,
    const std::string& ShippingAddressCity, const std::string& ShippingAddressState,
    const std::string& ShippingAddressPostalCode, const std::string& ShippingAddressCountry) {
  // The unchecked cast relies on newMember in kProfile, which makes PurchaseOrder objects.
  auto po = std::static_pointer_cast<PurchaseOrder>(BeginAdd());
  // The date first, so the vendor's terms date the order from it.
  OleDate today;
  // Bound to the caller's variable when there is one, so the assignment below reaches it;
  // otherwise to the local, which ends with this call.
  OleDate& date = TxnDate ? *TxnDate : today;
  if (date.IsNone()) date = po->TxnDate();
  po->SetTxnDate(date);
  // SetVendor raises on an empty name, so it is skipped here; CheckOrder reports the missing
  // vendor when the order is validated.
  if (!Vendor.empty()) po->SetVendor(Vendor);
  po->SetClass(Variant(Class));
  // The Add body writes the number only when changed, so an empty one is not set at all.
  if (!RefNumber.empty()) po->SetRefNumber(RefNumber);
  // Runs for an empty name too: that clears the reference and leaves the company's address in
  // ShipTo.
  po->SetShipToEntity(ShipToEntity);
  po->SetShipMethod(Variant(ShipMethod));
  // A due date given wins; none keeps the one the terms gave.
  if (!DueDate.IsNone()) po->SetDueDate(Variant(DueDate));
  po->SetExpectedDate(Variant(ExpectedDate));
  po->SetVendorMessage(Variant(VendorMessage));
  po->SetMemo(Variant(Memo));
  po->SetTerms(Terms);
  po->SetFOB(Variant(FOB));
  po->SetIsToBePrinted(Variant(IsToBePrinted));
  // An address given in part is given whole: the parts left out are empty.
  auto fill = [](Address& a, const std::string& l1, const std::string& l2, const std::string& l3,
                 const std::string& city, const std::string& state, const std::string& postal,
                 const std::string& country) {
    // With nothing given, the address copied from the vendor, company or entity stays. With only a
    // city given, the street lines are emptied too, so parts of two addresses do not mix.
    if (l1.empty() && l2.empty() && l3.empty() && city.empty() && state.empty() && postal.empty() &&
        country.empty())
      return;
    a.SetLine1(l1);
    a.SetLine2(l2);
    a.SetLine3(l3);
    a.SetCity(city);
    a.SetState(state);
    a.SetPostalCode(postal);
    a.SetCountry(country);
  };
  // Both addresses are filled after the vendor and ship-to entity are set, because those setters
  // copy in addresses of their own and would overwrite the caller's.
  fill(po->VendorAddress(), VendorAddressLine1, VendorAddressLine2, VendorAddressLine3, VendorAddressCity,
       VendorAddressState, VendorAddressPostalCode, VendorAddressCountry);
  fill(po->ShipTo(), ShippingAddressLine1, ShippingAddressLine2, ShippingAddressLine3, ShippingAddressCity,
       ShippingAddressState, ShippingAddressPostalCode, ShippingAddressCountry);
  // Reached only when no setter has raised, so the order is complete by the time EndAdd gets it.
  EndAdd(po);
  return po;
}

void PurchaseOrders::SetAutoGeneratePONumbers(bool v) { SetAutoNumbers(v); }

Variant PurchaseOrders::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  if (platform::IEquals(member, "AutoGeneratePONumbers")) {
    Variant v = a.Get(0, "AutoGeneratePONumbers");
    // One name serves for reading and writing: without an argument the current setting is
    // returned, with one it is converted to a Bool and stored, and the result is an empty Variant.
    if (accountsargs::Omitted(v)) return Variant(AutoGeneratePONumbers());
    SetAutoGeneratePONumbers(v.ToBool());
    return {};
  }
  // Other member names are left to the base collection.
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(PurchaseOrders)

}  // namespace Pavimo60
