/*
 * Fills an item line from the values it is given and from the item it names. A value passes an
 * owner type or version test where it has one, and the change check, before it is stored; a failed
 * test raises. SetItem does the most: it resolves the name, picks the purchase or the sales side
 * by the owner type, copies description, rate and tax code, and for a group item builds the member
 * lines. The amount is then recalculated and the header told through the sink. The line's tax code
 * may be the header's own reference object, shared by pointer.
 */
#include "Pavimo60/sales/txnItemLine.h"

#include <string_view>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/items/ItemDiscount.h"
#include "Pavimo60/items/ItemGroup.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/ItemSubtotal.h"
#include "Pavimo60/sales/txnItemLineShared.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvEventSink.h"
#include "Pavimo60/session/pvItem.h"
#include "Pavimo60/session/pvItemTax.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

using namespace item_line;

// The member collection is made on first use, with the owner type the line has by then; later
// changes of type reach it through SetOwnerType. The group-lines mark is what txnItemLines::Add
// copies into a new member's group flag.
RecordLines& txnItemLine::GroupLines() const {
  if (!m_GroupLines) {
    auto lines = std::make_shared<txnItemLines>(OwnerType());
    lines->SetIsGroupLines(true);
    m_GroupLines = lines;
  }
  return *m_GroupLines;
}

txnItemLines& txnItemLine::Members() const { return static_cast<txnItemLines&>(GroupLines()); }

std::shared_ptr<txnItemLine> txnItemLine::Create() {
  EnsureLibraryStarted();
  return std::make_shared<txnItemLine>();
}

// A new line counts as one unit although no quantity was given: quantitySet_ stays false, so the
// grid leaves the cell blank while the amount is computed with 1.
txnItemLine::txnItemLine() : TxnLine(kSchema) { m_Quantity = 1.0f; }
txnItemLine::~txnItemLine() = default;

// ---------------------------------------------------------------- rules

void txnItemLine::RaiseError(ErrNum number, const char* message) const {
  platform::Raise(number, std::string(src::kClassSetterPrefix) + kLineName, message);
}

// An owner type outside the four families raises instead of counting as sales, so code that picks
// a side of the item does not go on with a guessed one.
bool txnItemLine::IsPurchaseOwner() const {
  switch (FamilyOf(OwnerType())) {
    case Family::Purchase:
    case Family::PurchaseOrder: return true;
    case Family::Sales:
    case Family::Estimate: return false;
    case Family::None: break;
  }
  modQBObjLib::RaiseObjectError(kLineName, msg::kUnknownTransactionType);
}

// A line with no owner type yet gets an error of its own, before the list is looked at; an owner
// outside the list gets the property error.
void txnItemLine::RequireOwner(std::initializer_list<int> owners) const {
  if (OwnerType() == 0) modQBObjLib::RaiseObjectError(kLineName, msg::kUnknownOwnerTxnType);
  for (int o : owners)
    if (o == OwnerType()) return;
  RaiseError(err::kPropertyNotForTxnType, msg::kPropertyNotForTxnType);
}

void txnItemLine::SetOwnerType(std::int32_t type) {
  TxnLine::SetOwnerType(type);
  if (m_GroupLines) m_GroupLines->SetOwnerType(type);
}

// Dropping the flag empties an existing member collection. Setting it touches neither members nor
// schema, so a member line can carry the flag with the plain schema.
void txnItemLine::SetIsGroup(bool v) {
  isGroup_ = v;
  if (!v && m_GroupLines) m_GroupLines->ClearForRead();
}

// A group line and its members both have isGroup_ set, so the item type has to tell them apart.
bool txnItemLine::IsGroupMemberLine() const { return ItemType() == qbItemGroup ? false : isGroup_; }

std::shared_ptr<pvItem> txnItemLine::ItemObject() const {
  return std::dynamic_pointer_cast<pvItem>(ItemRef().Object());
}

qbEnumItemType txnItemLine::ItemType() const {
  if (ItemRef().FullName().empty()) return qbItemEmpty;
  // An item the session cannot look up (no item list on the thread) is no
  // item of a known type.
  try {
    if (auto item = ItemObject()) return item->ItemType();
  } catch (const platform::ComponentError&) {
  }
  return qbItemEmpty;
}

platform::Currency txnItemLine::IsManuallyClosed() const {
  return m_ManuallyClosed ? Currency::FromInt(-1) : Currency{};
}

namespace {
// A reference field of an item by its field name ("TaxCodeForSale"), for the
// item kinds that have it; empty for the others.
std::string ItemRefField(const pvItem& item, std::string_view name) {
  // The field is found by name in the record's own schema, since item kinds differ in the fields
  // they have. A kind without it gives an empty text, which SetTaxCode then stores as an empty
  // code name.
  auto* record = dynamic_cast<const Record*>(&item);
  if (!record) return {};
  for (const auto& f : record->Schema().fields)
    if (name == f.name) return f.get(*record).ToString();
  return {};
}
}  // namespace

// ---------------------------------------------------------------- lets

void txnItemLine::SetDescription(const std::string& v) {
  CheckModify(false);
  m_Description = v;
}

void txnItemLine::SetClass(const std::string& name) {
  CheckModify(false);
  ClassRef().SetFullName(name);
}

void txnItemLine::SetUnitOfMeasure(const std::string& v) {
  CheckModify(false);
  m_UnitOfMeasure = v;
}

void txnItemLine::SetServiceDate(platform::OleDate d) {
  // The owner is tested before the change check, so an owner that takes no service date raises
  // while the line is still as it was.
  RequireOwner({29, 36, 38, 39});
  CheckModify(false);
  m_ServiceDate = d;
}

void txnItemLine::SetOther1(const std::string& v) {
  modQBObjLib::RequireQBXMLVersion(6);
  CheckModify(false);
  m_Other1 = v;
}

void txnItemLine::SetOther2(const std::string& v) {
  modQBObjLib::RequireQBXMLVersion(6);
  CheckModify(false);
  m_Other2 = v;
}

void txnItemLine::SetBillableStatus(std::int32_t v) {
  modQBObjLib::RequireQBXMLVersion(2);
  CheckModify(false);
  RequireOwner({23, 27, 32, 33, 34, 59});
  m_BillableStatus = v;
}

void txnItemLine::SetInvoiced(Currency v) {
  // Tested directly and not through RequireOwner, so a line without an owner type gets the same
  // error as one with a wrong type.
  if (OwnerType() != 52) RaiseError(err::kPropertyNotForTxnType, msg::kPropertyNotForTxnType);
  CheckModify(false);
  m_Invoiced = v;
}

void txnItemLine::SetIsManuallyClosed(Currency v) {
  if (OwnerType() != 52) RaiseError(err::kPropertyNotForTxnType, msg::kPropertyNotForTxnType);
  CheckModify(false);
  // Stored as a flag: 1, -1 and 0.5 alike count as closed and read back as -1 from
  // IsManuallyClosed.
  m_ManuallyClosed = v != Currency{};
}

void txnItemLine::SetLinkedTxnId(const std::string& v) {
  CheckModify(false);
  linkedTxnId_ = v;
}

void txnItemLine::SetLinkedTxnLineId(const std::string& v) {
  CheckModify(false);
  linkedTxnLineId_ = v;
}

void txnItemLine::SetTaxCode(const std::string& name) {
  modQBObjLib::RequireNonUSVersion(true);
  CheckModify(false);
  TaxCodeRef().SetFullName(name);
}

void txnItemLine::SetCustomer(const std::string& name) {
  CheckModify(false);
  if (!IsPurchaseOwner()) RaiseError(err::kPropertyNotForTxnType, msg::kPropertyNotForTxnType);
  if (name.empty()) {
    CustomerRef().SetFullName("");
    return;
  }
  // The name is resolved on a fresh reference, which replaces the old one after the lookup
  // succeeds; an unknown customer leaves the previous one in place.
  auto ref = schema::NewRef(voListCustomers);
  ref->SetFullName(name);
  if (!ref->Object()) RaiseError(err::kCustomerMissing, msg::kCustomerMissing);
  m_Customer = ref;
}

void txnItemLine::SetOverrideAccount(const std::string& name) {
  RequireOwner({36, 38});
  // The account reference is made before the change check and stored last, so a raise from
  // PostingAccountRef leaves the line as it was.
  auto ref = PostingAccountRef(name);
  CheckModify(false);
  m_OverrideAccount = ref;
}

void txnItemLine::SetSalesTaxCode(const std::string& name) {
  // For the purchase family and owner type 29 a tax code is allowed when CountryNotUSAbove5 holds;
  // otherwise they face the same list as the other owners, which lacks 29.
  if (FamilyOf(OwnerType()) == Family::Purchase || OwnerType() == 29) {
    if (!CountryNotUSAbove5()) RequireOwner({36, 38, 39, 40, 52});
  } else {
    RequireOwner({36, 38, 39, 40, 52});
  }
  CheckModify(false);
  auto ref = schema::NewRef(voListSalesTaxCodes);
  ref->SetFullName(name);
  // An empty name is valid and makes the line non-taxable. Taxability is settled right here, and
  // clearing taxabilityPending_ stops IsTaxable from looking the code up again.
  auto code = name.empty() ? nullptr : std::dynamic_pointer_cast<::Pavimo60::SalesTaxCode>(ref->Object());
  if (!name.empty() && !code) RaiseError(err::kSalesTaxCodeMissing, msg::kSalesTaxCodeMissing);
  isTaxable_ = code && code->IsTaxable();
  taxabilityPending_ = false;
  m_SalesTaxCode = ref;
  RecalcAmount();
  Tell(voEventAmountChange);
}

// A line read from QuickBooks is taxable as the code it was read with says,
// resolved when a total first needs it (not while reading).
bool txnItemLine::IsTaxable() const {
  if (taxabilityPending_) {
    // The mark is dropped before the lookup, so later calls use the stored answer. A missing or
    // unresolved code counts as not taxable.
    taxabilityPending_ = false;
    auto code = m_SalesTaxCode && !m_SalesTaxCode->FullName().empty()
                    ? std::dynamic_pointer_cast<::Pavimo60::SalesTaxCode>(m_SalesTaxCode->Object())
                    : nullptr;
    isTaxable_ = code && code->IsTaxable();
  }
  return isTaxable_;
}

// Chooses between the item's tax code and the header's. A taxable item takes the header's code
// when that has a name, else its own; a non-taxable item keeps its own unless the header's is
// non-taxable too; an item without a code takes the header's if there is one. Taking the header's
// code shares the reference object, so a name set in it later shows on the line as well.
void txnItemLine::ResolveSalesTaxCode() {
  if (S().IsNonUSEdition) return;
  std::shared_ptr<pvItem> item;
  try {
    item = ItemObject();
  } catch (const platform::ComponentError&) {
    return;
  }
  if (!item) return;
  switch (item->ItemType()) {
    case qbItemSubtotal: case qbItemGroup: case qbItemPayment: case qbItemSalesTax:
    case qbItemSalesTaxGroup: case qbItemFixedAsset:
      // Its own empty reference; one it shares with the header stays as it is.
      if (m_SalesTaxCode != HeaderTaxCode()) m_SalesTaxCode = schema::NewRef(voListSalesTaxCodes);
      return;
    default: break;
  }
  auto itemRef = schema::NewRef(voListSalesTaxCodes);
  itemRef->SetFullName(item->SalesTaxCode());
  auto itemCode = std::dynamic_pointer_cast<::Pavimo60::SalesTaxCode>(itemRef->Object());
  const auto& header = HeaderTaxCode();
  if (!itemCode) {
    if (header) m_SalesTaxCode = header;
  } else if (itemCode->IsTaxable()) {
    if (header && !header->FullName().empty()) m_SalesTaxCode = header;
    else SalesTaxCodeRef().SetFullName(itemCode->Name());
  } else {
    auto headerCode = header ? std::dynamic_pointer_cast<::Pavimo60::SalesTaxCode>(header->Object()) : nullptr;
    if (headerCode && !headerCode->IsTaxable()) m_SalesTaxCode = header;
    else m_SalesTaxCode = itemRef;
  }
}

void txnItemLine::SetHeaderTaxCode(std::shared_ptr<pvListObjectRef> ref) {
  // The base stores the reference first, because ResolveSalesTaxCode reads it back through
  // HeaderTaxCode.
  TxnLine::SetHeaderTaxCode(ref);
  ResolveSalesTaxCode();
  if (isGroup_ && m_GroupLines && m_GroupLines->Count() != 0) Members().SetHeaderTaxCode(ref);
}

bool txnItemLine::QueryItemTaxCode(const std::string& name) {
  // An empty name needs no question. Otherwise the handler answers through the text it is given:
  // emptied means no, left filled means yes. With no sink the answer is yes.
  if (name.empty()) return true;
  std::string param = name;
  if (auto* sink = Sink()) {
    voEnumEventTypes id = voEventItemTaxCodeQuery;
    sink->voEvent.Raise(id, param);
  }
  return !param.empty();
}

// A group item: the line becomes the group's line, and the group's member
// lines are made from the item's own group lines.
void txnItemLine::TakeGroupItem(const std::shared_ptr<pvListObjectRef>& ref, pvItem& item, bool purchase) {
  m_Item = ref;
  m_Quantity = 1.0f;
  isGroup_ = true;
  // RecalcAmount knows a group line by this schema; with isGroup_ alone the line would pass for a
  // member and get a zero amount.
  SetSchema(kGroupSchema);
  ClassRef().SetFullName("");
  CustomerRef().SetFullName("");
  m_UnitOfMeasure.clear();
  markupIsPercent_ = true;
  markup_ = 0;
  m_Amount = Currency{};
  m_Description = purchase ? item.PurchaseDescription() : item.SalesDescription();
  // The group's members, from the item's group lines (names and quantities
  // per group), scaled to the group line's quantity.
  auto& members = Members();
  // The sink is in place before the first member is added, and the building mark keeps member
  // events from starting a sum over a half-made group.
  ListenToMembers();
  members.SetBuildingGroup(true);
  // The mark must fall even when an Add raises, or later member changes would be ignored by the
  // group line.
  struct Done {
    txnItemLines& m;
    ~Done() { m.SetBuildingGroup(false); }
  } done{members};
  if (auto* group = dynamic_cast<ItemGroup*>(&item))
    for (const auto& l : group->GroupLines()) {
      const auto& gl = static_cast<const itemGroupLine&>(*l);
      const float perGroup = gl.Quantity();
      // The quantity per group is remembered apart from the member's own quantity: with 3 per
      // group the member starts at 3 x 1 = 3, and SetQuantity(2) on the group line later makes it
      // 3 x 2 = 6.
      auto member = members.Add(gl.Item(), float(static_cast<long double>(perGroup) * m_Quantity));
      member->SetGroupUnitQuantity(perGroup);
    }
}

// An item with a price or cost of its own (service, inventory, non-inventory,
// other charge, assembly, fixed asset), from the owner's side of it.
void txnItemLine::TakePricedItem(const std::shared_ptr<pvListObjectRef>& ref, pvItem& item, qbEnumItemType type,
                                 bool purchase) {
  if (purchase) {
    // A percentage cost is refused on the purchase side before anything of the item is stored.
    if (item.PurchaseCostIsPercent()) RaiseError(err::kAPPercentItem, msg::kAPPercentItem);
    m_Item = ref;
    m_Cost = float(item.PurchaseCost());
    costIsPercent_ = item.PurchaseCostIsPercent();
    m_Description = item.PurchaseDescription();
  } else {
    // The item goes in first because CheckQuantityOnHand looks it up through the line's own
    // reference. A quantity given earlier is kept: a line of 5 stays at 5 with the new rate.
    m_Item = ref;
    m_Cost = float(item.SalesCost());
    costIsPercent_ = item.SalesCostIsPercent();
    m_Description = item.SalesDescription();
    if (!S().IsNonUSEdition) SetSalesTaxCode(item.SalesTaxCode());
    CheckQuantityOnHand();
  }
  if (S().IsNonUSEdition && type != qbItemFixedAsset)
    SetTaxCode(ItemRefField(item, purchase ? "TaxCodeForPurchase" : "TaxCodeForSale"));
}

// A sales-tax item or group: the header is asked whether it may stand in a
// line (the sink heard for the question alone), then the line takes its rate.
void txnItemLine::TakeSalesTaxItem(pvItem& item, qbEnumItemType type, pvEventSink* sink) {
  if (sink) sink->SetDisabled(false);
  // A single tax asks under its own full name, a tax group under its tax code. The answer comes
  // before values are stored, so a refusal leaves the earlier item and rate in place.
  bool ok = QueryItemTaxCode(type == qbItemSalesTax ? item.FullName() : item.SalesTaxCode());
  if (sink) sink->SetDisabled(true);
  if (!ok) RaiseError(err::kTaxItemInHeader, msg::kTaxItemInHeader);
  auto* tax = dynamic_cast<pvItemTax*>(&item);
  m_Description = item.SalesDescription();
  // An item that gives no tax rate counts as 0. For a single tax, the percent mark set next makes
  // Total work out the amount from the taxed base.
  m_Cost = tax ? float(Ld(tax->TaxRate())) : 0.0f;
  costIsPercent_ = true;
  m_Quantity = 1.0f;
}

// Any other item, by its type and the owner's side; the sink hears nothing
// while the values are stored.
void txnItemLine::TakeItem(const std::shared_ptr<pvListObjectRef>& ref, pvItem& item, bool purchase,
                           pvEventSink* sink) {
  // A line that was a group becomes a plain one again, schema included. While a group is being
  // built the flag stays, as the line is then one of its members.
  if (!buildingGroup_) isGroup_ = false;
  if (&Schema() != &kSchema && !isGroup_) SetSchema(kSchema);
  // SetQuantity and SetSalesTaxCode, called further down, announce amount changes of their own;
  // with the sink muted, the header is told at the end of SetItem instead. The guard unmutes the
  // sink on a raise as well.
  if (sink) sink->SetDisabled(true);
  struct Enable {
    pvEventSink* s;
    ~Enable() {
      if (s) s->SetDisabled(false);
    }
  } enable{sink};
  const auto type = item.ItemType();
  switch (type) {
    case qbItemService: case qbItemInventory: case qbItemNonInventory: case qbItemOtherCharge:
    case qbItemAssembly: case qbItemFixedAsset:
      TakePricedItem(ref, item, type, purchase);
      break;
    case qbItemSubtotal:
      m_Item = ref;
      if (auto* sub = dynamic_cast<ItemSubtotal*>(&item)) m_Description = sub->Description();
      m_Quantity = 0;
      m_Cost = 0;
      break;
    case qbItemDiscount:
      if (purchase) RaiseError(err::kUnsupportedItemType, msg::kUnsupportedItemType);
      if (auto* discount = dynamic_cast<ItemDiscount*>(&item)) {
        m_Cost = float(Ld(discount->Amount()));
        costIsPercent_ = discount->AmountIsPercent();
        m_Description = discount->Description();
      }
      m_Quantity = 0;
      m_Item = ref;
      SetSalesTaxCode(item.SalesTaxCode());
      break;
    case qbItemPayment:
      if (purchase || OwnerType() == 40) RaiseError(err::kUnsupportedItemType, msg::kUnsupportedItemType);
      m_Item = ref;
      break;
    case qbItemSalesTax:
    case qbItemSalesTaxGroup:
      if (purchase) RaiseError(err::kUnsupportedItemType, msg::kUnsupportedItemType);
      TakeSalesTaxItem(item, type, sink);
      m_Item = ref;
      break;
    default: RaiseError(err::kUnsupportedItemType, msg::kUnsupportedItemType);
  }
  // Subtotals and discounts can arrive with zero and get one unit, through SetQuantity so that the
  // amount follows. A fixed discount of 10 on a fresh line then holds 10 x 1 = 10 until Total
  // stores it as -10.
  if (m_Quantity == 0) SetQuantity(1.0f);
  // Runs after the item's own code was set, because the header's code may take its place.
  ResolveSalesTaxCode();
}

// The item's values by type and owner side; a group item makes the group's
// member lines from its own group lines.
void txnItemLine::SetItem(const std::string& v) {
  // The name is resolved before the change check, so an unknown item raises while the line and its
  // members are untouched.
  auto ref = schema::NewRef(voListItems);
  ref->SetFullName(v);
  auto item = std::dynamic_pointer_cast<pvItem>(ref->Object());
  if (!item) RaiseError(err::kInvalidItem, msg::kInvalidItem);
  CheckModify(false);
  // Members of an earlier group go whatever the new item is; TakeGroupItem adds to the collection
  // and would otherwise mix old and new.
  if (m_GroupLines) m_GroupLines->ClearForRead();
  const bool purchase = IsPurchaseOwner();
  auto* sink = Sink();
  if (item->ItemType() == qbItemGroup) TakeGroupItem(ref, *item, purchase);
  else TakeItem(ref, *item, purchase, sink);
  // Warns on the sales side about a one-sided item with an expense account; the item stays on the
  // line.
  if (!purchase && !item->HasSalesAndPurchase() && item->ContainsExpenseAccount() && sink)
    sink->Raise(voEventWarning, "1");
  RecalcAmount();
  Tell(voEventAmountChange);
}

bool txnItemLine::ValidateLine() {
  auto errors = Errors();
  // Earlier errors are cleared so the answer speaks for this call alone. A nonzero amount needs an
  // item or an override account; a line with a zero amount passes without either.
  errors->Clear();
  if (m_Amount != Currency{} && OverrideAccountRef().FullName().empty() && ItemRef().FullName().empty())
    errors->Add(err::kLineNeedsItem, "Item", msg::kLineNeedsItem);
  return errors->Count() == 0;
}

}  // namespace Pavimo60
