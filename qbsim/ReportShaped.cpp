// The summary reports of their own shape, beside the pivot of the other
// summaries: the trial balance, items with their quantities, the inventory
// stock and valuation, and sales tax.
#include <algorithm>
#include <cmath>

#include "qbsim/Reports.h"

namespace QbSim::reports {

// Account balances up to the end of the period, in debit and credit columns;
// income-statement accounts for the year of the period's end, earlier years
// in retained earnings. The two columns always agree.
Answer TrialBalanceReport(const Books& b, const Query& q, const ReportDef& d) {
  // A period without an end runs to today. Dates are compared as text throughout, so they must be
  // written in a form whose text order is also date order.
  const std::string end = q.to.empty() ? q.today : q.to;
  const std::string yearStart = YearStart(end);
  std::map<std::string, Currency, platform::ILess> balance;
  for (const auto& t : b.txns) {
    if (!t.posting || t.date > end || !q.PassesTxn(b, t)) continue;
    for (const auto& p : t.lines) {
      if (q.HasLineFilter() && !q.PassesPosting(b, t, p)) continue;
      // The test is strict: with a year start of 2024-01-01, an income line of 2023-12-31 goes to
      // retained earnings and one of 2024-01-01 stays in its own account.
      bool closed = IsIncomeStatement(b.AccountType(p.account)) && t.date < yearStart;
      // Amounts carry their sign, debits positive and credits negative. Each line lands under
      // exactly one name, so moving earlier years to retained earnings leaves the sum of all
      // balances unchanged.
      balance[closed ? "Retained Earnings" : p.account] += p.amount;
    }
  }
  Ret ret(q, d.title);
  // The first six characters of the period text give way to "As of ". The text must be at least
  // that long, or substr throws.
  ret.subtitle = "As of " + PeriodText("", end).substr(6);
  ret.cols = {{"", "Label", "STRTYPE"}, {"Debit", "Debit", "AMTTYPE"}, {"Credit", "Credit", "AMTTYPE"}};
  Currency debit, credit;
  // Rows follow the chart's order. Names with a balance but no account in the chart come after it;
  // without them their amounts would be missing from both the rows and the totals.
  std::vector<std::string> order;
  for (const auto& a : b.chart) order.push_back(a.name);
  for (const auto& [name, v] : balance)
    if (!b.Account(name)) order.push_back(name);
  for (const auto& name : order) {
    auto it = balance.find(name);
    // An account with no lines has no entry in the map and is left out even when all rows are
    // asked for; "All" only brings back accounts whose lines cancel out to zero.
    if (it == balance.end() || (it->second.Raw() == 0 && q.Text("ReturnRows") != "All")) continue;
    Currency v = it->second;
    // A zero balance falls on the debit side. Credits are subtracted so that their column adds up
    // as positive figures: a balance of -250 raises it by 250.
    if (v.Raw() >= 0) debit += v;
    else credit -= v;
    ret.Data("account", name, {name, v.Raw() >= 0 ? Money(v) : "", v.Raw() < 0 ? Money(-v) : ""});
  }
  ret.Total({"TOTAL", Money(debit), Money(credit)});
  return ret.Finish();
}

// Items with their quantities and amounts, grouped by item type.
Answer ItemSummaryReport(const Books& b, const Query& q, const ReportDef& d, bool sales) {
  struct Sum {
    double qty = 0;
    Currency amount;
  };
  std::map<std::string, Sum, platform::ILess> by;
  Currency all;
  for (const auto& t : b.txns) {
    if (!t.posting || !q.InPeriod(t.date) || !q.PassesTxn(b, t) || (sales ? !t.Sale() : !t.Purchase())) continue;
    for (const auto& p : t.lines) {
      if (p.header || p.item.empty() || p.account == "Sales Tax Payable") continue;
      if (q.HasLineFilter() && !q.PassesPosting(b, t, p)) continue;
      // Income is credited, hence negative, so sales are turned round: a line of -100 counts as
      // 100 sold. Purchases keep their sign.
      Currency v = sales ? -p.amount : p.amount;
      // The quantity takes its sign from the amount and not from the line's own quantity, so 2
      // pieces returned for 40 count as -2 and -40. A zero amount leaves the quantity positive.
      double qty = std::fabs(p.quantity) * (v.Raw() < 0 ? -1 : 1);
      auto& s = by[p.item];
      s.qty += qty;
      s.amount += v;
      // The sum over all items has to be complete before any row is built, since each row's
      // percentage is a share of it.
      all += v;
    }
  }
  Ret ret(q, d.title);
  ret.cols = {{"", "Label", "STRTYPE"}, {"Qty", "Quantity", "QUANTYPE"}, {"Amount", "Amount", "AMTTYPE"}};
  if (sales) {
    ret.cols.push_back({"% of Sales", "Percent", "PERCENTTYPE"});
    ret.cols.push_back({"Avg Price", "UnitPrice", "AMTTYPE"});
  } else {
    ret.cols.push_back({"Avg Cost", "UnitPrice", "AMTTYPE"});
  }
  std::map<std::string, std::vector<std::string>> byType;
  for (const auto& [name, s] : by) {
    const ItemInfo* it = b.Item(name);
    // Drops the leading "Item" of the type, so "ItemInventory" is grouped under "Inventory". Names
    // that aren't in the item list, such as deleted ones, go under "Other".
    std::string type = it ? it->type.substr(4) : "Other";
    byType[type].push_back(name);
  }
  auto cells = [&](const std::string& label, const Sum& s) {
    std::vector<std::string> c = {label, Number(s.qty), Money(s.amount)};
    if (sales) c.push_back(all.Raw() ? Percent(100.0 * s.amount.ToDouble() / all.ToDouble()) : "");
    // Subtotals and the grand total use this too, so their average is weighted by quantity: 2
    // pieces for 20 and 8 for 160 give 180 / 10 = 18, not the 15 halfway between 10 and 20. A zero
    // quantity leaves the cell empty.
    c.push_back(s.qty != 0 ? Money(Currency::FromDouble(s.amount.ToDouble() / s.qty)) : "");
    return c;
  };
  Sum grand;
  for (const auto& [type, names] : byType) {
    ret.Text(type);
    Sum total;
    for (const auto& n : names) {
      const Sum& s = by[n];
      total.qty += s.qty;
      total.amount += s.amount;
      ret.Data("item", n, cells(n, s));
    }
    grand.qty += total.qty;
    grand.amount += total.amount;
    ret.Subtotal(cells("Total " + type, total));
  }
  ret.Total(cells("TOTAL", grand));
  return ret.Finish();
}

namespace {

// Quantities of the inventory items: on hand from purchases, sales and
// adjustments up to the end of the period, on order from open purchase
// orders, on sales order from open sales orders.
struct Stock {
  double onHand = 0, onOrder = 0, onSalesOrder = 0;
  Currency cost;
};
std::map<std::string, Stock, platform::ILess> StockOf(const Books& b, const std::string& end) {
  std::map<std::string, Stock, platform::ILess> out;
  // Only the items entered here are counted below: a line whose item isn't found in the map is
  // passed over. Items without any movement still get a row of zeros.
  for (const auto& it : b.items)
    if (it.type == "ItemInventory" || it.type == "ItemInventoryAssembly") out[it.name].cost = it.cost;
  for (const auto& t : b.txns) {
    if (!end.empty() && t.date > end) continue;
    for (const auto& p : t.lines) {
      auto s = out.find(p.item);
      if (s == out.end() || p.header) continue;
      double q = std::fabs(p.quantity);
      // Orders and adjustments are handled ahead of the posting test further down, so they count
      // whether or not they post. Closed orders add nothing.
      if (t.type == "PurchaseOrder") { if (t.open) s->second.onOrder += q; }
      else if (t.type == "SalesOrder") { if (t.open) s->second.onSalesOrder += q; }
      else if (t.type == "InventoryAdjustment") s->second.onHand += p.quantity;
      else if (t.type == "Estimate" || !t.posting) continue;
      else if (t.Sale()) s->second.onHand += t.type == "CreditMemo" ? q : -q;
      else if (t.Purchase()) s->second.onHand += t.type == "VendorCredit" ? -q : q;
    }
  }
  return out;
}

}  // namespace

Answer InventoryReport(const Books& b, const Query& q, const ReportDef& d) {
  using namespace summary;
  const std::string end = q.to.empty() ? q.today : q.to;
  auto stock = StockOf(b, end);
  Ret ret(q, d.title, false);
  ret.subtitle = "As of " + PeriodText("", end).substr(6);
  ret.cols.push_back({"", "Label", "STRTYPE"});
  // Both totals are needed before the first row, because the valuation's cells show each item's
  // share of them. Value is the item's listed cost, and retail its price, times the quantity on
  // hand.
  Currency totalValue, totalRetail;
  for (const auto& [name, s] : stock) {
    totalValue += s.cost * s.onHand;
    if (auto it = b.Item(name)) totalRetail += it->price * s.onHand;
  }
  // The cells must match in number and order the columns added for the same kind in the switch
  // below, after the label column; a change to one needs the same change in the other.
  auto cellsOf = [&](const std::string& name, const Stock& s) -> std::vector<std::string> {
    const ItemInfo* it = b.Item(name);
    Currency price = it ? it->price : Currency(), value = s.cost * s.onHand, retail = price * s.onHand;
    switch (d.kind) {
      case InventoryValuation:
        return {Leaf(name), it ? it->desc : "", Number(s.onHand), Money(s.cost), Money(value),
                totalValue.Raw() ? Percent(100.0 * value.ToDouble() / totalValue.ToDouble()) : "", Money(price), Money(retail),
                totalRetail.Raw() ? Percent(100.0 * retail.ToDouble() / totalRetail.ToDouble()) : ""};
      case PhysicalInventory: return {Leaf(name), it ? it->desc : "", it ? it->vendor : "", Number(s.onHand), ""};
      default:
        // What is available is the stock less open sales orders and may be negative: 5 on hand
        // with 8 on order by customers gives -3. Open purchase orders aren't counted in it.
        return {Leaf(name), it ? it->desc : "", it ? it->vendor : "", Number(it ? it->reorderPoint : 0), Number(s.onHand),
                Number(s.onSalesOrder), Number(s.onHand - s.onSalesOrder), Number(s.onOrder)};
    }
  };
  switch (d.kind) {
    case InventoryValuation:
      for (auto c : std::vector<Col>{{"Item Description", "ItemDesc", "STRTYPE"}, {"On Hand", "QuantityOnHand", "QUANTYPE"},
                                     {"Avg Cost", "AverageCost", "AMTTYPE"}, {"Asset Value", "ValueOnHand", "AMTTYPE"},
                                     {"% of Tot Asset", "PercentOfTotalValue", "PERCENTTYPE"}, {"Sales Price", "UnitPrice", "AMTTYPE"},
                                     {"Retail Value", "RetailValueOnHand", "AMTTYPE"}, {"% of Tot Retail", "PercentOfTotalRetail", "PERCENTTYPE"}})
        ret.cols.push_back(c);
      break;
    case PhysicalInventory:
      for (auto c : std::vector<Col>{{"Item Description", "ItemDesc", "STRTYPE"}, {"Pref Vendor", "ItemVendor", "STRTYPE"},
                                     {"On Hand", "QuantityOnHand", "QUANTYPE"}, {"Physical Count", "PhysicalCount", "QUANTYPE"}})
        ret.cols.push_back(c);
      break;
    default:
      for (auto c : std::vector<Col>{{"Item Description", "ItemDesc", "STRTYPE"}, {"Pref Vendor", "ItemVendor", "STRTYPE"},
                                     {"Reorder Pt", "ReorderPoint", "QUANTYPE"}, {"On Hand", "QuantityOnHand", "QUANTYPE"},
                                     {"On Sales Order", "QuantityOnSalesOrder", "QUANTYPE"},
                                     {"Available", "QuantityAvailable", "QUANTYPE"}, {"On PO", "QuantityOnOrder", "QUANTYPE"}})
        ret.cols.push_back(c);
  }
  // This kind has the default columns but groups the items by preferred vendor. Its subtotals and
  // total carry a label only, without sums.
  if (d.kind == StockByVendor) {
    std::map<std::string, std::vector<std::string>, platform::ILess> byVendor;
    for (const auto& [name, s] : stock) {
      const ItemInfo* it = b.Item(name);
      byVendor[it && !it->vendor.empty() ? it->vendor : "No vendor"].push_back(name);
    }
    for (const auto& [vendor, names] : byVendor) {
      ret.Text(vendor);
      for (const auto& n : names) ret.Data("item", n, cellsOf(n, stock[n]));
      ret.Subtotal({"Total " + vendor});
    }
    ret.Total({"TOTAL"});
    return ret.Finish();
  }
  ret.Text("Inventory");
  for (const auto& [name, s] : stock) ret.Data("item", name, cellsOf(name, s));
  if (d.kind == InventoryValuation) {
    std::vector<std::string> total = {"TOTAL", "", "", "", Money(totalValue), "100.0%", "", Money(totalRetail), "100.0%"};
    ret.Total(total);
  } else {
    ret.Total({"TOTAL"});
  }
  return ret.Finish();
}

// Sales and the tax on them by sales tax item; the liability also takes off
// what has been paid.
Answer SalesTaxReport(const Books& b, const Query& q, const ReportDef& d) {
  const bool liability = d.kind == summary::SalesTaxLiability;
  struct Sum {
    Currency total, taxable, collected, paid, payable;
  };
  std::map<std::string, Sum, platform::ILess> by;
  // Looking a name up creates its entry, so tax items without any sales still appear, with zeros.
  for (const auto& name : b.taxItems) by[name];
  const std::string end = q.to.empty() ? q.today : q.to;
  for (const auto& t : b.txns) {
    if (!t.posting || !q.PassesTxn(b, t)) continue;
    // Two spans are kept apart: sales and collected tax belong to the period, while the amount
    // payable runs from the first transaction to the period's end. With tax of 30 in March and 50
    // in April, and 30 paid in April, a report on April shows 50 collected and 30 + 50 - 30 = 50
    // payable.
    const bool inPeriod = q.InPeriod(t.date);
    if (t.Sale() && t.type != "Estimate") {
      Currency sales;
      for (const auto& p : t.lines)
        if (!p.header && p.account != "Sales Tax Payable") sales -= p.amount;
      // Sales without a tax item gather under the empty name, which gets its own label when the
      // rows are written.
      const std::string item = t.taxItem.empty() ? std::string() : t.taxItem;
      auto& s = by[item];
      if (inPeriod) {
        s.total += sales;
        // Taxability is decided for the transaction as a whole: a sale of 200 with tax and one of
        // 100 without give 300 total, 200 taxable and 100 non-taxable.
        if (t.tax.Raw() != 0) s.taxable += sales;
        // Sales take their sign from the lines, but the tax is negated by type, so a credit memo
        // lowers both the tax collected and the tax payable.
        s.collected += t.type == "CreditMemo" ? -t.tax : t.tax;
      }
      if (t.date <= end) s.payable += t.type == "CreditMemo" ? -t.tax : t.tax;
    }
    if (t.type == "SalesTaxPaymentCheck")
      for (const auto& p : t.lines)
        if (!p.header) {
          if (inPeriod) by[p.item].paid += p.amount;
          // A payment reduces the balance of the tax item named on its line, up to the period's
          // end like the tax itself.
          if (t.date <= end) by[p.item].payable -= p.amount;
        }
  }
  Ret ret(q, d.title);
  ret.cols = {{"", "Label", "STRTYPE"}, {"Total Sales", "Amount", "AMTTYPE"}, {"Non-Taxable Sales", "Amount", "AMTTYPE"},
              {"Taxable Sales", "Amount", "AMTTYPE"}};
  if (liability) {
    ret.cols.push_back({"Tax Collected", "Amount", "AMTTYPE"});
    ret.cols.push_back({"Sales Tax Payable", "Total", "AMTTYPE"});
  }
  Sum grand;
  auto cells = [&](const std::string& label, const Sum& s) {
    std::vector<std::string> c = {label, Money(s.total), Money(s.total - s.taxable), Money(s.taxable)};
    if (liability) {
      c.push_back(Money(s.collected));
      c.push_back(Money(s.payable));
    }
    return c;
  };
  for (const auto& [name, s] : by) {
    grand.total += s.total;
    grand.taxable += s.taxable;
    grand.collected += s.collected;
    grand.payable += s.payable;
    ret.Data(name.empty() ? "" : "item", name, cells(name.empty() ? "Without sales tax item" : name, s));
  }
  ret.Total(cells("TOTAL", grand));
  return ret.Finish();
}

}  // namespace QbSim::reports
