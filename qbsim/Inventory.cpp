// The quantities QuickBooks keeps on its inventory parts and assemblies:
// the quantity on hand and its average cost follow every purchase, sale,
// adjustment and build entered, changed, voided or deleted, the quantity on
// order follows the open purchase orders and the quantity on sales order the
// open sales orders, and none of it modifies the item (its TimeModified and
// EditSequence stay), as in QuickBooks. A store of a transaction works out
// what its old and its new form move, item by item, and the items take the
// difference.
#include <cmath>
#include <map>

#include "qbsim/CompanyFile.h"
#include "qbsim/Engine.h"
#include "qbsim/Writer.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

namespace xml = platform::xml;

namespace {

// Quantities and average costs are kept to the five decimals QuickBooks
// keeps of a quantity and a price, as whole hundred-thousandths.
constexpr double kScale = 100000.0;

double Number(std::string_view text) { return platform::ParseDouble(platform::Trim(text)).value_or(0); }
std::int64_t Fixed(std::string_view text) { return std::llround(Number(text) * kScale); }

// "4", "2.5", "-3": a quantity as QuickBooks writes it; a price keeps at
// least its cents ("5.00", "12.33333").
std::string FixedText(std::int64_t v, int minDecimals) {
  std::string digits = platform::IntToText(v < 0 ? -v : v);
  if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - 5), decimals = digits.substr(digits.size() - 5);
  while (int(decimals.size()) > minDecimals && decimals.back() == '0') decimals.pop_back();
  return (v < 0 ? "-" : "") + whole + (decimals.empty() ? "" : "." + decimals);
}


bool IsStockItem(std::string_view type) { return type == "ItemInventory" || type == "ItemInventoryAssembly"; }

// How a transaction type moves stock, and which way (a purchase or a sale
// +1, its return -1).
enum class Moves { Purchase, Sale, Adjustment, Build, OnOrder, OnSalesOrder };
struct StockRule {
  std::string_view type;
  Moves moves;
  int sign;
};
constexpr StockRule kStockRules[] = {
    {"Bill", Moves::Purchase, +1},          {"Check", Moves::Purchase, +1},
    {"CreditCardCharge", Moves::Purchase, +1}, {"ItemReceipt", Moves::Purchase, +1},
    {"VendorCredit", Moves::Purchase, -1},  {"CreditCardCredit", Moves::Purchase, -1},
    {"Invoice", Moves::Sale, -1},           {"SalesReceipt", Moves::Sale, -1},
    {"CreditMemo", Moves::Sale, +1},        {"InventoryAdjustment", Moves::Adjustment, +1},
    {"BuildAssembly", Moves::Build, +1},    {"PurchaseOrder", Moves::OnOrder, +1},
    {"SalesOrder", Moves::OnSalesOrder, +1},
};

const StockRule* StockRuleOf(std::string_view type) {
  for (const auto& r : kStockRules)
    if (r.type == type) return &r;
  return nullptr;
}

// What the transactions of one store move on one item.
struct ItemMove {
  std::int64_t onHand = 0;     // hundred-thousandths
  std::int64_t atAverage = 0;  // the part of onHand that comes or goes at the item's average cost
  double value = 0;            // what the rest brings or takes
  std::int64_t onOrder = 0, onSalesOrder = 0;
  bool None() const { return onHand == 0 && value == 0 && onOrder == 0 && onSalesOrder == 0; }
};
using ItemMoves = std::map<std::string, ItemMove>;

// The item lines of a transaction, those inside its group lines included.
template <class F>
void ForEachItemLine(pugi::xml_node n, const F& f) {
  for (auto c : xml::ChildElements(n)) {
    std::string_view name = c.name();
    if (!name.ends_with("LineRet") && !name.ends_with("LineGroupRet")) continue;
    if (c.child("ItemRef")) f(c);
    ForEachItemLine(c, f);
  }
}

std::string ItemOf(pugi::xml_node line, const char* ref = "ItemRef") { return ChildValue(line.child(ref), "ListID"); }

// What a line's quantity still owes: a purchase order's not yet received,
// a sales order's not yet invoiced; nothing once closed.
std::int64_t OpenQuantity(pugi::xml_node line, const char* done) {
  if (IsTrueText(ChildValue(line, "IsManuallyClosed"))) return 0;
  return std::max<std::int64_t>(0, Fixed(ChildValue(line, "Quantity")) - Fixed(ChildValue(line, done)));
}

}  // namespace

bool CompanyFile::MovesStock(std::string_view type) { return StockRuleOf(type) != nullptr; }

double CompanyFile::AverageCostOf(std::string_view itemId) {
  auto row = ById(itemId);
  pugi::xml_document d;
  if (!row || !IsStockItem(row->type) || !xml::Parse(d, row->xml).ok) return 0;
  return Number(ChildValue(d.document_element(), "AverageCost"));
}

void CompanyFile::KeepQuantities(const std::optional<Row>& old, pugi::xml_node now, std::string_view type) {
  const StockRule* rule = StockRuleOf(type);
  if (!rule) return;
  ItemMoves moves;
  // `sign` -1 takes back what the stored form moved.
  auto collect = [&](pugi::xml_node t, int sign) {
    // A pending sale or build moves nothing until it is final.
    if (!t || IsTrueText(ChildValue(t, "IsPending"))) return;
    const int s = sign * rule->sign;
    switch (rule->moves) {
      case Moves::Purchase:
      case Moves::Sale:
      case Moves::Adjustment: {
        const bool adjustment = rule->moves == Moves::Adjustment;
        ForEachItemLine(t, [&](pugi::xml_node l) {
          const std::int64_t q = Fixed(ChildValue(l, adjustment ? "QuantityDifference" : "Quantity"));
          auto& m = moves[ItemOf(l)];
          m.onHand += s * q;
          // Bought stock is worth the line's amount (without one, its
          // quantity at its cost), an adjustment the value it gives; sold
          // and returned stock goes at the average cost.
          if (rule->moves == Moves::Purchase) {
            if (q != 0)
              m.value += s * (l.child("Amount") ? Number(ChildValue(l, "Amount"))
                                                : q / kScale * Number(ChildValue(l, "Cost")));
          } else if (adjustment && l.child("ValueDifference")) {
            m.value += s * Number(ChildValue(l, "ValueDifference"));
          } else {
            m.atAverage += s * q;
          }
        });
        break;
      }
      case Moves::Build: {
        // The components go at their average costs, and the assembly comes
        // in at what they were worth.
        double worth = 0;
        for (auto c : xml::Children(t, "ComponentItemLineRet")) {
          std::int64_t need = Fixed(ChildValue(c, "QuantityNeeded"));
          auto& m = moves[ItemOf(c)];
          m.onHand -= s * need;
          m.atAverage -= s * need;
          worth += need / kScale * AverageCostOf(ItemOf(c));
        }
        auto& a = moves[ItemOf(t, "ItemInventoryAssemblyRef")];
        a.onHand += s * Fixed(ChildValue(t, "QuantityToBuild"));
        a.value += s * worth;
        break;
      }
      case Moves::OnOrder:
        if (IsTrueText(ChildValue(t, "IsManuallyClosed")) || IsTrueText(ChildValue(t, "IsFullyReceived"))) return;
        ForEachItemLine(t, [&](pugi::xml_node l) { moves[ItemOf(l)].onOrder += s * OpenQuantity(l, "ReceivedQuantity"); });
        break;
      case Moves::OnSalesOrder:
        if (IsTrueText(ChildValue(t, "IsManuallyClosed")) || IsTrueText(ChildValue(t, "IsFullyInvoiced"))) return;
        ForEachItemLine(t, [&](pugi::xml_node l) { moves[ItemOf(l)].onSalesOrder += s * OpenQuantity(l, "Invoiced"); });
        break;
    }
  };
  pugi::xml_document od;
  if (old && xml::Parse(od, old->xml).ok) collect(od.document_element(), -1);
  collect(now, +1);
  for (const auto& [id, m] : moves)
    if (!id.empty() && !m.None()) MoveStock(id, m.onHand, m.atAverage, m.value, m.onOrder, m.onSalesOrder);
}

void CompanyFile::MoveStock(const std::string& itemId, std::int64_t onHand, std::int64_t atAverage, double value,
                            std::int64_t onOrder, std::int64_t onSalesOrder) {
  auto row = ById(itemId);
  const TypeInfo* type = row ? FindType(row->type) : nullptr;
  pugi::xml_document d;
  if (!type || !IsStockItem(row->type) || !xml::Parse(d, row->xml).ok) return;
  auto item = d.document_element();
  bool added = false;
  auto field = [&](const char* name) {
    auto f = item.child(name);
    if (!f) {
      f = item.append_child(name);
      added = true;
    }
    return f;
  };
  const std::int64_t was = Fixed(ChildValue(item, "QuantityOnHand"));
  const double average = Number(ChildValue(item, "AverageCost"));
  const std::int64_t is = was + onHand;
  const double worth = value + atAverage / kScale * average;
  // The moving average: what comes in joins the stock at its cost, what
  // goes leaves the average as it was. Stock at or below nothing has no
  // worth of its own for new stock to join: the new stock's cost is the
  // average then. A change that would leave the stock worth less than
  // nothing, or none at all, keeps the average.
  double next = average;
  if (was <= 0 && onHand > 0) {
    next = worth / (onHand / kScale);
  } else if (is > 0) {
    next = (was / kScale * average + worth) / (is / kScale);
  }
  if (!(next >= 0) || !std::isfinite(next)) next = average;
  field("QuantityOnHand").text().set(FixedText(is, 0).c_str());
  field("AverageCost").text().set(FixedText(std::llround(next * kScale), 2).c_str());
  for (auto [name, delta] : {std::pair{"QuantityOnOrder", onOrder}, std::pair{"QuantityOnSalesOrder", onSalesOrder}}) {
    if (delta == 0 && item.child(name)) continue;
    field(name).text().set(FixedText(Fixed(ChildValue(item, name)) + delta, 0).c_str());
  }
  if (added) OrderRecord(item, Host().country);
  Store(item, *type);
}

void Writer::OpenStock(pugi::xml_node item) {
  if (!IsStockItem(type.name)) return;
  // An item added with stock on hand and its value starts at their average
  // cost; without, at none. The value is no field of the item's answer.
  const std::int64_t onHand = Fixed(ChildValue(item, "QuantityOnHand"));
  const double value = Number(ChildValue(item, "TotalValue"));
  item.remove_child("TotalValue");
  SetChild(item, "QuantityOnHand", FixedText(onHand, 0));
  if (!item.child("AverageCost"))
    SetChild(item, "AverageCost", FixedText(onHand > 0 ? std::llround(value / (onHand / kScale) * kScale) : 0, 2));
  for (const char* name : {"QuantityOnOrder", "QuantityOnSalesOrder"})
    if (!item.child(name)) SetChild(item, name, "0");
}

void Writer::ComponentLines(pugi::xml_node build, bool anew) {
  if (anew)
    while (auto old = build.child("ComponentItemLineRet")) build.remove_child(old);
  if (build.child("ComponentItemLineRet")) return;
  auto row = file.ById(ItemOf(build, "ItemInventoryAssemblyRef"));
  pugi::xml_document d;
  if (!row || row->type != "ItemInventoryAssembly" || !xml::Parse(d, row->xml).ok) return;
  // QuickBooks takes the components from the assembly's bill of materials.
  const std::int64_t toBuild = Fixed(ChildValue(build, "QuantityToBuild"));
  for (auto l : xml::Children(d.document_element(), "ItemInventoryAssemblyLine")) {
    auto ref = l.child("ItemInventoryRef");
    auto line = build.append_child("ComponentItemLineRet");
    auto item = line.append_child("ItemRef");
    item.append_copy(ref.child("ListID"));
    item.append_copy(ref.child("FullName"));
    const std::int64_t need = std::llround(double(toBuild) * Number(ChildValue(l, "Quantity")));
    line.append_child("QuantityNeeded").text().set(FixedText(need, 0).c_str());
  }
}

}  // namespace QbSim
