/*
 * Computes sales tax and describes the two records that carry it: a single rate, and a group of
 * such rates. Transactions work with either one through pvItemTax. The single item multiplies the
 * amount by its rate; a group holds lines that name its members and goes through them to the
 * member objects whenever a rate or a tax is asked for, so it stores no rate of its own. Static
 * tables drive reading, writing and checking, with hooks where the group's members need their own
 * handling.
 */
#include "Pavimo60/items/ItemSalesTax.h"

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

namespace {

const Field& kIsActive = F(ItemBase::F_IsActive);

// The exact product of two amounts, to four decimals, half to even; 6
// (Overflow) outside the Currency range.
Currency Product(Currency a, Currency b) {
  // The raw values are 64-bit integers scaled by kScale, so their product needs up to 127 bits and
  // carries the scale twice; one division by kScale takes it back. 100 times 8.25 is 1000000 *
  // 82500 = 82500000000 raw, which gives 8250000, or 825.0000.
  __int128 p = static_cast<__int128>(a.Raw()) * b.Raw();
  // The sign is set aside so that rounding works on the magnitude; a negative amount, as on a
  // credit, rounds as the mirror image of the positive one.
  bool negative = p < 0;
  unsigned __int128 m = negative ? static_cast<unsigned __int128>(-p) : static_cast<unsigned __int128>(p);
  unsigned __int128 q = m / Currency::kScale;
  unsigned __int128 rest = m % Currency::kScale;
  // A tie goes to the even neighbour. 0.0003 * 0.5 is 15000: q is 1 and rest 5000, and as 1 is odd
  // it becomes 2. 0.0005 * 0.5 is 25000: q is 2 and stays.
  if (rest > Currency::kScale / 2 || (rest == Currency::kScale / 2 && (q & 1))) ++q;
  // Tested while q is still 128 bits wide; after the cast a value too large would look like a
  // valid amount.
  if (q > static_cast<unsigned __int128>(INT64_MAX)) platform::vb::RaiseVb(platform::vb::kOverflow);
  auto raw = static_cast<std::int64_t>(q);
  return Currency::FromRaw(negative ? -raw : raw);
}

// A tax item's share: the product, then divided by 100 in double precision.
Currency ItemTax(Currency amount, Currency rate) { return Currency::FromDouble(Product(amount, rate).ToDouble() / 100.0); }

}  // namespace

// ---------------------------------------------------------------- ItemSalesTax

#define PV_CLASS ItemSalesTax
PV_RECORD_FIELD_TABLE(PV_ITEMSALESTAX_FIELDS)
#undef PV_CLASS

namespace {
using ST = ItemSalesTax;
}  // namespace

// The rate goes out with its four decimals: 8.375 is 8.3750, not 8.38.
void ItemSalesTax::WriteRate(const Record& r, xmlBldr& b) {
  b.CreateElement("TaxRate", static_cast<const ItemSalesTax&>(r).m_Rate.ToFixed(4));
}

const Element ItemSalesTax::kAdd[] = {
    {&ListObject::kName},
    {&kIsActive},
    {&F(ST::F_Description)},
    {.field = &F(ST::F_Rate), .write = &ItemSalesTax::WriteRate},
    {&F(ST::F_Vendor), When::NotEmpty},
};

// Every field goes out, changed or not.
const Element ItemSalesTax::kMod[] = {
    {.write = &ItemBase::ModNeedsV3},
    {&ListObject::kListID},
    {&ListObject::kEditSequence},
    {&ListObject::kName},
    {&kIsActive},
    {&F(ST::F_Description)},
    {.field = &F(ST::F_Rate), .write = &ItemSalesTax::WriteRate},
    {&F(ST::F_Vendor), When::NotEmpty},
};

const Element ItemSalesTax::kRet[] = {
    PV_ITEM_RET_HEAD,
    {&kIsActive},
    {&F(ST::F_Description)},
    {.field = &F(ST::F_Rate), .write = &ItemSalesTax::WriteRate},
    {&F(ST::F_Vendor), When::NotEmpty},
    {&ListObject::kUserData},
};

// Unlike the payment item's hook, ValidRef reports a vendor that does not check out, under the
// field name Vendor.
const Rule ItemSalesTax::kRules[] = {
    PV_ITEM_NAME_RULES,
    {Check::ValidRef, &F(ST::F_Vendor), 0, err::kBadVendor, "Vendor", msg::kBadVendor},
};

const RecordSchema ItemSalesTax::kSchema = {
    .className = "ItemSalesTax",
    .objectType = voObjectTypeItemSalesTax,
    .listType = voListItems,
    .read = ItemBase::kFlatRead,
    .add = {kAdd, BoolText::Digit},
    .mod = {kMod, BoolText::Word},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .fields = kFields,
    .make = [] { return std::shared_ptr<Record>(ItemSalesTax::Create()); },
};

// The rate answers for the sales cost. SalesCostIsPercent returns true for this class, so a caller
// must ask it before taking that figure for an amount of money.
const ItemFacts ItemSalesTax::kFacts = {
    .itemType = qbItemSalesTax,
    .answers = {.salesDescription = &F(ST::F_Description),
                .purchaseDescription = &F(ST::F_Description),
                .salesCost = &F(ST::F_Rate)},
};

std::shared_ptr<ItemSalesTax> ItemSalesTax::Create() { return std::make_shared<ItemSalesTax>(); }
ItemSalesTax::ItemSalesTax() : ItemBase(kSchema, kFacts) {}

// 19.99 at 8.25 gives the product 164.9175, then 1.649175, kept as 1.6492. Rounding to cents is
// left to the caller.
Currency ItemSalesTax::CalculateTax(Currency amount) const { return ItemTax(amount, m_Rate); }

// ---------------------------------------------------------------- ItemSalesTaxGroup

namespace {
const LineNames kMemberNames[] = {{0, "ItemSalesTaxRef", nullptr}};
}  // namespace

const LinesSpec ItemSalesTaxGroup::kTaxGroupLines{.line = &itemGroupLine::kGroupLine, .names = kMemberNames,
                                                  .plainElements = true};

#define PV_CLASS ItemSalesTaxGroup
PV_RECORD_FIELD_TABLE(PV_ITEMSALESTAXGROUP_FIELDS)
#undef PV_CLASS

RecordLines& ItemSalesTaxGroup::MemberLines() const {
  // Made on first use, also from const methods. This is what turns a null list given to
  // SetGroupLines into an empty one, so callers can loop over the lines without a null test.
  if (!m_MemberLines) m_MemberLines = std::make_shared<itemGroupLines>(kTaxGroupLines, voObjectTypeItemSalesTaxGroup);
  return *m_MemberLines;
}

// The group lets go of its old list here, so a reference taken from GroupLines before this call
// must not be used after it.
void ItemSalesTaxGroup::SetGroupLines(std::shared_ptr<itemGroupLines> lines) { m_MemberLines = std::move(lines); }

namespace {
using SG = ItemSalesTaxGroup;
}  // namespace

// A member is named by its full name alone; a read replaces the members.
bool ItemSalesTaxGroup::ReadMember(Record& r, pugi::xml_node child) {
  if (std::string_view(child.name()) != "ItemSalesTaxRef") return false;
  // The quantity is fixed at 1, the one value CheckQuantities accepts, as the element itself
  // brings no quantity.
  static_cast<SG&>(r).GroupLines().Add(1.0f, platform::xml::ChildText(child, "FullName"));
  return true;
}

// Each member as its full name, written also when empty; never its ListID.
void ItemSalesTaxGroup::WriteMembers(const Record& r, xmlBldr& b) {
  for (const auto& l : static_cast<const SG&>(r).GroupLines()) {
    b.OpenAggregateOnly("ItemSalesTaxRef");
    b.CreateElement("FullName", static_cast<const itemGroupLine&>(*l).Item());
    b.EndAggregate("ItemSalesTaxRef");
  }
}

void ItemSalesTaxGroup::CheckQuantities(Record& r) {
  auto& g = static_cast<SG&>(r);
  // Reports each bad line by its item name and goes on, so one validation shows them all.
  // WriteMembers sends names without quantities, so a line with 2 would otherwise go out as if it
  // were 1.
  for (const auto& l : g.GroupLines()) {
    auto& line = static_cast<const itemGroupLine&>(*l);
    if (line.Quantity() != 1.0f) g.Errors()->Add(err::kTaxGroupQuantity, line.Item(), msg::kTaxGroupQuantity);
  }
}

const Element ItemSalesTaxGroup::kAdd[] = {
    {&ListObject::kName},
    {&kIsActive},
    {&F(SG::F_Description)},
    {.write = &ItemSalesTaxGroup::WriteMembers},
};

const Element ItemSalesTaxGroup::kRet[] = {
    PV_ITEM_RET_HEAD,
    {&kIsActive},
    {&F(SG::F_Description)},
    {.write = &ItemSalesTaxGroup::WriteMembers},
    {&ListObject::kUserData},
};

const Rule ItemSalesTaxGroup::kRules[] = {
    PV_ITEM_NAME_RULES,
    {Check::Hook, nullptr, 0, 0, nullptr, "", &ItemSalesTaxGroup::CheckQuantities},
};

// A group has no Mod, hence the empty list with its message. Members are repeated elements and not
// a plain field, so reading them goes through readHook and writing them through WriteMembers.
const RecordSchema ItemSalesTaxGroup::kSchema = {
    .className = "ItemSalesTaxGroup",
    .objectType = voObjectTypeItemSalesTaxGroup,
    .listType = voListItems,
    .read = ItemBase::kFlatRead,
    .add = {kAdd, BoolText::Digit},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotSupported},
    .ret = {kRet, BoolText::Word},
    .rules = kRules,
    .readHook = &ItemSalesTaxGroup::ReadMember,
    .fields = kFields,
    .make = [] { return std::shared_ptr<Record>(ItemSalesTaxGroup::Create()); },
};

const ItemFacts ItemSalesTaxGroup::kFacts = {
    .itemType = qbItemSalesTaxGroup,
    .answers = {.salesDescription = &F(SG::F_Description), .purchaseDescription = &F(SG::F_Description)},
};

std::shared_ptr<ItemSalesTaxGroup> ItemSalesTaxGroup::Create() { return std::make_shared<ItemSalesTaxGroup>(); }
ItemSalesTaxGroup::ItemSalesTaxGroup() : ItemBase(kSchema, kFacts) {}

std::shared_ptr<pvItemTax> ItemSalesTaxGroup::Member(const itemGroupLine& line) const {
  // The cast gives null both when the line's reference leads to no object and when the object is
  // no tax item; both end in the same error, so callers get a pointer they can use without a test.
  auto member = std::dynamic_pointer_cast<pvItemTax>(line.ItemRef().Object());
  if (!member)
    modQBObjLib::RaiseObjectError(Schema().className, "Sales tax group member is no sales tax item: " + line.Item());
  return member;
}

// Members at 8.25 and 1.5 give 9.75. One member that cannot be resolved fails the whole sum, so a
// partial rate is not returned.
Currency ItemSalesTaxGroup::TaxRate() const {
  Currency sum;
  for (const auto& l : GroupLines()) sum += Member(static_cast<const itemGroupLine&>(*l))->TaxRate();
  return sum;
}

// Rounds once, at the end, so it can differ from CalculateTaxByMember in the last decimal. With an
// amount of 1.00 and two members at 1.254, this gives 0.02508, kept as 0.0251, while the members
// give 0.0125 each, together 0.0250.
Currency ItemSalesTaxGroup::CalculateTax(Currency amount) const {
  return Currency::FromDouble(amount.ToDouble() * (TaxRate().ToDouble() / 100.0));
}

Currency ItemSalesTaxGroup::CalculateTaxByMember(Currency amount) const {
  Currency sum;
  for (const auto& l : GroupLines()) {
    auto& line = static_cast<const itemGroupLine&>(*l);
    // Member accepts whatever implements pvItemTax, groups included; the second cast narrows that
    // to single tax items, so a group inside a group is refused here.
    auto member = std::dynamic_pointer_cast<ItemSalesTax>(Member(line));
    if (!member)
      modQBObjLib::RaiseObjectError(Schema().className, "Sales tax group member is no sales tax item: " + line.Item());
    sum += member->CalculateTax(amount);
  }
  return sum;
}

// Compares names without resolving members, so it also answers for a group whose TaxRate would
// raise an error.
bool ItemSalesTaxGroup::ContainsTax(const std::string& taxCode) const {
  if (taxCode == Name()) return true;
  for (const auto& l : GroupLines())
    if (static_cast<const itemGroupLine&>(*l).Item() == taxCode) return true;
  return false;
}

}  // namespace Pavimo60
