#include "Pavimo60/sales/txnItemLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/items/ItemDiscount.h"
#include "Pavimo60/items/ItemGroup.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/ItemSubtotal.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvEventSink.h"
#include "Pavimo60/session/pvItem.h"
#include "Pavimo60/session/pvItemTax.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS txnItemLine
PV_RECORD_FIELD_TABLE(PV_TXNITEMLINE_FIELDS)
#undef PV_CLASS

RecordLines& txnItemLine::GroupLines() const {
  if (!m_GroupLines) {
    auto lines = std::make_shared<txnItemLines>(OwnerType());
    lines->SetIsGroupLines(true);
    m_GroupLines = lines;
  }
  return *m_GroupLines;
}

txnItemLines& txnItemLine::Members() const { return static_cast<txnItemLines&>(GroupLines()); }

namespace {

using L = txnItemLine;
const Field& F(L::FieldIndex i) { return L::kFields[i]; }
const L& Line(const Record& r) { return static_cast<const L&>(r); }
constexpr const char* kLineName = "txnItemLine";
constexpr const char* kLinesName = "txnItemLines";

const SessionState& S() { return SessionState::Current(); }
const Currency kV5 = Currency::FromInt(5);
const Currency kV6 = Currency::FromInt(6);
const Currency kV7 = Currency::FromInt(7);

enum class Family { Sales, Purchase, PurchaseOrder, Estimate, None };
Family FamilyOf(std::int32_t owner) {
  switch (owner) {
    case 36: case 38: case 39: case 52: return Family::Sales;
    case 23: case 27: case 32: case 33: case 34: case 59: return Family::Purchase;
    case 29: return Family::PurchaseOrder;
    case 40: return Family::Estimate;
    default: return Family::None;
  }
}
Family Fam(const Record& r) { return FamilyOf(Line(r).OwnerType()); }

// Currency from an extended-precision product, half to even at the fourth decimal.
Currency ToCurrency(long double v) {
  long double scaled = v * 10000.0L;
  long double r = std::nearbyint(scaled);  // the default rounding mode: ties to even
  return Currency::FromRaw(std::int64_t(r));
}
long double Ld(Currency c) { return static_cast<long double>(c.Raw()) / 10000.0L; }

bool CountryNotUSAbove5() { return S().Country != "US" && S().SessionQBXMLVersionNumber > kV5; }
bool UomGate() {
  if (S().SessionQBXMLVersionNumber < kV7 || !S().Company) return false;
  return S().Company->Preferences()->IsUOMEnabled();
}
bool HasLink(const L& l) { return !l.LinkedTxnId().empty() || !l.LinkedTxnLineId().empty(); }
bool NoLinkIds(const Record& r) { return !HasLink(Line(r)); }

}  // namespace

// ---------------------------------------------------------------- bodies

// The conditions and writers of the line's element lists (friend).
struct ItemLineBody {
  static qbEnumItemType Type(const Record& r) { return Line(r).ItemType(); }
  static bool Named(const Record& r) { return !Line(r).Item().empty(); }
  static bool OverrideOnly(const Record& r) {
    return !Named(r) && !Line(r).OverrideAccount().empty();
  }
  static bool Excluded(qbEnumItemType t, std::initializer_list<int> types) {
    for (int x : types)
      if (t == x) return true;
    return false;
  }
  // Sales lines.
  static bool SalesItemRef(const Record& r) { return Fam(r) == Family::Sales && NoLinkIds(r); }
  static bool Sales(const Record& r) { return Fam(r) == Family::Sales; }
  static bool SalesQuantity(const Record& r) {
    if (Fam(r) != Family::Sales || !Line(r).QuantitySet()) return false;
    if (Named(r)) return !Excluded(Type(r), {5, 7, 8, 9, 10, 12});
    return OverrideOnly(r);
  }
  static bool SalesUom(const Record& r) { return SalesQuantity(r) && UomGate(); }
  static bool SalesRate(const Record& r) {
    if (Fam(r) != Family::Sales) return false;
    if (Named(r)) return !Excluded(Type(r), {5, 9, 10});
    return OverrideOnly(r);
  }
  static bool SalesClass(const Record& r) {
    if (Fam(r) != Family::Sales) return false;
    if (Named(r)) return Type(r) != qbItemSubtotal;
    return OverrideOnly(r);
  }
  static bool SalesAmount(const Record& r) {
    if (Fam(r) != Family::Sales) return false;
    if (Named(r)) return Type(r) != qbItemSubtotal && !Line(r).CostIsPercent() && Line(r).AmountSet();
    return OverrideOnly(r);
  }
  static bool SalesTaxCodeRef(const Record& r) {
    if (Fam(r) != Family::Sales) return false;
    bool defaultTax = S().Company && !S().Company->Preferences()->DefaultItemSalesTax().empty();
    return (CountryNotUSAbove5() || defaultTax) && (S().SessionQBXMLVersionNumber > kV5 || !S().IsNonUSEdition);
  }
  static bool SalesOverride(const Record& r) { return Fam(r) == Family::Sales && !Line(r).OverrideAccount().empty(); }
  static bool SalesOrder(const Record& r) { return Line(r).OwnerType() == 52; }
  static bool SalesOrEstimateNonUS(const Record& r) {
    return (Fam(r) == Family::Sales || Fam(r) == Family::Purchase || Fam(r) == Family::PurchaseOrder) &&
           S().IsNonUSEdition;
  }
  static bool LinkFamily(const Record& r) { return Fam(r) == Family::Sales || Fam(r) == Family::Purchase; }
  // Purchase-side lines.
  static bool PurchaseItemRef(const Record& r) { return Fam(r) == Family::Purchase && NoLinkIds(r); }
  static bool Purchase(const Record& r) { return Fam(r) == Family::Purchase; }
  static bool PurchaseValues(const Record& r) {
    return Fam(r) == Family::Purchase && Named(r) && Line(r).ItemObject() && Type(r) != qbItemSubtotal;
  }
  static bool PurchaseUom(const Record& r) { return PurchaseValues(r) && UomGate(); }
  static bool PurchaseSideTaxCode(const Record& r) {
    return (Fam(r) == Family::Purchase || Fam(r) == Family::PurchaseOrder) && CountryNotUSAbove5();
  }
  static bool PurchaseBillable(const Record& r) {
    return Fam(r) == Family::Purchase && Line(r).BillableStatus() != 0;
  }
  // Purchase-order lines.
  static bool PO(const Record& r) { return Fam(r) == Family::PurchaseOrder; }
  static bool POQuantity(const Record& r) { return PO(r) && Line(r).QuantitySet(); }
  static bool POUom(const Record& r) { return PO(r) && UomGate(); }
  // Estimate lines.
  static bool Est(const Record& r) { return Fam(r) == Family::Estimate; }
  static bool EstNamed(const Record& r) { return Est(r) && Named(r); }
  static bool EstQuantity(const Record& r) { return EstNamed(r) && Line(r).QuantitySet(); }
  static bool EstUom(const Record& r) { return EstQuantity(r) && UomGate(); }
  static bool EstAmount(const Record& r) { return EstNamed(r) && Type(r) != qbItemSubtotal; }
  static bool EstUSTax(const Record& r) { return EstNamed(r) && !S().IsNonUSEdition; }
  static bool EstNonUSTax(const Record& r) { return EstNamed(r) && S().IsNonUSEdition; }
  static bool EstMarkup(const Record& r) { return EstNamed(r) && Line(r).Quantity() != 0; }
  static bool SalesOrEstimateRate(const Record& r) { return SalesRate(r) || EstNamed(r); }
  static bool ServiceDated(const Record& r) {
    return (Fam(r) == Family::Sales || PO(r)) && !Line(r).ServiceDate().IsNone();
  }
  static bool RateFamily(const Record& r) { return SalesOrEstimateRate(r) || PO(r); }
  static bool ClassFamily(const Record& r) { return SalesClass(r) || Est(r) || PO(r); }
  static bool AnyAmount(const Record& r) { return SalesAmount(r) || EstAmount(r) || PO(r); }
  // Group lines.
  static bool SalesGroupQuantity(const Record& r) {
    return (Fam(r) == Family::Sales || Est(r)) && Line(r).Quantity() != 1.0f;
  }
  static bool PurchaseGroup(const Record& r) { return Fam(r) == Family::Purchase || PO(r); }
  static bool EstGroupUom(const Record& r) { return Est(r) && Line(r).Quantity() != 1.0f && UomGate(); }

  // Writers.
  static void Rate(const Record& r, xmlBldr& b) {
    const L& l = Line(r);
    // A percentage goes as RatePercent on sales and estimate lines; a
    // purchase order sends Rate whatever the flag.
    if (l.CostIsPercent() && !PO(r)) b.CreateElement("RatePercent", ModConvertDtypes::SingleToFixed5b(l.Cost()));
    else b.CreateElement("Rate", ModConvertDtypes::SingleToFixed5b(l.Cost()));
  }
  static void PurchaseCost(const Record& r, xmlBldr& b) {
    float c = Line(r).Cost();
    b.CreateElement("Cost", (c >= 0 ? " " : "") + platform::DoubleToText(c, 7));
  }
  static void Markup(const Record& r, xmlBldr& b) {
    const L& l = Line(r);
    b.CreateElement(l.MarkupIsPercent() ? "MarkupRatePercent" : "MarkupRate", ModConvertDtypes::SingleToFixed5b(l.Markup()));
  }
  static void ManuallyClosed(const Record& r, xmlBldr& b) {
    b.CreateElement("IsManuallyClosed", ModConvertDtypes::BoolToQBText(Line(r).ManuallyClosed()));
  }
  static void Link(const Record& r, xmlBldr& b) {
    const L& l = Line(r);
    if (l.LinkedTxnId().empty() || l.LinkedTxnLineId().empty()) return;
    b.OpenAggregateOnly("LinkToTxn");
    b.CreateElement("TxnID", l.LinkedTxnId());
    b.CreateElement("TxnLineID", l.LinkedTxnLineId());
    b.EndAggregate("LinkToTxn");
  }
  static void GroupRef(const Record& r, xmlBldr& b) {
    modQBObjLib::WriteListRef(const_cast<L&>(Line(r)).ItemRef(), b, "ItemGroupRef", false, {});
  }
  static void Desc(const Record& r, xmlBldr& b) { b.CreateElement("Desc", Line(r).Description()); }
  static void Received(const Record& r, xmlBldr& b) {
    if (PO(r)) b.CreateElement("ReceivedQuantity", ModConvertDtypes::SingleToFixed5(Line(r).ReceivedQuantity()));
  }
};

namespace {
using B = ItemLineBody;
}

// One list per body kind; each element states the owner families and
// conditions it is written under (the forms of the four families).
#define PV_PLAIN_LINE_BODY                                                                        \
  {.field = &F(L::F_Item), .when = When::Hook, .whenHook = &B::SalesItemRef},                     \
      {.field = &F(L::F_Item), .when = When::Hook, .whenHook = &B::PurchaseItemRef},              \
      {.field = &F(L::F_Item), .when = When::Hook, .whenHook = +[](const Record& r) {             \
         return B::PO(r) || B::Est(r);                                                            \
       }},                                                                                        \
      {.field = &F(L::F_Description)},                                                            \
      {.field = &F(L::F_Quantity), .when = When::Hook, .whenHook = &B::SalesQuantity},            \
      {.field = &F(L::F_UnitOfMeasure), .when = When::Hook, .whenHook = &B::SalesUom},            \
      {.field = &F(L::F_Quantity), .when = When::Hook, .whenHook = &B::PurchaseValues},           \
      {.field = &F(L::F_UnitOfMeasure), .when = When::Hook, .whenHook = &B::PurchaseUom},         \
      {.when = When::Hook, .write = &B::PurchaseCost, .whenHook = &B::PurchaseValues},            \
      {.field = &F(L::F_Amount), .when = When::Hook, .whenHook = &B::PurchaseValues},             \
      {.field = &F(L::F_Customer), .when = When::Hook, .whenHook = &B::Purchase},                 \
      {.field = &F(L::F_Quantity), .when = When::Hook, .whenHook = &B::POQuantity},               \
      {.field = &F(L::F_Quantity), .when = When::Hook, .whenHook = &B::EstQuantity},              \
      {.field = &F(L::F_UnitOfMeasure), .when = When::Hook, .whenHook = &B::POUom},               \
      {.field = &F(L::F_UnitOfMeasure), .when = When::Hook, .whenHook = &B::EstUom},              \
      {.when = When::Hook, .write = &B::Rate, .whenHook = &B::RateFamily},                        \
      {.field = &F(L::F_Class), .when = When::Hook, .whenHook = &B::ClassFamily},                 \
      {.field = &F(L::F_Class), .when = When::Hook, .whenHook = &B::Purchase},                    \
      {.field = &F(L::F_Amount), .when = When::Hook, .whenHook = &B::AnyAmount},                  \
      {.field = &F(L::F_Customer), .when = When::Hook, .whenHook = &B::PO},                       \
      {.field = &F(L::F_ServiceDate), .when = When::Hook, .whenHook = &B::ServiceDated},          \
      {.field = &F(L::F_SalesTaxCode), .when = When::Hook, .whenHook = &B::SalesTaxCodeRef},      \
      {.field = &F(L::F_SalesTaxCode), .when = When::Hook, .whenHook = &B::PurchaseSideTaxCode},  \
      {.field = &F(L::F_SalesTaxCode), .when = When::Hook, .whenHook = &B::EstUSTax},             \
      {.field = &F(L::F_BillableStatus), .when = When::Hook, .whenHook = &B::PurchaseBillable},   \
      {.field = &F(L::F_TaxCode), .when = When::Hook, .whenHook = &B::SalesOrEstimateNonUS},      \
      {.field = &F(L::F_TaxCode), .when = When::Hook, .whenHook = &B::EstNonUSTax},               \
      {.field = &F(L::F_OverrideAccount), .when = When::Hook, .whenHook = &B::SalesOverride},     \
      {.when = When::Hook, .write = &B::ManuallyClosed, .whenHook = &B::SalesOrder},              \
      {.when = When::Hook, .write = &B::Markup, .whenHook = &B::EstMarkup},                       \
      {.field = &F(L::F_Other1), .when = When::Hook, .minVersion = kV6,                           \
       .whenHook = +[](const Record& r) { return !B::Purchase(r); }},                             \
      {.field = &F(L::F_Other2), .when = When::Hook, .minVersion = kV6,                           \
       .whenHook = +[](const Record& r) { return !B::Purchase(r); }},                             \
      {.when = When::Hook, .write = &B::Link, .whenHook = &B::LinkFamily}

namespace {
const Element kPlainAdd[] = {PV_PLAIN_LINE_BODY};
const Element kPlainRet[] = {PV_PLAIN_LINE_BODY, {.write = &B::Received}};

#define PV_GROUP_LINE_HEAD                                                                         \
  {.write = &B::GroupRef},                                                                         \
      {.when = When::Hook, .write = &B::Desc, .whenHook = &B::PurchaseGroup},                      \
      {.field = &F(L::F_Quantity), .when = When::Hook, .whenHook = &B::PurchaseGroup},             \
      {.field = &F(L::F_Quantity), .when = When::Hook, .whenHook = &B::SalesGroupQuantity},        \
      {.field = &F(L::F_UnitOfMeasure), .when = When::Hook, .whenHook = &B::EstGroupUom},          \
      {.field = &F(L::F_ServiceDate), .when = When::Hook, .whenHook = +[](const Record& r) {       \
         return B::PO(r) && !Line(r).ServiceDate().IsNone();                                       \
       }}
const Element kGroupAdd[] = {
    PV_GROUP_LINE_HEAD,
    {.field = &F(L::F_BillableStatus), .when = When::Hook, .whenHook = &B::PurchaseBillable},
};
// Members go only into the echo.
const Element kGroupRet[] = {
    PV_GROUP_LINE_HEAD,
    {.field = &F(L::F_GroupLines)},
    {.field = &F(L::F_BillableStatus), .when = When::Hook, .whenHook = &B::PurchaseBillable},
};
#undef PV_GROUP_LINE_HEAD

const Field* const kReadFields[] = {&LineRecord::kTxnLineID};

constexpr LineNames kLineNames[] = {
    {23, "ItemLine", "ItemGroupLine"},         {27, "ItemLine", "ItemGroupLine"},
    {32, "ItemLine", "ItemGroupLine"},         {33, "ItemLine", "ItemGroupLine"},
    {34, "ItemLine", "ItemGroupLine"},         {59, "ItemLine", "ItemGroupLine"},
    {29, "PurchaseOrderLine", "PurchaseOrderLineGroup"},
    {36, "InvoiceLine", "InvoiceLineGroup"},   {38, "SalesReceiptLine", "SalesReceiptLineGroup"},
    {39, "CreditMemoLine", "CreditMemoLineGroup"}, {40, "EstimateLine", "EstimateLineGroup"},
    {52, "SalesOrderLine", "SalesOrderLineGroup"},
};
}  // namespace
#undef PV_PLAIN_LINE_BODY

// The reader's elements that are not one field each.
bool txnItemLine::ReadHook(Record& r, pugi::xml_node child) {
  auto& l = static_cast<L&>(r);
  std::string_view name = child.name();
  std::string_view text = child.text().get();
  if (name == "TotalAmount") {
    l.m_Amount = ModConvertDtypes::TextToCurrency(text);
  } else if (name == "RatePercent") {
    l.m_Cost = ModConvertDtypes::TextToSingle(text);
    l.costIsPercent_ = true;
  } else if (name == "Rate" || name == "Cost") {
    std::string t(text);
    if (auto p = t.find('%'); p != std::string::npos) {
      t.erase(p, 1);
      l.costIsPercent_ = true;
    }
    l.m_Cost = ModConvertDtypes::TextToSingle(platform::Trim(t));
  } else if (name == "ItemGroupRef") {
    l.ItemRef().FromDom(child);
  } else if (name == "MarkupRate" || name == "MarkupRatePercent") {
    l.markup_ = ModConvertDtypes::TextToSingle(text);
    l.markupIsPercent_ = name == "MarkupRatePercent";
  } else {
    return false;
  }
  return true;
}

// A group's members read from QuickBooks are member lines.
void txnItemLine::AfterRead(Record& r) {
  auto& l = static_cast<L&>(r);
  l.taxabilityPending_ = true;
  if (&l.Schema() != &kGroupSchema) return;
  l.isGroup_ = true;
  // Each member's share of one group, so that a new Quantity of the group
  // scales the members read with it as it scales those a group item made
  // (without it they would all be scaled to 0).
  for (const auto& m : l.GroupLines()) {
    auto& member = static_cast<L&>(*m);
    member.isGroup_ = true;
    if (l.m_Quantity != 0)
      member.groupUnitQuantity_ = float(static_cast<long double>(member.m_Quantity) / l.m_Quantity);
  }
}

const RecordSchema txnItemLine::kSchema{
    .className = kLineName,
    .objectType = voEnumListObjectType(0),
    .read = kReadFields,
    .add = {kPlainAdd},
    .mod = {kPlainAdd},
    .ret = {kPlainRet},
    .rules = {},
    .readHook = &txnItemLine::ReadHook,
    .afterRead = &txnItemLine::AfterRead,
    .fields = txnItemLine::kFields,
    .make = [] { return std::shared_ptr<Record>(txnItemLine::Create()); },
};

const RecordSchema txnItemLine::kGroupSchema{
    .className = kLineName,
    .objectType = voEnumListObjectType(0),
    .read = kReadFields,
    .add = {kGroupAdd},
    .mod = {kGroupAdd},
    .ret = {kGroupRet},
    .rules = {},
    .readHook = &txnItemLine::ReadHook,
    .afterRead = &txnItemLine::AfterRead,
    .fields = txnItemLine::kFields,
    .partsState = PartsState::AnyPart,
    .make = [] {
      auto l = txnItemLine::Create();
      l->SetSchema(kGroupSchema);
      return std::shared_ptr<Record>(l);
    },
};

const LinesSpec txnItemLine::kLinesSpec{&txnItemLine::kSchema, &txnItemLine::kGroupSchema, kLineNames};

std::shared_ptr<txnItemLine> txnItemLine::Create() {
  EnsureLibraryStarted();
  return std::make_shared<txnItemLine>();
}

txnItemLine::txnItemLine() : TxnLine(kSchema) { m_Quantity = 1.0f; }
txnItemLine::~txnItemLine() = default;

// ---------------------------------------------------------------- rules

void txnItemLine::RaiseError(ErrNum number, const char* message) const {
  platform::Raise(number, std::string(src::kClassSetterPrefix) + kLineName, message);
}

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

void txnItemLine::SetIsGroup(bool v) {
  isGroup_ = v;
  if (!v && m_GroupLines) m_GroupLines->ClearForRead();
}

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

// ---------------------------------------------------------------- amounts

void txnItemLine::RecalcAmount() {
  if (isGroup_) {
    m_Amount = m_GroupLines ? Members().Total() : Currency{};
    return;
  }
  const long double q = m_Quantity, c = m_Cost;
  if (OwnerType() == 40) {
    m_Amount = markupIsPercent_ ? ToCurrency(c * q * (markup_ / 100.0L + 1)) : ToCurrency(c * q + markup_);
    return;
  }
  const Currency zero{};
  if (m_Cost == 0 && m_Quantity > 0 && m_Amount > zero) {
    m_Cost = float(Ld(m_Amount) / q);
  } else if (m_Quantity == 0 && m_Cost > 0 && m_Amount > zero) {
    m_Quantity = float(Ld(m_Amount) / c);
  } else {
    m_Amount = ToCurrency(q * c);
  }
}

void txnItemLine::SetAmount(Currency v) {
  CheckModify(false);
  if (ItemType() == qbItemSubtotal) RaiseError(err::kAmountReadOnly, msg::kAmountReadOnly);
  m_Amount = v;
  amountSet_ = true;
  costIsPercent_ = false;
  if (m_Quantity == 0 || m_Quantity == 1.0f) m_Cost = float(Ld(v));
  else m_Cost = float(Ld(v) / static_cast<long double>(m_Quantity));
  RecalcAmount();
  Tell(voEventAmountChange);
}

void txnItemLine::SetQuantity(float q) {
  CheckModify(false);
  m_Quantity = q;
  quantitySet_ = true;
  if (isGroup_ && m_GroupLines) {
    for (const auto& m : GroupLines()) static_cast<L&>(*m).ScaleToGroupQuantity(q);
  } else {
    CheckQuantityOnHand();
  }
  RecalcAmount();
  Tell(voEventAmountChange);
}

void txnItemLine::SetCost(float x) {
  CheckModify(false);
  m_Cost = x;
  RecalcAmount();
  Tell(voEventAmountChange);
}

void txnItemLine::SetCostIsPercent(bool v) {
  if (v) RequireOwner({29, 36, 38, 39, 40});
  CheckModify(false);
  costIsPercent_ = v;
}

void txnItemLine::SetMarkup(float v) {
  if (OwnerType() != 40) RaiseError(err::kMarkupEstimatesOnly, msg::kMarkupEstimatesOnly);
  CheckModify(false);
  markup_ = v;
  RecalcAmount();
  Tell(voEventAmountChange);
}

void txnItemLine::SetMarkupIsPercent(bool v) {
  if (OwnerType() != 40) RaiseError(err::kMarkupEstimatesOnly, msg::kMarkupEstimatesOnly);
  CheckModify(false);
  markupIsPercent_ = v;
}

void txnItemLine::CheckQuantityOnHand() {
  if (IsPurchaseOwner() || ItemRef().FullName().empty()) return;
  if (S().SessionQBXMLVersionNumber <= Currency::FromInt(2)) return;
  auto item = std::dynamic_pointer_cast<ItemInventory>(ItemObject());
  if (!item) return;
  if (float(item->QuantityOnHand() - item->QuantityOnSalesOrder()) >= m_Quantity) return;
  InsuficientQuantity.Raise(item);
  if (auto* sink = Sink()) {
    bool disabled = sink->Disabled();
    sink->SetDisabled(false);
    sink->Raise(voEventNoQuantity, item->FullName());
    sink->SetDisabled(disabled);
  }
}

namespace {
// A reference field of an item by its field name ("TaxCodeForSale"), for the
// item kinds that have it; empty for the others.
std::string ItemRefField(const pvItem& item, std::string_view name) {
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
  if (OwnerType() != 52) RaiseError(err::kPropertyNotForTxnType, msg::kPropertyNotForTxnType);
  CheckModify(false);
  m_Invoiced = v;
}

void txnItemLine::SetIsManuallyClosed(Currency v) {
  if (OwnerType() != 52) RaiseError(err::kPropertyNotForTxnType, msg::kPropertyNotForTxnType);
  CheckModify(false);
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
  auto ref = schema::NewRef(voListCustomers);
  ref->SetFullName(name);
  if (!ref->Object()) RaiseError(err::kCustomerMissing, msg::kCustomerMissing);
  m_Customer = ref;
}

void txnItemLine::SetOverrideAccount(const std::string& name) {
  RequireOwner({36, 38});
  auto ref = PostingAccountRef(name);
  CheckModify(false);
  m_OverrideAccount = ref;
}

void txnItemLine::SetSalesTaxCode(const std::string& name) {
  if (FamilyOf(OwnerType()) == Family::Purchase || OwnerType() == 29) {
    if (!CountryNotUSAbove5()) RequireOwner({36, 38, 39, 40, 52});
  } else {
    RequireOwner({36, 38, 39, 40, 52});
  }
  CheckModify(false);
  auto ref = schema::NewRef(voListSalesTaxCodes);
  ref->SetFullName(name);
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
    taxabilityPending_ = false;
    auto code = m_SalesTaxCode && !m_SalesTaxCode->FullName().empty()
                    ? std::dynamic_pointer_cast<::Pavimo60::SalesTaxCode>(m_SalesTaxCode->Object())
                    : nullptr;
    isTaxable_ = code && code->IsTaxable();
  }
  return isTaxable_;
}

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
  TxnLine::SetHeaderTaxCode(ref);
  ResolveSalesTaxCode();
  if (isGroup_ && m_GroupLines && m_GroupLines->Count() != 0) Members().SetHeaderTaxCode(ref);
}

bool txnItemLine::QueryItemTaxCode(const std::string& name) {
  if (name.empty()) return true;
  std::string param = name;
  if (auto* sink = Sink()) {
    voEnumEventTypes id = voEventItemTaxCodeQuery;
    sink->voEvent.Raise(id, param);
  }
  return !param.empty();
}

// The item's values by type and owner side; a group item makes the group's
// member lines from its own group lines.
void txnItemLine::SetItem(const std::string& v) {
  auto ref = schema::NewRef(voListItems);
  ref->SetFullName(v);
  auto item = std::dynamic_pointer_cast<pvItem>(ref->Object());
  if (!item) RaiseError(err::kInvalidItem, msg::kInvalidItem);
  CheckModify(false);
  if (m_GroupLines) m_GroupLines->ClearForRead();
  const bool purchase = IsPurchaseOwner();
  const auto type = item->ItemType();
  auto* sink = Sink();
  if (type == qbItemGroup) {
    m_Item = ref;
    m_Quantity = 1.0f;
    isGroup_ = true;
    SetSchema(kGroupSchema);
    ClassRef().SetFullName("");
    CustomerRef().SetFullName("");
    m_UnitOfMeasure.clear();
    markupIsPercent_ = true;
    markup_ = 0;
    m_Amount = Currency{};
    m_Description = purchase ? item->PurchaseDescription() : item->SalesDescription();
    // The group's members, from the item's group lines (names and quantities
    // per group), scaled to the group line's quantity.
    auto& members = Members();
    members.SetBuildingGroup(true);
    struct Done {
      txnItemLines& m;
      ~Done() { m.SetBuildingGroup(false); }
    } done{members};
    if (auto group = std::dynamic_pointer_cast<ItemGroup>(item))
      for (const auto& l : group->GroupLines()) {
        const auto& gl = static_cast<const itemGroupLine&>(*l);
        const float perGroup = gl.Quantity();
        auto member = members.Add(gl.Item(), float(static_cast<long double>(perGroup) * m_Quantity));
        member->SetGroupUnitQuantity(perGroup);
      }
  } else {
    if (!buildingGroup_) isGroup_ = false;
    if (&Schema() != &kSchema && !isGroup_) SetSchema(kSchema);
    if (sink) sink->SetDisabled(true);
    struct Enable {
      pvEventSink* s;
      ~Enable() {
        if (s) s->SetDisabled(false);
      }
    } enable{sink};
    switch (type) {
      case qbItemService: case qbItemInventory: case qbItemNonInventory: case qbItemOtherCharge:
      case qbItemAssembly: case qbItemFixedAsset:
        if (purchase) {
          if (item->PurchaseCostIsPercent()) RaiseError(err::kAPPercentItem, msg::kAPPercentItem);
          m_Item = ref;
          m_Cost = float(item->PurchaseCost());
          costIsPercent_ = item->PurchaseCostIsPercent();
          m_Description = item->PurchaseDescription();
        } else {
          m_Item = ref;
          m_Cost = float(item->SalesCost());
          costIsPercent_ = item->SalesCostIsPercent();
          m_Description = item->SalesDescription();
          if (!S().IsNonUSEdition) SetSalesTaxCode(item->SalesTaxCode());
          CheckQuantityOnHand();
        }
        if (S().IsNonUSEdition && type != qbItemFixedAsset)
          SetTaxCode(ItemRefField(*item, purchase ? "TaxCodeForPurchase" : "TaxCodeForSale"));
        break;
      case qbItemSubtotal:
        m_Item = ref;
        if (auto sub = std::dynamic_pointer_cast<ItemSubtotal>(item)) m_Description = sub->Description();
        m_Quantity = 0;
        m_Cost = 0;
        break;
      case qbItemDiscount:
        if (purchase) RaiseError(err::kUnsupportedItemType, msg::kUnsupportedItemType);
        if (auto discount = std::dynamic_pointer_cast<ItemDiscount>(item)) {
          m_Cost = float(Ld(discount->Amount()));
          costIsPercent_ = discount->AmountIsPercent();
          m_Description = discount->Description();
        }
        m_Quantity = 0;
        m_Item = ref;
        SetSalesTaxCode(item->SalesTaxCode());
        break;
      case qbItemPayment:
        if (purchase || OwnerType() == 40) RaiseError(err::kUnsupportedItemType, msg::kUnsupportedItemType);
        m_Item = ref;
        break;
      case qbItemSalesTax:
      case qbItemSalesTaxGroup: {
        if (purchase) RaiseError(err::kUnsupportedItemType, msg::kUnsupportedItemType);
        if (sink) sink->SetDisabled(false);
        bool ok = QueryItemTaxCode(type == qbItemSalesTax ? item->FullName() : item->SalesTaxCode());
        if (sink) sink->SetDisabled(true);
        if (!ok) RaiseError(err::kTaxItemInHeader, msg::kTaxItemInHeader);
        auto tax = std::dynamic_pointer_cast<pvItemTax>(item);
        m_Item = ref;
        m_Description = item->SalesDescription();
        m_Cost = tax ? float(Ld(tax->TaxRate())) : 0.0f;
        costIsPercent_ = true;
        m_Quantity = 1.0f;
        break;
      }
      default: RaiseError(err::kUnsupportedItemType, msg::kUnsupportedItemType);
    }
    if (m_Quantity == 0) SetQuantity(1.0f);
    ResolveSalesTaxCode();
  }
  if (!purchase && !item->HasSalesAndPurchase() && item->ContainsExpenseAccount() && sink)
    sink->Raise(voEventWarning, "1");
  RecalcAmount();
  Tell(voEventAmountChange);
}

bool txnItemLine::ValidateLine() {
  auto errors = Errors();
  errors->Clear();
  if (m_Amount != Currency{} && OverrideAccountRef().FullName().empty() && ItemRef().FullName().empty())
    errors->Add(err::kLineNeedsItem, "Item", msg::kLineNeedsItem);
  return errors->Count() == 0;
}

// ---------------------------------------------------------------- grid editing

namespace {

// A Single as its shortest text says it, so 12.5f and 0.1f round as written.
double Shortest(float v) {
  auto d = platform::ParseDouble(platform::DoubleToText(v, 7));
  return d ? *d : double(v);
}
std::string Fixed2(float v) { return platform::FormatFixed(Shortest(v), 2); }
std::string Standard(float v) { return ModConvertDtypes::CurrencyToGrouped(Currency::FromDouble(Shortest(v))); }

// A typed number as the grid shows it, without its grouping marks.
std::string Ungrouped(std::string_view text) { return platform::ReplaceAll(platform::Trim(text), ",", ""); }

// The leading numeric value of a text: "12.5 off" gives 12.5, an empty or
// non-numeric text 0.
double LeadingNumber(std::string_view text) {
  std::string s = Ungrouped(text);
  const char* p = s.c_str();
  if (*p == '+') ++p;
  double v = 0;
  std::from_chars(p, s.c_str() + s.size(), v);
  return v;
}

bool OneOf(qbEnumItemType t, std::initializer_list<int> types) {
  for (int x : types)
    if (t == x) return true;
  return false;
}

}  // namespace

std::string txnItemLine::FormatQuantity(float q) {
  // Digits without the padding of the fixed form: no leading zeros, no
  // trailing decimal zeros.
  std::string s = platform::FormatFixed(Shortest(q), 5);
  std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  std::size_t lead = start;
  while (lead < s.size() && s[lead] == '0') ++lead;
  s.erase(start, lead - start);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-") s.clear();
  return ModConvertDtypes::GroupThousands(s);
}

bool txnItemLine::FieldCanBeUpdated(std::int32_t fld) const {
  if (S().SessionQBXMLVersionNumber < Currency::FromRaw(21000) && ObjectState() != voObjectStateNew) return false;
  const auto type = ItemType();
  if (type == qbItemEmpty) return true;
  const bool member = IsGroupMemberLine();
  switch (fld) {
    case voFldTxnItem:
    case voFldTxnDescription: return !member;
    case voFldTxnQuantity:
      if (OneOf(type, {qbItemService, qbItemNonInventory, qbItemOtherCharge})) {
        auto item = ItemObject();
        return !(item && item->SalesCostIsPercent());
      }
      return OneOf(type, {qbItemInventory, qbItemGroup, qbItemAssembly});
    case voFldTxnCost:
      return OneOf(type, {qbItemService, qbItemInventory, qbItemNonInventory, qbItemOtherCharge, qbItemDiscount,
                          qbItemAssembly});
    case voFldTxnServiceDate:
    case voFldTxnClass: return type != qbItemSubtotal && !member;
    case voFldTxnAmount: return type != qbItemSubtotal && !isGroup_;
    case voFldTxnTax:
      return !OneOf(type, {qbItemSubtotal, qbItemGroup, qbItemPayment, qbItemSalesTax, qbItemSalesTaxGroup});
    case voFldTxnMarkup:
      return OwnerType() == 40 && OneOf(type, {qbItemService, qbItemInventory, qbItemNonInventory,
                                               qbItemOtherCharge, qbItemAssembly});
    case voFldTxnCustomer: return IsPurchaseOwner();
    default: return true;
  }
}

std::string txnItemLine::FieldDisplayString(std::int32_t fld) const {
  const auto type = ItemType();
  const bool noItem = type == qbItemEmpty;
  switch (fld) {
    case voFldTxnItem: return ItemRef().FullName();
    case voFldTxnQuantity:
      if (OneOf(type, {qbItemService, qbItemNonInventory, qbItemOtherCharge}))
        return costIsPercent_ || !quantitySet_ ? std::string() : FormatQuantity(m_Quantity);
      if (OneOf(type, {qbItemInventory, qbItemGroup, qbItemAssembly}) || (noItem && m_Quantity != 1.0f))
        return quantitySet_ ? FormatQuantity(m_Quantity) : std::string();
      if (quantitySet_) return platform::DoubleToText(m_Quantity, 7);
      return m_Quantity != 0 && m_Quantity != 1.0f ? FormatQuantity(m_Quantity) : std::string();
    case voFldTxnDescription: return m_Description;
    case voFldTxnCost:
      if (costIsPercent_) return Fixed2(m_Cost) + "%";
      if (OneOf(type, {qbItemSubtotal, qbItemGroup, qbItemPayment}) || (noItem && m_Cost == 0)) return {};
      return Standard(m_Cost);
    case voFldTxnServiceDate: {
      if (type == qbItemSubtotal || m_ServiceDate.IsNone()) return {};
      auto p = m_ServiceDate.Parts();
      auto two = [](int v) { return std::string(v < 10 ? "0" : "") + platform::IntToText(v); };
      return two(p.month) + "/" + two(p.day) + "/" + platform::IntToText(p.year);
    }
    case voFldTxnClass: return OneOf(type, {qbItemSubtotal, qbItemGroup}) ? std::string() : ClassRef().FullName();
    case voFldTxnAmount:
      return m_Amount == Currency{} && noItem ? std::string() : ModConvertDtypes::CurrencyToGrouped(m_Amount);
    case voFldTxnTax:
      if (noItem || OneOf(type, {qbItemSubtotal, qbItemPayment, qbItemSalesTax, qbItemSalesTaxGroup})) return {};
      return SalesTaxCodeRef().FullName();
    case voFldTxnMarkup:
      if (markupIsPercent_) return Fixed2(markup_) + "%";
      if (OneOf(type, {qbItemSubtotal, qbItemGroup, qbItemSalesTax, qbItemSalesTaxGroup}) || (noItem && m_Cost == 0))
        return {};
      return Fixed2(markup_);
    case voFldTxnCustomer: return CustomerRef().FullName();
    default: return {};
  }
}

bool txnItemLine::FieldUpdate(std::int32_t fld, std::string& data) {
  if (data == FieldDisplayString(fld)) return false;
  const bool percent = !data.empty() && data.back() == '%';
  switch (fld) {
    case voFldTxnItem: SetItem(data); break;
    case voFldTxnQuantity:
      if (data.empty()) {
        SetQuantity(1.0f);
        quantitySet_ = false;
      } else {
        std::string number = Ungrouped(data);
        if (number.empty() || number.back() == '%') platform::vb::RaiseVb(platform::vb::kTypeMismatch);
        SetQuantity(ModConvertDtypes::TextToSingle(number));
      }
      break;
    case voFldTxnDescription: SetDescription(data); break;
    case voFldTxnCost: {
      // The number is read first, so a text that is none changes nothing.
      std::string number = Ungrouped(std::string_view(data).substr(0, data.size() - (percent ? 1 : 0)));
      if (number.empty()) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
      const float cost = ModConvertDtypes::TextToSingle(number);
      const bool zero = ModConvertDtypes::TextToCurrency(number) == Currency{};
      SetCostIsPercent(percent);
      if (percent) data.pop_back();
      if (zero) m_Amount = Currency{};
      SetCost(cost);
      break;
    }
    case voFldTxnServiceDate:
      if (data.empty()) {
        SetServiceDate(platform::OleDate());
      } else {
        auto d = platform::ParseGeneralDate(platform::Trim(data));
        if (!d || d->DatePart().IsNone()) RaiseError(err::kInvalidDateFormat, msg::kInvalidDateFormat);
        SetServiceDate(d->DatePart());
      }
      break;
    case voFldTxnClass: SetClass(data); break;
    case voFldTxnAmount: SetAmount(Currency::FromDouble(LeadingNumber(data))); break;
    case voFldTxnTax: SetSalesTaxCode(data); break;
    case voFldTxnMarkup:
      SetMarkupIsPercent(percent);
      SetMarkup(float(LeadingNumber(data)));
      break;
    case voFldTxnCustomer: SetCustomer(data); break;
    default: break;
  }
  return true;
}

// ---------------------------------------------------------------- the collection

txnItemLines::txnItemLines(std::int32_t ownerType) : TxnLines(txnItemLine::kLinesSpec, ownerType) {}

std::shared_ptr<txnItemLine> txnItemLines::Item(std::size_t position) const {
  return std::static_pointer_cast<txnItemLine>(LineAt(position));
}

std::shared_ptr<txnItemLine> txnItemLines::Add(const std::string& Item, float Quantity, const std::string& Description,
                                               const std::string& Class, const std::string& Customer,
                                               const std::string& UnitOfMeasure, platform::OleDate ServiceDate,
                                               std::size_t BeforeIndex) {
  BeginAdd();
  auto line = std::static_pointer_cast<txnItemLine>(RecordLines::Add(false, BeforeIndex));
  line->SetIsGroup(IsGroupLines());
  line->SetBuildingGroup(BuildingGroup());
  try {
    if (!Class.empty()) line->SetClass(Class);
    if (!UnitOfMeasure.empty()) line->SetUnitOfMeasure(UnitOfMeasure);
    if (!Customer.empty()) line->SetCustomer(Customer);
    if (Quantity != 0) line->SetQuantity(Quantity);
    if (!Item.empty()) line->SetItem(Item);
    if (!ServiceDate.IsNone()) line->SetServiceDate(ServiceDate);
    if (!Description.empty()) line->SetDescription(Description);
  } catch (...) {
    // A let that raises leaves the line out.
    AbandonAdd(line);
    throw;
  }
  line->SetBuildingGroup(false);
  EndAdd();
  return line;
}

Currency txnItemLines::Total() {
  Currency t, tt, above, base;
  for (const auto& l : *this) {
    auto& line = static_cast<txnItemLine&>(*l);
    const auto type = line.ItemType();
    if (type == qbItemEmpty) continue;
    auto amount = line.Amount();
    switch (type) {
      case qbItemInventory: case qbItemAssembly: case qbItemFixedAsset:
      case qbItemService: case qbItemNonInventory: case qbItemOtherCharge: {
        if (type != qbItemInventory && type != qbItemAssembly && type != qbItemFixedAsset) {
          auto item = line.ItemObject();
          if (!line.IsPurchaseOwner() && item && item->SalesCostIsPercent()) {
            amount = ToCurrency(Ld(above) * line.Cost() / 100.0L);
            line.StoreAmount(amount);
          }
        }
        t = t + amount;
        above = amount;
        if (line.IsTaxable()) {
          tt = tt + amount;
          base = amount;
        } else {
          base = Currency{};
        }
        break;
      }
      case qbItemSubtotal:
        line.StoreAmount(t);
        above = t;
        base = t;
        break;
      case qbItemGroup: {
        Currency g;
        for (const auto& m : line.Members()) {
          auto& member = static_cast<txnItemLine&>(*m);
          auto mt = member.ItemType();
          Currency ma;
          if (mt >= qbItemService && mt <= qbItemOtherCharge) {
            ma = ToCurrency(static_cast<long double>(member.Cost()) * member.Quantity());
            member.StoreAmount(ma);
            g = g + ma;
            if (member.IsTaxable()) tt = tt + ma;
          } else if (mt == qbItemSubtotal) {
            ma = g;
            member.StoreAmount(g);
          }
          base = member.IsTaxable() ? ma : Currency{};
        }
        line.StoreAmount(g);
        t = t + g;
        above = g;
        break;
      }
      case qbItemDiscount:
        amount = line.CostIsPercent() ? ToCurrency(-(Ld(above) * line.Cost()) / 100.0L)
                                      : ToCurrency(-static_cast<long double>(line.Cost()));
        line.StoreAmount(amount);
        t = t + amount;
        above = amount;
        // A taxable discount lowers the taxable total and the base the tax
        // line below it taxes.
        if (line.IsTaxable()) {
          tt = tt + amount;
          base = base + amount;
        }
        break;
      case qbItemPayment:
        t = t - amount;
        above = Currency{} - amount;
        break;
      case qbItemSalesTax: {
        if (line.CostIsPercent()) {
          auto tax = std::dynamic_pointer_cast<pvItemTax>(line.ItemObject());
          amount = tax ? ToCurrency(Ld(tax->TaxRate()) / 100.0L * Ld(base)) : Currency{};
          line.StoreAmount(amount);
        }
        t = t + amount;
        above = amount;
        break;
      }
      case qbItemSalesTaxGroup: {
        auto tax = std::dynamic_pointer_cast<pvItemTax>(line.ItemObject());
        amount = tax ? tax->CalculateTax(base) : Currency{};
        line.StoreAmount(amount);
        t = t + amount;
        above = amount;
        break;
      }
      default: modQBObjLib::RaiseObjectError(kLinesName, msg::kUnknownItemTypeLower);
    }
  }
  taxableTotal_ = tt;
  return t;
}

}  // namespace Pavimo60
