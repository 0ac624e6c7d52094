/*
 * Computes what an item line is worth, shows and takes its values as grid text, and totals a
 * collection of lines. Changes of quantity, cost, amount or markup go through RecalcAmount, which
 * can also fill in a missing cost or quantity, and then raise the amount event; a member's event
 * makes its group line sum again and pass the event on. Amounts that depend on neighbouring lines,
 * such as percentages, subtotals and taxes, are settled by Total, which walks the lines in order
 * and stores them without an event. TaxableTotal reads what the last finished Total left behind.
 */
#include "Pavimo60/sales/txnItemLine.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/items/ItemDiscount.h"
#include "Pavimo60/items/ItemGroup.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/ItemSubtotal.h"
#include "Pavimo60/sales/txnItemLineShared.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvEventSink.h"
#include "Pavimo60/session/pvItem.h"
#include "Pavimo60/session/pvItemTax.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

using namespace item_line;

namespace {
constexpr const char* kLinesName = "txnItemLines";

// A group's amount, the sum of its members: service, inventory,
// non-inventory and other-charge members take Cost x Quantity, a subtotal
// member the sum of those above it, other members nothing; each member keeps
// its amount. The taxable members' part is added to `taxable`; after each
// member `base` is its amount when it is taxable, else 0 (what a sales-tax
// line right below the group taxes).
Currency SumMembers(txnItemLines& members, Currency& taxable, Currency& base) {
  Currency g;
  for (const auto& m : members) {
    auto& member = static_cast<txnItemLine&>(*m);
    const auto type = member.ItemType();
    Currency amount;
    // A range test, so it depends on the enum's numeric order: a type numbered between these two
    // would be priced as Cost x Quantity as well.
    if (type >= qbItemService && type <= qbItemOtherCharge) {
      amount = ToCurrency(static_cast<long double>(member.Cost()) * member.Quantity());
      member.StoreAmount(amount);
      // Member quantities are already scaled by SetQuantity on the group line, so the sum must not
      // be multiplied by the group's quantity again.
      g = g + amount;
      // Added to the caller's figure without a reset, because Total passes its running taxable
      // total in.
      if (member.IsTaxable()) taxable = taxable + amount;
    } else if (type == qbItemSubtotal) {
      amount = g;
      member.StoreAmount(g);
    }
    base = member.IsTaxable() ? amount : Currency{};
  }
  return g;
}
}  // namespace

// ---------------------------------------------------------------- amounts

void txnItemLine::RecalcAmount() {
  if (isGroup_) {
    // A member's amount is set by its group's sum.
    Currency taxable, base;
    m_Amount = &Schema() == &kGroupSchema ? SumMembers(Members(), taxable, base) : Currency{};
    return;
  }
  const long double q = m_Quantity, c = m_Cost;
  // For owner type 40 the markup joins the amount. Cost 10, quantity 3 and markup 20 give 10 x 3 x
  // 1.2 = 36 as a percentage, and 10 x 3 + 20 = 50 as a flat sum, which is added once for the line
  // and not per unit.
  if (OwnerType() == 40) {
    m_Amount = markupIsPercent_ ? ToCurrency(c * q * (markup_ / 100.0L + 1)) : ToCurrency(c * q + markup_);
    return;
  }
  const Currency zero{};
  // Of cost, quantity and amount, a zero cost or quantity is worked out from the other two when
  // both are positive. Amount 50 with quantity 4 and no cost gives cost 12.5; amount 50 with cost
  // 12.5 and quantity 0 gives quantity 4. In both cases the amount stays as it was. The positive
  // tests also keep the divisor from being zero.
  if (m_Cost == 0 && m_Quantity > 0 && m_Amount > zero) {
    m_Cost = float(Ld(m_Amount) / q);
  } else if (m_Quantity == 0 && m_Cost > 0 && m_Amount > zero) {
    m_Quantity = float(Ld(m_Amount) / c);
  } else {
    m_Amount = ToCurrency(q * c);
  }
}

// A member's change gives its group the new sum and tells the header, unless
// the group line is making its members. The handler ends with the group line
// (its connection goes with it), so a member kept after its group reaches
// nothing; the sink holds no owning pointer back to the line.
void txnItemLine::ListenToMembers() {
  // The sink is made and connected once, however often a group item is chosen. The collection gets
  // it for members to come, and the loop at the end gives it to those already there.
  if (!memberSink_) {
    memberSink_ = pvEventSink::Create();
    memberConnection_ = memberSink_->voEvent.Connect([this](voEnumEventTypes& id, std::string&) {
      // While members are being made, the sum is left to the end of SetItem, which does it once
      // for the whole group.
      if (id != voEventAmountChange || Members().BuildingGroup()) return;
      RecalcAmount();
      Tell(voEventAmountChange);
    });
    Members().SetEventSink(memberSink_);
  }
  for (const auto& m : GroupLines()) static_cast<L&>(*m).SetEventSink(memberSink_);
}

void txnItemLine::SetAmount(Currency v) {
  CheckModify(false);
  if (ItemType() == qbItemSubtotal) RaiseError(err::kAmountReadOnly, msg::kAmountReadOnly);
  m_Amount = v;
  amountSet_ = true;
  // An amount typed in replaces a percentage, so Total will not work it out again from the lines
  // around it.
  costIsPercent_ = false;
  // The cost is made to fit the amount, or RecalcAmount would overwrite the amount with the old
  // cost times quantity. Amount 100 at quantity 4 gives cost 25, and 4 x 25 is 100 again. At
  // quantity 0 a positive amount becomes the cost, and RecalcAmount then fills in quantity 1. On a
  // group line the members' sum replaces the amount.
  if (m_Quantity == 0 || m_Quantity == 1.0f) m_Cost = float(Ld(v));
  else m_Cost = float(Ld(v) / static_cast<long double>(m_Quantity));
  RecalcAmount();
  Tell(voEventAmountChange);
}

void txnItemLine::SetQuantity(float q) {
  CheckModify(false);
  m_Quantity = q;
  quantitySet_ = true;
  // A group line rescales its members directly, without an event from them, and sums once below. A
  // member has the flag too, but with no member collection of its own it goes to the stock check
  // like a plain line.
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
  // Turning the percentage off is open to all owner types; turning it on is not. The flag changes
  // without a new amount or an event, so FieldUpdate sets it before calling SetCost, which does
  // both.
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
  // As with the cost flag, the amount is not recalculated here; a caller that changes both sets
  // this first and the markup after it.
  markupIsPercent_ = v;
}

void txnItemLine::CheckQuantityOnHand() {
  if (IsPurchaseOwner() || ItemRef().FullName().empty()) return;
  // Stock is compared for sessions above qbXML 2 alone, and, after the lookup below, for inventory
  // items alone.
  if (S().SessionQBXMLVersionNumber <= Currency::FromInt(2)) return;
  auto item = std::dynamic_pointer_cast<ItemInventory>(ItemObject());
  if (!item) return;
  // What is promised on sales orders does not count as available: with 10 on hand and 4 on orders,
  // a quantity of 6 passes and 7 is announced. The quantity is kept either way; this method
  // reports and does not refuse.
  if (float(item->QuantityOnHand() - item->QuantityOnSalesOrder()) >= m_Quantity) return;
  InsuficientQuantity.Raise(item);
  if (auto* sink = Sink()) {
    // TakeItem mutes the sink while it stores an item's values, yet the header must hear of a
    // shortage. The sink is opened for this one event and then put back as it was found.
    bool disabled = sink->Disabled();
    sink->SetDisabled(false);
    sink->Raise(voEventNoQuantity, item->FullName());
    sink->SetDisabled(disabled);
  }
}

// ---------------------------------------------------------------- grid editing

namespace {

// A Single as its shortest text says it, so 12.5f and 0.1f round as written.
double Shortest(float v) {
  // Widening 0.1f straight to double gives about 0.1000000015; going through its text gives 0.1.
  // If the text does not parse, the widened value is used.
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
  // std::from_chars takes no leading plus sign, so it is skipped by hand. It stops at the first
  // character that is not part of the number and leaves v at 0 when it fails, so "1,250%" gives
  // 1250 and "abc" gives 0.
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

// With five decimals, 0.5 goes from "0.50000" to ".50000" and ends as ".5", while 100 goes to
// "100." and then "100": the decimal point stops the loop before it eats the zeros of the whole
// part. Zero loses all its digits and ends as an empty text.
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
  // A negative value that rounds to zero leaves a bare minus sign, which is dropped.
  if (s == "-") s.clear();
  return ModConvertDtypes::GroupThousands(s);
}

bool txnItemLine::FieldCanBeUpdated(std::int32_t fld) const {
  // Below this qbXML version a line can be edited while it is New, and not after.
  if (S().SessionQBXMLVersionNumber < Currency::FromRaw(21000) && ObjectState() != voObjectStateNew) return false;
  const auto type = ItemType();
  // With no resolved item there is no type to restrict by, so the owner tests for markup and
  // customer are not reached either.
  if (type == qbItemEmpty) return true;
  const bool member = IsGroupMemberLine();
  switch (fld) {
    case voFldTxnItem:
    case voFldTxnDescription: return !member;
    case voFldTxnQuantity:
      if (OneOf(type, {qbItemService, qbItemNonInventory, qbItemOtherCharge})) {
        auto item = ItemObject();
        // An item priced as a percentage takes its amount from the line above it, so a quantity
        // has no use there.
        return !(item && item->SalesCostIsPercent());
      }
      return OneOf(type, {qbItemInventory, qbItemGroup, qbItemAssembly});
    case voFldTxnCost:
      return OneOf(type, {qbItemService, qbItemInventory, qbItemNonInventory, qbItemOtherCharge, qbItemDiscount,
                          qbItemAssembly});
    case voFldTxnServiceDate:
    case voFldTxnClass: return type != qbItemSubtotal && !member;
    // isGroup_ covers the group line and its members, whose amounts come from the group's sum.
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
      // For these types the quantity shows after it was set and while the cost is not a
      // percentage; the starting quantity of 1 stays blank.
      if (OneOf(type, {qbItemService, qbItemNonInventory, qbItemOtherCharge}))
        return costIsPercent_ || !quantitySet_ ? std::string() : FormatQuantity(m_Quantity);
      if (OneOf(type, {qbItemInventory, qbItemGroup, qbItemAssembly}) || (noItem && m_Quantity != 1.0f))
        return quantitySet_ ? FormatQuantity(m_Quantity) : std::string();
      if (quantitySet_) return platform::DoubleToText(m_Quantity, 7);
      return m_Quantity != 0 && m_Quantity != 1.0f ? FormatQuantity(m_Quantity) : std::string();
    case voFldTxnDescription: return m_Description;
    case voFldTxnCost:
      // The percent mark is looked at before the item type, so a percentage shows on any line that
      // has one: 7.25 as "7.25%".
      if (costIsPercent_) return Fixed2(m_Cost) + "%";
      if (OneOf(type, {qbItemSubtotal, qbItemGroup, qbItemPayment}) || (noItem && m_Cost == 0)) return {};
      return Standard(m_Cost);
    case voFldTxnServiceDate: {
      if (type == qbItemSubtotal || m_ServiceDate.IsNone()) return {};
      auto p = m_ServiceDate.Parts();
      // Month and day are padded to two digits: month 3 and day 7 show as "03/07/", followed by
      // the year.
      auto two = [](int v) { return std::string(v < 10 ? "0" : "") + platform::IntToText(v); };
      return two(p.month) + "/" + two(p.day) + "/" + platform::IntToText(p.year);
    }
    case voFldTxnClass: return OneOf(type, {qbItemSubtotal, qbItemGroup}) ? std::string() : ClassRef().FullName();
    case voFldTxnAmount:
      // A zero amount is blank on a line without an item and shown as a number on one with an
      // item.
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
  // Unchanged text must not be stored, as the display can be rounded: a rate of 7.125 percent
  // shows two decimals, and writing those back would change the rate and mark the line.
  if (data == FieldDisplayString(fld)) return false;
  const bool percent = !data.empty() && data.back() == '%';
  switch (fld) {
    case voFldTxnItem: SetItem(data); break;
    case voFldTxnQuantity:
      if (data.empty()) {
        // Clearing the cell means one unit, not zero. SetQuantity sets quantitySet_, so the flag
        // has to be cleared after it for the cell to show blank again.
        SetQuantity(1.0f);
        quantitySet_ = false;
      } else {
        std::string number = Ungrouped(data);
        // A percentage or an empty number is refused before the quantity is touched.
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
      // The flag comes before the cost so that the amount event from SetCost finds both in place.
      // It can raise for the owner type, and then the caller's text still has its "%".
      SetCostIsPercent(percent);
      if (percent) data.pop_back();
      // Without this a typed zero would not last: with amount 50 and quantity 2, RecalcAmount
      // would take the zero cost for a missing one and fill in 25.
      if (zero) m_Amount = Currency{};
      SetCost(cost);
      break;
    }
    case voFldTxnServiceDate:
      if (data.empty()) {
        SetServiceDate(platform::OleDate());
      } else {
        auto d = platform::ParseGeneralDate(platform::Trim(data));
        // The time of day is dropped. A text that holds a time and no date is refused like one
        // that does not parse.
        if (!d || d->DatePart().IsNone()) RaiseError(err::kInvalidDateFormat, msg::kInvalidDateFormat);
        SetServiceDate(d->DatePart());
      }
      break;
    case voFldTxnClass: SetClass(data); break;
    // Unlike quantity and cost, an amount or markup that is no number raises nothing here and
    // counts as 0.
    case voFldTxnAmount: SetAmount(Currency::FromDouble(LeadingNumber(data))); break;
    case voFldTxnTax: SetSalesTaxCode(data); break;
    case voFldTxnMarkup:
      // "20%" sets the percent flag and then the number 20, so the recalculation in SetMarkup
      // works with both.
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
  // Both marks must be on the line before SetItem runs: TakeItem clears the group flag of a line
  // that is not part of a group being built.
  line->SetIsGroup(IsGroupLines());
  line->SetBuildingGroup(BuildingGroup());
  try {
    if (!Class.empty()) line->SetClass(Class);
    if (!UnitOfMeasure.empty()) line->SetUnitOfMeasure(UnitOfMeasure);
    if (!Customer.empty()) line->SetCustomer(Customer);
    // The quantity goes in before the item, so the stock check made while the item is taken
    // compares the quantity asked for and not the starting 1.
    if (Quantity != 0) line->SetQuantity(Quantity);
    if (!Item.empty()) line->SetItem(Item);
    if (!ServiceDate.IsNone()) line->SetServiceDate(ServiceDate);
    // Last, because SetItem copies the item's own description and would overwrite the given one.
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

// One pass from top to bottom. t is the running total, tt its taxable part, above the amount a
// percentage line works on, and base what a tax line taxes. A taxable service of 100, a taxable 10
// percent discount and an 8 percent tax give 100, -10 and 90 x 0.08 = 7.2: t ends at 97.2 and tt
// at 90.
Currency txnItemLines::Total() {
  Currency t, tt, above, base;
  for (const auto& l : *this) {
    auto& line = static_cast<txnItemLine&>(*l);
    const auto type = line.ItemType();
    // A line whose item does not resolve adds nothing, and a percentage below it works on the line
    // before it.
    if (type == qbItemEmpty) continue;
    auto amount = line.Amount();
    switch (type) {
      case qbItemInventory: case qbItemAssembly: case qbItemFixedAsset:
      case qbItemService: case qbItemNonInventory: case qbItemOtherCharge: {
        if (type != qbItemInventory && type != qbItemAssembly && type != qbItemFixedAsset) {
          auto item = line.ItemObject();
          // A sales item priced as a percentage gets its amount from above: 5 percent under a line
          // of 200 is 10. This needs the lines in order, so RecalcAmount cannot do it.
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
        // A subtotal shows the total so far and adds nothing to it. Since above and base take that
        // total, a percentage discount or a tax right below works on the whole sum.
        line.StoreAmount(t);
        above = t;
        base = t;
        break;
      case qbItemGroup: {
        // The group's taxable members go into tt, and base is left by the last member, so the
        // group counts as one line in t but by member for tax.
        const Currency g = SumMembers(line.Members(), tt, base);
        line.StoreAmount(g);
        t = t + g;
        above = g;
        break;
      }
      case qbItemDiscount:
        // The cost of a discount is held as a positive number and the sign is turned here: a fixed
        // 15 becomes -15.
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
        // A payment lowers the total but neither tt nor base, so a tax line below still taxes what
        // was sold.
        t = t - amount;
        above = Currency{} - amount;
        break;
      case qbItemSalesTax: {
        // The rate comes from the item, not from the line's cost. A tax line whose amount was set
        // by hand is no longer a percentage and keeps that amount. base is left alone, so a second
        // tax line taxes the same base and not the first tax.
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
        // A tax group works out its amount from base itself, and this replaces whatever the line
        // held.
        amount = tax ? tax->CalculateTax(base) : Currency{};
        line.StoreAmount(amount);
        t = t + amount;
        above = amount;
        break;
      }
      default: modQBObjLib::RaiseObjectError(kLinesName, msg::kUnknownItemTypeLower);
    }
  }
  // Stored at the very end, so a pass that raises leaves the previous taxable total in place.
  taxableTotal_ = tt;
  return t;
}

}  // namespace Pavimo60
