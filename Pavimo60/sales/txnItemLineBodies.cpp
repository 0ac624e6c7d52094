/*
 * Turns one item line of a transaction into qbXML elements and takes such a line back in. Writing
 * is table driven: the element lists pair a field or a small writer with a condition, and the
 * conditions combine the family of the owning transaction, the item's type, what is set on the
 * line, and the session's qbXML version, edition and company preferences. Plain lines and group
 * lines share one class and differ by schema. On reading, ReadHook stores elements that need more
 * than a one-to-one copy, and AfterRead then completes the line and, for a group, its members.
 */
#include "Pavimo60/sales/txnItemLine.h"

#include <string_view>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/items/ItemSubtotal.h"
#include "Pavimo60/sales/txnItemLineShared.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

using namespace item_line;

#define PV_CLASS txnItemLine
PV_RECORD_FIELD_TABLE(PV_TXNITEMLINE_FIELDS)
#undef PV_CLASS

namespace {

// The family depends on the owner type alone, so a line belongs to exactly one. The element lists
// rely on this: conditions for different families can never hold together.
Family Fam(const Record& r) { return FamilyOf(Line(r).OwnerType()); }
// Compared with the session version in different ways: the tax code condition needs more than 5,
// so 5 itself does not pass, while UomGate rejects only what is below 7, so 7 does pass. These
// constants must stay above the element lists, because objects at namespace scope in one file are
// initialized in order and the lists use kV6.
const Currency kV5 = Currency::FromInt(5);
const Currency kV6 = Currency::FromInt(6);
const Currency kV7 = Currency::FromInt(7);

// Shared by the unit of measure conditions. The null test on the company has to come before the
// preferences are read; without a company the answer is simply no.
bool UomGate() {
  if (S().SessionQBXMLVersionNumber < kV7 || !S().Company) return false;
  return S().Company->Preferences()->IsUOMEnabled();
}
// One of the two ids is enough to count as linked, and a linked sales or purchase line leaves out
// its item reference. The Link writer is stricter and needs both ids.
bool HasLink(const L& l) { return !l.LinkedTxnId().empty() || !l.LinkedTxnLineId().empty(); }
bool NoLinkIds(const Record& r) { return !HasLink(Line(r)); }

}  // namespace


// ---------------------------------------------------------------- bodies

// The conditions and writers of the line's element lists (friend).
struct ItemLineBody {
  static qbEnumItemType Type(const Record& r) { return Line(r).ItemType(); }
  static bool Named(const Record& r) { return !Line(r).Item().empty(); }
  // A line without an item that still names an override account. The sales conditions let such a
  // line carry quantity, rate, class and amount; with neither item nor account, none of those four
  // is written.
  static bool OverrideOnly(const Record& r) {
    return !Named(r) && !Line(r).OverrideAccount().empty();
  }
  // Compares the item type with plain numbers, so the lists passed in must follow the numbering of
  // qbEnumItemType. An empty list excludes nothing.
  static bool Excluded(qbEnumItemType t, std::initializer_list<int> types) {
    for (int x : types)
      if (t == x) return true;
    return false;
  }
  // Sales lines.
  static bool SalesItemRef(const Record& r) { return Fam(r) == Family::Sales && NoLinkIds(r); }
  static bool Sales(const Record& r) { return Fam(r) == Family::Sales; }
  // The quantity must have been set explicitly, even on an override-only line. SalesUom builds on
  // this, so a sales line never sends a unit without its quantity.
  static bool SalesQuantity(const Record& r) {
    if (Fam(r) != Family::Sales || !Line(r).QuantitySet()) return false;
    if (Named(r)) return !Excluded(Type(r), {5, 7, 8, 9, 10, 12});
    return OverrideOnly(r);
  }
  static bool SalesUom(const Record& r) { return SalesQuantity(r) && UomGate(); }
  // The excluded types are fewer than for SalesQuantity, and QuantitySet is not asked. An item of
  // type 7, 8 or 12 can therefore send a rate while its quantity is held back.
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
  // With a named item the amount is left out when the cost is a percentage or when no amount was
  // set. An override-only line skips both tests and sends its amount regardless.
  static bool SalesAmount(const Record& r) {
    if (Fam(r) != Family::Sales) return false;
    if (Named(r)) return Type(r) != qbItemSubtotal && !Line(r).CostIsPercent() && Line(r).AmountSet();
    return OverrideOnly(r);
  }
  static bool SalesTaxCodeRef(const Record& r) {
    if (Fam(r) != Family::Sales) return false;
    // Two separate conditions must hold. First, either CountryNotUSAbove5 is true or the company
    // has a default item sales tax. Second, the version is above 5 or the edition is the US one.
    // With a default tax at version 5, a US session writes the code and a non-US session does not;
    // at version 6 both do.
    bool defaultTax = S().Company && !S().Company->Preferences()->DefaultItemSalesTax().empty();
    return (CountryNotUSAbove5() || defaultTax) && (S().SessionQBXMLVersionNumber > kV5 || !S().IsNonUSEdition);
  }
  static bool SalesOverride(const Record& r) { return Fam(r) == Family::Sales && !Line(r).OverrideAccount().empty(); }
  static bool SalesOrder(const Record& r) { return Line(r).OwnerType() == 52; }
  // Covers sales, purchase and purchase order lines, not estimates, whatever the name suggests.
  // Estimates go through EstNonUSTax, which also requires an item on the line.
  static bool SalesOrEstimateNonUS(const Record& r) {
    return (Fam(r) == Family::Sales || Fam(r) == Family::Purchase || Fam(r) == Family::PurchaseOrder) &&
           S().IsNonUSEdition;
  }
  static bool LinkFamily(const Record& r) { return Fam(r) == Family::Sales || Fam(r) == Family::Purchase; }
  // Purchase-side lines.
  static bool PurchaseItemRef(const Record& r) { return Fam(r) == Family::Purchase && NoLinkIds(r); }
  static bool Purchase(const Record& r) { return Fam(r) == Family::Purchase; }
  // One condition governs quantity, cost and amount on purchase lines, so they appear or disappear
  // together; the unit additionally needs UomGate. Having an item reference is not enough, as the
  // item object must be there too, and subtotals are ruled out.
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
  // Unlike the sales and estimate versions, this does not depend on the quantity being set, so a
  // purchase order line can send a unit alone.
  static bool POUom(const Record& r) { return PO(r) && UomGate(); }
  // Estimate lines.
  static bool Est(const Record& r) { return Fam(r) == Family::Estimate; }
  static bool EstNamed(const Record& r) { return Est(r) && Named(r); }
  static bool EstQuantity(const Record& r) { return EstNamed(r) && Line(r).QuantitySet(); }
  static bool EstUom(const Record& r) { return EstQuantity(r) && UomGate(); }
  static bool EstAmount(const Record& r) { return EstNamed(r) && Type(r) != qbItemSubtotal; }
  static bool EstUSTax(const Record& r) { return EstNamed(r) && !S().IsNonUSEdition; }
  static bool EstNonUSTax(const Record& r) { return EstNamed(r) && S().IsNonUSEdition; }
  // Tests for a quantity other than zero rather than for one that was set, so an explicit 0 sends
  // the quantity but no markup.
  static bool EstMarkup(const Record& r) { return EstNamed(r) && Line(r).Quantity() != 0; }
  static bool SalesOrEstimateRate(const Record& r) { return SalesRate(r) || EstNamed(r); }
  static bool ServiceDated(const Record& r) {
    return (Fam(r) == Family::Sales || PO(r)) && !Line(r).ServiceDate().IsNone();
  }
  // This and the next two conditions join several families so that one list entry serves them all.
  // Since a line has one family, at most one operand can be true.
  static bool RateFamily(const Record& r) { return SalesOrEstimateRate(r) || PO(r); }
  static bool ClassFamily(const Record& r) { return SalesClass(r) || Est(r) || PO(r); }
  static bool AnyAmount(const Record& r) { return SalesAmount(r) || EstAmount(r) || PO(r); }
  // Group lines.
  static bool SalesGroupQuantity(const Record& r) {
    // A quantity of exactly 1 is left out for sales and estimate groups, so 1 writes nothing and 2
    // writes the element. Purchase and purchase order groups send theirs even when it is 1,
    // through PurchaseGroup.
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
    // Zero and positive costs go out with a leading space, negative ones without. ReadHook trims
    // the text of a Cost element before converting it, so the space does not matter on the way
    // back.
    float c = Line(r).Cost();
    b.CreateElement("Cost", platform::Concat({c >= 0 ? " " : "", platform::DoubleToText(c, 7)}));
  }
  static void Markup(const Record& r, xmlBldr& b) {
    const L& l = Line(r);
    // The percent flag travels in the element's name, not in its value; ReadHook recovers it from
    // the same two names.
    b.CreateElement(l.MarkupIsPercent() ? "MarkupRatePercent" : "MarkupRate", ModConvertDtypes::SingleToFixed5b(l.Markup()));
  }
  static void ManuallyClosed(const Record& r, xmlBldr& b) {
    b.CreateElement("IsManuallyClosed", ModConvertDtypes::BoolToQBText(Line(r).ManuallyClosed()));
  }
  static void Link(const Record& r, xmlBldr& b) {
    const L& l = Line(r);
    // LinkFamily checks only the family, so the ids are tested here. Returning before the
    // aggregate is opened avoids an empty or half-filled LinkToTxn.
    if (l.LinkedTxnId().empty() || l.LinkedTxnLineId().empty()) return;
    b.OpenAggregateOnly("LinkToTxn");
    b.CreateElement("TxnID", l.LinkedTxnId());
    b.CreateElement("TxnLineID", l.LinkedTxnLineId());
    b.EndAggregate("LinkToTxn");
  }
  static void GroupRef(const Record& r, xmlBldr& b) {
    // The name is given explicitly because a group line refers to its item as ItemGroupRef, which
    // ReadHook accepts and loads into the same ItemRef. The cast serves only to reach ItemRef from
    // a const record; no member of the line is assigned here.
    modQBObjLib::WriteListRef(const_cast<L&>(Line(r)).ItemRef(), b, "ItemGroupRef", false, {});
  }
  static void Desc(const Record& r, xmlBldr& b) { b.CreateElement("Desc", Line(r).Description()); }
  static void Received(const Record& r, xmlBldr& b) {
    // Tests the family inside the writer because its list entry has no condition; on other
    // families it writes nothing.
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
// Several fields occur more than once, at different positions for different families; Customer,
// for example, comes before the rate for purchases and after the amount for purchase orders.
// Conditions on entries for the same field must stay mutually exclusive, or a line would send that
// element twice. ReceivedQuantity is added only to the list used for the echo.
const Element kPlainAdd[] = {PV_PLAIN_LINE_BODY};
const Element kPlainRet[] = {PV_PLAIN_LINE_BODY, {.write = &B::Received}};

// Shared start of both group lists. The two Quantity entries cover different families, so only one
// can apply: purchase side without regard to the value, sales and estimates only when it is not 1.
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

// Each row gives an owner type, the element name of a plain line and that of a group line. Owner
// type 52, for instance, is the value SalesOrder tests for, and its lines are SalesOrderLine and
// SalesOrderLineGroup. Six owner types share the generic ItemLine names.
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
  // Returns true when the element was stored here and false when its name is not one of these.
  // Name and text are views into the parsed document, so they are valid only while that document
  // lives, and anything kept has to be converted or copied.
  auto& l = static_cast<L&>(r);
  std::string_view name = child.name();
  std::string_view text = child.text().get();
  if (name == "TotalAmount") {
    // TotalAmount lands in the same member as the line's amount, so a total is read like any other
    // amount afterwards.
    l.m_Amount = ModConvertDtypes::TextToCurrency(text);
  } else if (name == "RatePercent") {
    l.m_Cost = ModConvertDtypes::TextToSingle(text);
    l.costIsPercent_ = true;
  } else if (name == "Rate" || name == "Cost") {
    // A rate may carry its percent sign in the text, so a copy is made that can be edited. For
    // "12.5%" the sign is erased, the flag is set and 12.5 is stored, the same result as a
    // RatePercent element holding 12.5.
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
    // Assigned for both names, so a plain MarkupRate also resets a flag left from before.
    l.markupIsPercent_ = name == "MarkupRatePercent";
  } else {
    return false;
  }
  return true;
}

// A group's members read from QuickBooks are member lines.
void txnItemLine::AfterRead(Record& r) {
  auto& l = static_cast<L&>(r);
  // Set before the group test, so it applies to plain and group lines alike.
  l.taxabilityPending_ = true;
  // Both kinds of line are the same class with the same class name, so the address of the schema
  // is what tells a group apart.
  if (&l.Schema() != &kGroupSchema) return;
  l.isGroup_ = true;
  // Each member's share of one group, so that a new Quantity of the group
  // scales the members read with it as it scales those a group item made
  // (without it they would all be scaled to 0).
  for (const auto& m : l.GroupLines()) {
    auto& member = static_cast<L&>(*m);
    member.isGroup_ = true;
    // Guards the division; in a group of quantity 0 the members keep whatever share they had.
    // Otherwise a group of 2 with a member of 6 gives a share of 3, so a later group quantity of 5
    // would make that member 15. Dividing as long double means rounding to float happens once, at
    // the end.
    if (l.m_Quantity != 0)
      member.groupUnitQuantity_ = float(static_cast<long double>(member.m_Quantity) / l.m_Quantity);
  }
  // Comes after the loop, so the members are already marked and have their shares before the group
  // begins listening to them.
  l.ListenToMembers();
}

// Add and mod requests use the same list; only the echo differs. Fields, read hook and after-read
// step are shared with the group schema, so a change to either function affects both kinds of
// line.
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

// The group counterpart of kSchema. Its echo list includes the member lines, while the list used
// for add and mod does not, so the members of a group are not sent in a request.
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
      // The schema must be set on the new line before it is handed out, because AfterRead
      // recognizes a group by it and would otherwise return before handling the members.
      auto l = txnItemLine::Create();
      l->SetSchema(kGroupSchema);
      return std::shared_ptr<Record>(l);
    },
};

// Plain schema first, group schema second, in the same order as the two element names in each row
// of kLineNames.
const LinesSpec txnItemLine::kLinesSpec{&txnItemLine::kSchema, &txnItemLine::kGroupSchema, kLineNames};

}  // namespace Pavimo60
