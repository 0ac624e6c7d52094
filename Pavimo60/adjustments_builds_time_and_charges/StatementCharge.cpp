/*
 * Builds, changes, sends and re-reads statement charges. The element lists and kSchema tell the
 * record engine what goes into an Add or Mod and what is taken from a response, while ReadHook
 * collects the linked transactions. The setters test the session gate before they store and mark a
 * field, and those for item, quantity, rate and amount keep the three figures in step, so the
 * order in which they are called matters. StatementCharges fills a new charge through these
 * setters between BeginAdd and EndAdd, reloads one in place with GetMe, and turns calls by member
 * name into typed calls in Invoke.
 */
#include "Pavimo60/adjustments_builds_time_and_charges/StatementCharge.h"

#include "Pavimo60/adjustments_builds_time_and_charges/AdjustmentProfile.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvItem.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS StatementCharge
PV_RECORD_FIELD_TABLE(PV_STATEMENTCHARGE_FIELDS)
#undef PV_CLASS

namespace {
using C = StatementCharge;
// The cast is unchecked. It holds because the hooks using it are named only in this class's own
// element lists, so the record passed is a StatementCharge.
const C& Charge(const Record& r) { return static_cast<const C&>(r); }
constexpr const char* kClassName = "Charge";
// A loaded charge changes only above qbXML 2.0.
constexpr Setter kGate = Setter::AboveV2;

// A quantity of 1 is QuickBooks' own default and is left out.
void WriteQuantity(const Record& r, xmlBldr& b) {
  b.CreateElement("Quantity", ModConvertDtypes::CurrencyToFixed4(Charge(r).Quantity()));
}
// Only exactly 1 is left out. A quantity of 0 differs from 1 and is therefore written.
bool QuantityNotOne(const Record& r) { return Charge(r).Quantity() != Currency::FromInt(1); }
}  // namespace

// The Add body; the Mod body is TxnID, EditSequence and the same list. The
// reference number goes once assigned, an empty one too; the balance and the
// paid flag are QuickBooks' and never sent.
#define PV_CHARGE_BODY                                                                                   \
  {&F(C::F_Customer), When::NotEmpty}, {&TxnRecord::kTxnDate},                                           \
      {.field = &TxnRecord::kRefNumber, .when = When::Changed}, {&F(C::F_Item), When::NotEmpty},         \
      {.when = When::Hook, .write = &WriteQuantity, .whenHook = &QuantityNotOne}, {&F(C::F_Rate)},       \
      {&F(C::F_Amount)}, {&F(C::F_Description)}, {&F(C::F_ARAccount), When::NotEmpty},                   \
      {&F(C::F_Class), When::NotEmpty}, {&F(C::F_BilledDate), When::NotEmpty},                           \
      {&F(C::F_DueDate), When::NotEmpty}, {                                                              \
    &F(C::F_OverrideItemAccount), When::NotEmpty                                                         \
  }

// Add and Mod expand the same macro, so an entry added to the body reaches both requests. Keep the
// entries in sequence: qbXML expects the elements of a request in a fixed order.
const Element StatementCharge::kAdd[] = {PV_CHARGE_BODY};
const Element StatementCharge::kMod[] = {PV_TXN_MOD_IDENTITY, PV_CHARGE_BODY};
#undef PV_CHARGE_BODY

// The override account is the client's alone: QuickBooks does not send it.
const Field* const StatementCharge::kReadFields[] = {
    PV_TXN_READ_HEADER, &F(C::F_Customer),        &F(C::F_Item),              &F(C::F_Quantity),         &F(C::F_Rate),
    &F(C::F_Amount),          &F(C::F_BalanceRemaining),  &F(C::F_Description),      &F(C::F_ARAccount),
    &F(C::F_Class),           &F(C::F_BilledDate),        &F(C::F_DueDate),          &F(C::F_IsPaid),
};

// The response layouts name the link LinkedTxnRet where QuickBooks sends
// LinkedTxn: both are read.
bool StatementCharge::ReadHook(Record& r, pugi::xml_node child) {
  // True claims the element, false reports it as not handled here. Each call adds one link, so a
  // charge with two linked payments comes through twice; the hook itself clears nothing.
  std::string_view name = child.name();
  if (name != "LinkedTxn" && name != "LinkedTxnRet") return false;
  static_cast<C&>(r).LinkedTxns().AddFromDom(child);
  return true;
}

namespace {
// Whether a charge is paid is QuickBooks' to say: read, never sent.
const Field* const kUnsent[] = {&F(StatementCharge::F_IsPaid)};
}  // namespace

// The make lambda goes through Create rather than the constructor, so a charge built by way of the
// schema also has the library started first.
const RecordSchema StatementCharge::kSchema{
    .className = kClassName,
    .objectType = voObjectTypeStatementCharge,
    .read = kReadFields,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {},
    .rules = {},
    .readHook = &StatementCharge::ReadHook,
    .afterRead = &TxnRecord::KeyByTxnId,  // a charge read is known by its TxnID
    .fields = StatementCharge::kFields,
    .readOwnFields = false,
    .make = [] { return std::shared_ptr<Record>(StatementCharge::Create()); },
    .unsent = kUnsent,
};

// The library is started before the constructor runs. Code that constructs a charge directly skips
// that step, so new charges should come from here.
std::shared_ptr<StatementCharge> StatementCharge::Create() {
  EnsureLibraryStarted();
  return std::make_shared<StatementCharge>();
}

// Calling each accessor once makes its reference now, so the five references exist before any name
// is set.
StatementCharge::StatementCharge() : TxnRecord(kSchema, nullptr) {
  CustomerRef();
  ItemRef();
  ARAccountRef();
  ClassRef();
  OverrideItemAccountRef();
}

StatementCharge::~StatementCharge() = default;

// The base defaults come first. The account name is then written straight to the reference,
// without the lookup, type test or marking that SetARAccount does. With no current company the
// account is left as it was.
void StatementCharge::ApplyAddDefaults() {
  TxnRecord::ApplyAddDefaults();
  if (auto company = SessionState::Current().Company) ARAccountRef().SetFullName(company->DefaultARAccount());
}

// ---------------------------------------------------------------- amounts

void StatementCharge::RecalcAmount() { m_Amount = Currency::FromDouble(m_Rate.ToDouble() * m_Quantity.ToDouble()); }

// The amount is always recomputed, replacing one set earlier. After SetAmount(100) on a charge
// with quantity 0, quantity is 1 and rate 100; SetQuantity(3) then makes the amount 300.
void StatementCharge::SetQuantity(Currency v) {
  // The gate stands before the first store, so a refused change leaves quantity and amount as they
  // were.
  CheckSetter(kGate);
  m_Quantity = v;
  MarkSet(F(F_Quantity));
  RecalcAmount();
}

// Counterpart of SetQuantity: the quantity stays and the amount follows. While the quantity is
// still 0, the amount becomes 0 whatever the rate.
void StatementCharge::SetRate(Currency v) {
  CheckSetter(kGate);
  m_Rate = v;
  MarkSet(F(F_Rate));
  RecalcAmount();
}

// Works backwards from the amount and does not call RecalcAmount. An amount of 100 over a quantity
// of 3 gives a rate of about 33.3333; multiplying back could turn the given 100 into 99.9999.
void StatementCharge::SetAmount(Currency v) {
  CheckSetter(kGate);
  m_Amount = v;
  MarkSet(F(F_Amount));
  // Must come before the division below, which would otherwise divide by zero.
  if (m_Quantity == Currency{}) m_Quantity = Currency::FromInt(1);
  m_Rate = Currency::FromDouble(m_Amount.ToDouble() / m_Quantity.ToDouble());
}

// ---------------------------------------------------------------- lets

void StatementCharge::SetTxnDate(platform::OleDate d) { LetChecked(kTxnDate, Variant(d), kGate); }

void StatementCharge::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), kGate); }

// Every test comes before the first store, so a raise leaves the charge unchanged. A name that
// finds nothing and one that finds something other than a pvItem end in the same null pointer, and
// so in the same error.
void StatementCharge::SetItem(const std::string& name) {
  auto item = std::dynamic_pointer_cast<pvItem>(Lookup(voListItems, name));
  if (!item) RaiseError(err::kInvalidItem, msg::kInvalidItem);
  CheckSetter(kGate);
  // This is a list of accepted kinds, so an item type added to the enum later is refused until it
  // gets a case here.
  switch (item->ItemType()) {
    case qbItemService:
    case qbItemInventory:
    case qbItemNonInventory:
    case qbItemOtherCharge:
      break;
    // A statement charge is one priced item: groups, assemblies and fixed
    // assets are refused with the rest.
    default: RaiseError(err::kUnsupportedItemType, msg::kUnsupportedItemType);
  }
  // A percentage is not a price, so such an item gives a rate of 0. Any rate or description set
  // earlier is overwritten, which is why Add sets the item before both.
  m_Rate = item->SalesCostIsPercent() ? Currency{} : Currency::FromDouble(item->SalesCost());
  m_Description = item->SalesDescription();
  ItemRef().SetFullName(name);
  MarkSet(F(F_Item));
  MarkSet(F(F_Rate));
  MarkSet(F(F_Description));
  // With an item priced 25, a quantity of 0 becomes 1 and the amount 25, while an existing
  // quantity of 4 is kept and gives 100. SetQuantity already recalculates; the call after it
  // serves the case where the quantity was not 0.
  if (m_Quantity == Currency{}) SetQuantity(Currency::FromInt(1));
  RecalcAmount();
}

// An empty name that finds no customer returns before the gate, so it neither raises nor marks the
// field. Add relies on this and passes its Customer argument on without testing it.
void StatementCharge::SetCustomer(const std::string& name) {
  auto entry = Lookup(voListCustomers, name);
  if (!entry || !dynamic_cast<::Pavimo60::Customer*>(entry.get())) {
    if (name.empty()) return;
    RaiseError(err::kInvalidCustomer, msg::kInvalidCustomer);
  }
  CheckSetter(kGate);
  CustomerRef().SetFullName(name);
  MarkSet(F(F_Customer));
}

// An empty name gets no exemption here, unlike in SetCustomer, so Add calls this only when an
// account is given. A missing account and one of the wrong type raise different errors.
void StatementCharge::SetARAccount(const std::string& name) {
  CheckSetter(kGate);
  auto account = std::dynamic_pointer_cast<::Pavimo60::Account>(Lookup(voListAccounts, name));
  if (!account) RaiseError(err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
  if (account->AccountType() != qbAccountsReceivable) RaiseError(err::kNeedARAccount, msg::kNeedARAccount);
  ARAccountRef().SetFullName(name);
  MarkSet(F(F_ARAccount));
}

// The local entry only fills LetResolved's last parameter; nothing here reads it afterwards.
void StatementCharge::SetClass(const std::string& name) {
  std::shared_ptr<platform::Object> entry;
  LetResolved(F(F_Class), name, Resolve::RuleFirst, kGate, err::kClassMissing, msg::kClassMissing, entry);
}

// The version test comes first, so an older session gets the version error even for a charge that
// the gate would refuse. There is no lookup of the name, unlike in SetARAccount.
void StatementCharge::SetOverrideItemAccount(const std::string& name) {
  modQBObjLib::RequireQBXMLVersion(3);
  CheckSetter(kGate);
  OverrideItemAccountRef().SetFullName(name);
  MarkSet(F(F_OverrideItemAccount));
}

// ---------------------------------------------------------------- StatementCharges

const TxnProfile StatementCharges::kProfile =
    AdjustmentProfile<StatementCharge>(kClassName, "Charge", [](TxnProfile& p) {
      p.linkedTxns = true;
      p.reReadLinksAsQueries = true;
      p.maxOnNameQueries = false;
      p.lineItems = false;
    });

// The order settles which figure wins. With an item priced 25 and a quantity of 4 the amount is
// 100; a Rate of 20 makes it 80; an Amount of 90 given as well stays 90 and turns the rate into
// 22.5.
std::shared_ptr<StatementCharge> StatementCharges::Add(const std::string& ARAccount, const std::string& Customer,
                                                       const std::string& RefNumber, const std::string& Item,
                                                       const std::string& Description, Currency Rate, Currency Amount,
                                                       Currency Quantity, platform::OleDate TxnDate,
                                                       platform::OleDate BilledDate, platform::OleDate DueDate,
                                                       Currency BalanceRemaining, const std::string& Class) {
  auto c = std::static_pointer_cast<StatementCharge>(BeginAdd());
  c->SetCustomer(Customer);
  if (!ARAccount.empty()) c->SetARAccount(ARAccount);
  if (!Item.empty()) c->SetItem(Item);
  if (!Description.empty()) c->SetDescription(Variant(Description));
  // Zero stands for "not given" in these three arguments, so a Rate of 0 leaves the item's price
  // in place instead of clearing it.
  if (Quantity != Currency{}) c->SetQuantity(Quantity);
  if (Rate != Currency{}) c->SetRate(Rate);
  if (Amount != Currency{}) c->SetAmount(Amount);
  c->SetBalanceRemaining(BalanceRemaining);
  c->SetBilledDate(Variant(BilledDate));
  c->SetClass(Class);
  c->SetDueDate(Variant(DueDate));
  c->SetRefNumber(RefNumber);
  // Without a date the charge keeps the one it already had after BeginAdd.
  if (!TxnDate.IsNone()) c->SetTxnDate(TxnDate);
  // Kept last so that an exception from any setter above skips it.
  EndAdd(c);
  return c;
}

// Clearing first means that Errors afterwards describes this call alone.
void StatementCharges::GetMe(StatementCharge& charge) {
  Errors()->Clear();
  // A builder of its own, as the lazy re-read of the pattern has.
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregateOnly(Target().request);
  b->CreateElement("TxnID", charge.TxnId());
  if (IncludeLinkedTxns()) b->CreateElement("IncludeLinkedTxns", "true");
  b->AddDataExtTag(IncludeDataExtensions(), Target().objectType);
  b->EndAggregate(Target().request);
  auto doc = b->NewSendRequest();
  // A builder error ends the call before the response document is used, so the charge keeps its
  // values.
  if (b->ErrNumber() != 0) {
    Errors()->Add(b->ErrNumber(), "", b->ErrMsg());
    return;
  }
  auto rs = RequireFirstResponseElement(*doc);
  // The loop serves to fetch the first child: one TxnID asks for one charge, so the first is
  // loaded and the method returns. Falling out of the loop means that the response held no
  // element.
  for (auto ret : platform::xml::ChildElements(rs)) {
    charge.LoadFromDom(ret);
    return;
  }
  // No charge (deleted since it was read): the status says so.
  Errors()->Add(rs.attribute("statusCode").as_int(), "", rs.attribute("statusMessage").value());
}

// Each argument is fetched by position and name, so the numbers must follow the order callers use.
// Members not matched here fall through to TxnCollection::Invoke.
Variant StatementCharges::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  using platform::IEquals;
  if (IEquals(member, "Add")) {
    auto c = Add(Text(a, 0, "ARAccount"), Text(a, 1, "Customer"), Text(a, 2, "RefNumber"), Text(a, 3, "Item"),
                 Text(a, 4, "Description"), Amount(a, 5, "Rate"), Amount(a, 6, "Amount"), Amount(a, 7, "Quantity"),
                 Date(a, 8, "TxnDate"), Date(a, 9, "BilledDate"), Date(a, 10, "DueDate"),
                 Amount(a, 11, "BalanceRemaining"), Text(a, 12, "Class"));
    return Variant(std::shared_ptr<platform::Object>(c));
  }
  // The queries in this collection's argument order: a charge has no lines.
  if (IEquals(member, "GetAll")) return Variant(GetAll(false, Long(a, 0, "MaxReturned"), 1, Text(a, 1, "sMDBPath")));
  // The fixed false and 1 in this and the following queries fill parameters that callers of this
  // collection cannot pass.
  if (IEquals(member, "GetByDateSpan"))
    return Variant(GetByDateSpan(Date(a, 0, "FromDate"), Date(a, 1, "ToDate"), Bool(a, 2, "UseModifiedDate", false),
                                 false, Long(a, 3, "MaxReturned"), 1, Text(a, 4, "sMDBPath")));
  if (IEquals(member, "GetByDateMacro"))
    return Variant(GetByDateMacro(Long(a, 0, "DateMacro"), false, Long(a, 1, "MaxReturned"), 1, Text(a, 2, "sMDBPath")));
  if (IEquals(member, "GetByEntity"))
    return Variant(GetByEntity(Texts(a, 0, "EntityList"), Bool(a, 1, "WithChildren", false), false,
                               Long(a, 2, "MaxReturned"), 1, Text(a, 3, "sMDBPath")));
  if (IEquals(member, "GetByAccount"))
    return Variant(GetByAccount(Texts(a, 0, "AccountList"), Bool(a, 1, "WithChildren", false), false,
                                Long(a, 2, "MaxReturned"), 1, Text(a, 3, "sMDBPath")));
  if (IEquals(member, "GetMultiple")) {
    GetMultiple(Texts(a, 0, "TxnIds"), false, Text(a, 1, "sMDBPath"));
    return Variant();
  }
  if (IEquals(member, "GetByTxnID")) {
    auto c = GetByTxnID(Text(a, 0, "TxnId"), false, Text(a, 1, "sMDBPath"));
    // A charge that was not found is returned as Null, not as an object Variant around an empty
    // pointer.
    return c ? Variant(std::shared_ptr<platform::Object>(c)) : Variant::Null();
  }
  if (IEquals(member, "GetBySingleEntity"))
    return Variant(GetBySingleEntity(Text(a, 0, "Entity"), Bool(a, 1, "WithChildren", false), false,
                                     Text(a, 2, "sMDBPath")));
  if (IEquals(member, "GetBySingleAccount"))
    return Variant(GetBySingleAccount(Text(a, 0, "Account"), Bool(a, 1, "WithChildren", false), false,
                                      Text(a, 2, "sMDBPath")));
  // These names are refused before the fall-through below, so the base class never gets to see
  // them.
  for (const char* absent : {"GetByRefNumber", "GetByRefNumberMatch", "Void"})
    if (IEquals(member, absent)) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(StatementCharges)

}  // namespace Pavimo60
