// The writer: how a request's Add or Mod becomes a stored record.
#include "qbsim/Writer.h"

#include <algorithm>
#include <cmath>

#include "qbsim/Engine.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

using platform::IEquals;
namespace xml = platform::xml;

namespace {

// A suffix longer than the text gives false before substr runs; otherwise the subtraction would
// wrap around and substr would throw.
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The records a reference element may point at.
std::vector<const TypeInfo*> RefTargets(std::string_view ref, const TypeInfo& owner) {
  // The caller must pass a name that ends in "Ref", as CopyInto checks before it calls ResolveRef;
  // a shorter name would wrap the length. The result is the set of types the reference accepts. An
  // empty set means the type is not known here, which ResolveRef treats differently for an ID and
  // for a name.
  std::string_view base = ref.substr(0, ref.size() - 3);  // without "Ref"
  // An item's parent may be of another item type, so items search the whole "Item" family; other
  // lists nest only within their own type. PlaceNew applies the same rule.
  if (base == "Parent") return QueryTypes(std::string_view(owner.nameGroup) == "item" ? "Item" : owner.name);
  // The suffix test lets one rule cover every account role, so "IncomeAccountRef" and
  // "APAccountRef" both look among the accounts.
  if (EndsWith(base, "Account")) return QueryTypes("Account");
  if (base == "Customer" || base == "Job") return QueryTypes("Customer");
  if (base == "Entity" || base == "PayeeEntity" || base == "ReceivePayee" || base == "SalesRepEntity")
    return QueryTypes("Entity");
  if (base == "Item" || base == "ItemGroup" || base == "Overhead") return QueryTypes("Item");
  if (base == "Terms") return QueryTypes("Terms");
  if (EndsWith(base, "SalesTaxCode")) return QueryTypes("SalesTaxCode");
  // The customer's tax code of non-US sales documents is a tax code.
  if (base == "CustomerTaxCode") return QueryTypes("TaxCode");
  // A sales tax reference may name a single tax or a group of taxes, so both types are accepted.
  if (base == "ItemSalesTax") {
    auto a = QueryTypes("ItemSalesTax");
    auto b = QueryTypes("ItemSalesTaxGroup");
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  if (base == "PayrollItem" || base == "PayrollItemWage") return QueryTypes("PayrollItemWage");
  if (base == "ServiceItem") return QueryTypes("ItemService");
  if (base == "PrefVendor") return QueryTypes("Vendor");
  if (EndsWith(base, "InventorySite")) return QueryTypes("InventorySite");
  return QueryTypes(base);  // CustomerMsg, Class, SalesRep, Template, Vendor, ...
}

// Rounds to whole cents, halves away from zero, before formatting: 2.5 * 1.25 = 3.125 becomes 313
// cents and "3.13".
std::string Money(double v) {
  return platform::FormatFixed(std::round(v * 100.0) / 100.0, 2);
}
// Empty or unreadable text counts as 0, so the sums below can read a field that a record lacks
// without testing for it first.
double Num(std::string_view s) { return platform::ParseDouble(platform::Trim(s)).value_or(0); }


}  // namespace

// Only the first child of that name is set, and a new one goes last in the parent. Callers that
// add fields to a stored record therefore run OrderRecord afterwards.
void SetChild(pugi::xml_node parent, const char* name, const std::string& value) {
  auto c = parent.child(name);
  if (!c) c = parent.append_child(name);
  c.text().set(value.c_str());
}

// Request aggregates QuickBooks answers under another name.
std::string AnswerName(std::string_view request) {
  if (request == "PriceLevelPerItem") return "PriceLevelPerItemRet";
  return std::string(request);
}

// Membership has two effects: Totals works out a subtotal and sales tax for these types, and
// FillNewTxn gives them the next number when the request has none.
const char* const kSalesTypes[] = {"Invoice", "SalesReceipt", "CreditMemo", "Estimate", "SalesOrder"};

bool IsSalesType(std::string_view t) {
  return std::find(std::begin(kSalesTypes), std::end(kSalesTypes), t) != std::end(kSalesTypes);
}

// Release undoes the applications of these types when one is deleted, voided or applied anew. The
// comparison is exact, so the type's own spelling is needed.
bool IsPaymentType(std::string_view t) {
  return t == "ReceivePayment" || t == "BillPaymentCheck" || t == "BillPaymentCreditCard";
}

// Dispatches on the element's name and on whether it holds elements or plain text, and recurses
// into what it holds. The order of the tests matters: "AppliedToTxnAdd" also ends in "Add" and
// would become a line with a TxnLineID if the general rule came first. Failures are not returned;
// they stay in errorCode, which the caller must check after copying.
void Writer::CopyInto(pugi::xml_node dst, pugi::xml_node src, bool lineLevel) {
  std::string_view n = src.name();
  if (EndsWith(n, "Ref") && src.first_child().type() == pugi::node_element) {
    ResolveRef(dst, src);
    return;
  }
  if (n == "AppliedToTxnAdd" || n == "RefundAppliedToTxnAdd") {
    ApplyTo(dst, src);
    return;
  }
  if (n == "QuantityAdjustment" && lineLevel) {
    AdjustQuantity(dst, src);
    return;
  }
  if (n == "LinkToTxnID" || n == "LinkToTxn") {
    Link(dst, src);
    return;
  }
  // "InvoiceLineAdd" becomes "InvoiceLineRet" with a fresh line ID. The children are copied before
  // the line is finished or expanded, because both steps read the resolved references, quantity
  // and rate from the new line.
  if (EndsWith(n, "Add") && src.first_child().type() == pugi::node_element) {
    std::string retName = std::string(n.substr(0, n.size() - 3)) + "Ret";
    auto line = dst.append_child(retName.c_str());
    line.append_child("TxnLineID").text().set(file.NextId(false, now).c_str());
    for (auto c : xml::ChildElements(src)) CopyInto(line, c, true);
    // "LineGroupAdd" has 12 letters, so "InvoiceLineGroupAdd" gives members named
    // "InvoiceLineRet". The item groups of purchases put the words in another order,
    // "ItemGroupLineAdd", and need the case of their own that follows.
    if (EndsWith(n, "LineGroupAdd"))
      ExpandGroup(line, std::string(n.substr(0, n.size() - 12)) + "LineRet");
    else if (n == "ItemGroupLineAdd")
      ExpandGroup(line, "ItemLineRet");
    else
      FinishLine(line);
    return;
  }
  // Journal lines are stored under the request's own name, without "Ret", and get a line ID. Their
  // amount is taken as sent, so FinishLine is not run.
  if ((n == "JournalDebitLine" || n == "JournalCreditLine") && !lineLevel) {
    auto line = dst.append_child(src.name());
    line.append_child("TxnLineID").text().set(file.NextId(false, now).c_str());
    for (auto c : xml::ChildElements(src)) CopyInto(line, c, true);
    return;
  }
  // Any other aggregate is copied child by child rather than whole, so that references inside it
  // are resolved too.
  if (src.first_child().type() == pugi::node_element) {
    auto agg = dst.append_child(AnswerName(n).c_str());
    for (auto c : xml::ChildElements(src)) CopyInto(agg, c, lineLevel);
    return;
  }
  dst.append_copy(src);
}

// Writes both the ListID and the FullName of the record found, whichever of the two the request
// gave, so the stored name is the list's own spelling.
void Writer::ResolveRef(pugi::xml_node dst, pugi::xml_node ref) {
  std::string_view n = ref.name();
  std::string id = ChildValue(ref, "ListID"), name = ChildValue(ref, "FullName");
  // A reference sent empty (a Mod's cleared sales rep) clears it.
  if (id.empty() && name.empty()) return;
  auto targets = RefTargets(n, type);
  std::optional<CompanyFile::Row> row;
  // The ID wins when both are given. With no known target types an ID is still accepted, whatever
  // type it finds, while a name has nowhere to be searched and fails.
  if (!id.empty()) row = file.ById(id);
  else if (!name.empty() && !targets.empty()) row = file.ByName(name, targets);
  // ById does not look at the type, so this check is what refuses a vendor's ID in a CustomerRef.
  if (row && !targets.empty() &&
      std::none_of(targets.begin(), targets.end(), [&](auto t) { return row->type == t->name; }))
    row.reset();
  if (!row) {
    std::string what = std::string(n.substr(0, n.size() - 3));
    // With a single target the message names that type, so a bad "APAccountRef" speaks of
    // "Account"; with several it keeps the element's name, such as "PayeeEntity".
    if (!targets.empty()) what = targets.size() == 1 ? targets[0]->name : what;
    Fail(3140, "There is an invalid reference to QuickBooks " + what + " \"" +
                   (id.empty() ? name : id) + "\" in the " + type.name +
                   ". QuickBooks error message: Invalid argument.  The specified record does "
                   "not exist in the list.");
    return;
  }
  auto out = dst.append_child(ref.name());
  out.append_child("ListID").text().set(row->id.c_str());
  out.append_child("FullName").text().set(row->name.c_str());
}

// An amount that is present stands; a missing one is quantity times rate, so 3 at 19.99 gives
// 59.97. ModChanges removes the stored amount when a changed line gives none, which makes this
// work it out again.
void Writer::FinishLine(pugi::xml_node line) {
  auto amount = line.child("Amount");
  auto qty = line.child("Quantity"), rate = line.child("Rate");
  if (!rate) rate = line.child("Cost");  // the item lines of purchases
  if (!amount && qty && rate) {
    auto a = line.insert_child_after("Amount", rate);
    a.text().set(Money(Num(qty.text().get()) * Num(rate.text().get())).c_str());
  }
}

// Needs the group's ItemGroupRef already resolved, since the item group is looked up by its
// ListID.
void Writer::ExpandGroup(pugi::xml_node group, const std::string& itemLineName) {
  auto ref = group.child("ItemGroupRef");
  auto row = ref ? file.ById(ChildValue(ref, "ListID")) : std::nullopt;
  if (!row || row->type != "ItemGroup") {
    // A reference that could not be resolved was never written to the line, and ResolveRef has
    // reported it. This catches a reference that is present but leads to no item group.
    if (ref && !errorCode) Fail(3140, "There is an invalid reference to QuickBooks ItemGroup in the " + std::string(type.name) + ".");
    return;
  }
  pugi::xml_document gd;
  xml::Parse(gd, row->xml);
  auto g = gd.document_element();
  double groupQty = group.child("Quantity") ? Num(group.child("Quantity").text().get()) : 1.0;
  if (!group.child("Quantity")) group.append_child("Quantity").text().set("1");
  if (!group.child("Desc") && g.child("ItemDesc"))
    group.insert_child_after("Desc", group.child("ItemGroupRef")).text().set(g.child("ItemDesc").text().get());
  // Purchases' group lines carry no printing choice.
  if (!group.child("IsPrintItemsInGroup") && itemLineName != "ItemLineRet")
    group.append_child("IsPrintItemsInGroup").text().set(
        IsTrueText(ChildValue(g, "IsPrintItemsInGroup")) ? "true" : "false");
  double total = 0;
  // The member lines are remembered because TotalAmount may be appended after them; they are then
  // moved behind it.
  std::vector<pugi::xml_node> made;
  for (auto gl : xml::Children(g, "ItemGroupLine")) {
    auto itemRef = gl.child("ItemRef");
    if (!itemRef) continue;
    // A member whose item is not found still gets a line, with no description and a price of 0.
    auto item = file.ById(ChildValue(itemRef, "ListID"));
    std::string desc, price;
    if (item) {
      pugi::xml_document id;
      xml::Parse(id, item->xml);
      auto it = id.document_element();
      struct Where { const char* holder; const char* desc; const char* price; };
      // Item types keep their sales text and price in different places, so these are tried in turn
      // and the first non-empty value wins, separately for text and price. An empty holder means
      // the item's own top level; an empty price name means that place has no price.
      for (auto w : {Where{"SalesOrPurchase", "Desc", "Price"}, Where{"SalesAndPurchase", "SalesDesc", "SalesPrice"},
                     Where{"", "SalesDesc", "SalesPrice"}, Where{"", "ItemDesc", ""}}) {
        auto h = *w.holder ? it.child(w.holder) : it;
        if (!h) continue;
        if (desc.empty()) desc = ChildValue(h, w.desc);
        if (price.empty() && *w.price) price = ChildValue(h, w.price);
      }
    }
    // Two groups with 3 of the item each make 6; at 4.50 the line's amount is 27.00. A member
    // without a quantity counts as 1.
    double qty = groupQty * (gl.child("Quantity") ? Num(gl.child("Quantity").text().get()) : 1.0);
    // Rounded before it is added, so the group's total equals the sum of the amounts shown on its
    // lines.
    double amount = std::round(qty * Num(price) * 100.0) / 100.0;
    total += amount;
    auto l = group.append_child(itemLineName.c_str());
    l.append_child("TxnLineID").text().set(file.NextId(false, now).c_str());
    l.append_copy(itemRef);
    if (!desc.empty()) l.append_child("Desc").text().set(desc.c_str());
    l.append_child("Quantity").text().set(platform::DoubleToText(qty).c_str());
    l.append_child(itemLineName == "ItemLineRet" ? "Cost" : "Rate").text().set(Money(Num(price)).c_str());
    l.append_child("Amount").text().set(Money(amount).c_str());
    made.push_back(l);
  }
  SetChild(group, "TotalAmount", Money(total));
  // The item lines follow the group's own fields.
  for (auto l : made) group.append_move(l);
}

// The line's ItemRef must have been copied before this element, because the stock on hand and
// average cost come from that item. With 10 on hand at an average of 2.50, a new quantity of 7
// gives a difference of -3 and a value of -7.50. A difference sent directly takes precedence over
// a new quantity.
void Writer::AdjustQuantity(pugi::xml_node line, pugi::xml_node src) {
  std::string diff = ChildValue(src, "QuantityDifference");
  double onHand = 0, average = 0;
  if (auto ref = line.child("ItemRef"); ref)
    if (auto item = file.ById(ChildValue(ref, "ListID"))) {
      pugi::xml_document id;
      xml::Parse(id, item->xml);
      onHand = Num(ChildValue(id.document_element(), "QuantityOnHand"));
      average = Num(ChildValue(id.document_element(), "AverageCost"));
    }
  if (diff.empty() && src.child("NewQuantity"))
    diff = platform::DoubleToText(Num(ChildValue(src, "NewQuantity")) - onHand);
  if (diff.empty()) return;
  SetChild(line, "QuantityDifference", diff);
  // A change of quantity alone is valued at the item's average cost.
  SetChild(line, "ValueDifference", Money(Num(diff) * average));
}

// Writes only the payment's side and queues the other in pending; the paid transaction is changed
// when UpdateLinked runs. The remaining balance shown on the payment is the one after this amount.
void Writer::ApplyTo(pugi::xml_node dst, pugi::xml_node src) {
  const bool refund = std::string_view(src.name()) == "RefundAppliedToTxnAdd";
  std::string id = ChildValue(src, "TxnID");
  auto row = file.ById(id);
  if (!row) {
    Fail(3120, "Object \"" + id + "\" specified in the request cannot be found.");
    return;
  }
  double amount = Num(ChildValue(src, refund ? "RefundAmount" : "PaymentAmount"));
  pugi::xml_document td;
  xml::Parse(td, row->xml);
  auto t = td.document_element();
  // The name chosen here is queued too, so UpdateLinked writes the new balance back to the field
  // it was read from.
  const char* balanceName = t.child("BalanceRemaining") ? "BalanceRemaining"
                            : t.child("CreditRemaining") ? "CreditRemaining"
                                                         : "OpenAmount";
  // A transaction without any of these fields starts from its AmountDue: 200.00 due less a payment
  // of 50.00 leaves 150.00, which UpdateLinked stores as OpenAmount.
  double balance = t.child(balanceName) ? Num(t.child(balanceName).text().get())
                                        : Num(ChildValue(t, "AmountDue"));
  balance -= amount;
  auto ret = dst.append_child(refund ? "RefundAppliedToTxnRet" : "AppliedToTxnRet");
  ret.append_child("TxnID").text().set(id.c_str());
  ret.append_child("TxnType").text().set(row->type.c_str());
  if (auto d = t.child("TxnDate")) ret.append_copy(d);
  if (auto r = t.child("RefNumber")) ret.append_copy(r);
  ret.append_child(refund ? "CreditRemaining" : "BalanceRemaining").text().set(Money(balance).c_str());
  ret.append_child(refund ? "RefundAmount" : "Amount").text().set(Money(amount).c_str());
  pending.push_back({id, balanceName, balance, amount});
}

void Writer::Link(pugi::xml_node dst, pugi::xml_node src) {
  // The ID comes either as a TxnID inside the element or as the element's own text.
  std::string id = src.first_child().type() == pugi::node_element ? ChildValue(src, "TxnID")
                                                                   : NodeText(src);
  auto row = file.ById(platform::Trim(id));
  if (!row) {
    Fail(3120, "Object \"" + id + "\" specified in the request cannot be found.");
    return;
  }
  // Nothing is written to the record yet; UpdateLinked later writes the link on both transactions,
  // once the totals it quotes are known.
  links.push_back(row->id);
  (void)dst;
}

// Changes and stores the paid transactions at once, but only edits the payment in memory, so the
// caller must store or remove that itself. A Mod calls this before its new applications, so that
// ApplyTo starts from the restored balances.
void Writer::Release(pugi::xml_node ret) {
  const std::string myId = ChildValue(ret, "TxnID");
  for (auto a : xml::Children(ret, "AppliedToTxnRet")) {
    double amount = Num(ChildValue(a, "Amount"));
    auto row = file.ById(ChildValue(a, "TxnID"));
    if (row) {
      pugi::xml_document td;
      xml::Parse(td, row->xml);
      auto t = td.document_element();
      const char* balanceName = t.child("BalanceRemaining") ? "BalanceRemaining" : "OpenAmount";
      // An invoice with 60.00 open after a payment of 40.00 goes back to 100.00, and its
      // AppliedAmount goes from -40.00 to 0.00.
      double balance = Num(ChildValue(t, balanceName)) + amount;
      SetChild(t, balanceName, Money(balance));
      // Amounts are whole cents, so anything up to 0.004 is zero with a little floating-point
      // error. The same limit is used wherever IsPaid is set.
      if (auto paid = t.child("IsPaid")) paid.text().set(balance <= 0.004 ? "true" : "false");
      if (auto applied = t.child("AppliedAmount")) applied.text().set(Money(Num(applied.text().get()) + amount).c_str());
      std::vector<pugi::xml_node> links;
      for (auto l : xml::Children(t, "LinkedTxn"))
        if (ChildValue(l, "TxnID") == myId) links.push_back(l);
      for (auto l : links) t.remove_child(l);
      // Touch and SetChild may append fields at the end, so the record is put in order after them
      // and just before it is stored.
      Touch(t);
      OrderRecord(t, engine.Country());
      file.Put(t, *FindType(row->type));
    }
  }
  for (auto a : xml::Children(ret, "AppliedToTxnRet")) ret.remove_child(a);
}

// Add and Mod call this before they store the record, because the links loop also adds LinkedTxn
// elements to it. The totals must be worked out by then, since the link amounts are read from
// them.
void Writer::UpdateLinked(pugi::xml_node ret) {
  std::string myId = ChildValue(ret, "TxnID"), myRef = ChildValue(ret, "RefNumber");
  std::string myDate = ChildValue(ret, "TxnDate");
  auto linkTo = [&](pugi::xml_node t, const std::string& txnType, const std::string& date,
                    const std::string& ref, const std::string& linkType, double amount) {
    auto l = t.append_child("LinkedTxn");
    // Only this record's own ID is known here. For a link to a transaction of another type the ID
    // is left empty, and the caller fills it in.
    l.append_child("TxnID").text().set(txnType == type.name ? myId.c_str() : "");
    l.append_child("TxnType").text().set(txnType.c_str());
    l.append_child("TxnDate").text().set(date.c_str());
    if (!ref.empty()) l.append_child("RefNumber").text().set(ref.c_str());
    l.append_child("LinkType").text().set(linkType.c_str());
    l.append_child("Amount").text().set(Money(amount).c_str());
    return l;
  };
  for (auto& p : pending) {
    auto row = file.ById(p.id);
    if (!row) continue;
    pugi::xml_document td;
    xml::Parse(td, row->xml);
    auto t = td.document_element();
    SetChild(t, p.balanceName.c_str(), Money(p.balance));
    if (auto paid = t.child("IsPaid")) paid.text().set(p.balance <= 0.004 ? "true" : "false");
    if (auto applied = t.child("AppliedAmount"))
      applied.text().set(Money(Num(applied.text().get()) - p.amount).c_str());
    // The amount is stored negative, so a payment of 40.00 is linked as -40.00; PaidOn relies on
    // that sign and on "AMTTYPE" to tell payments from other links.
    linkTo(t, type.name, myDate, myRef, "AMTTYPE", -p.amount);
    Touch(t);
    OrderRecord(t, engine.Country());
    file.Put(t, *FindType(row->type));
  }
  for (auto& id : links) {
    auto row = file.ById(id);
    if (!row) continue;
    pugi::xml_document td;
    xml::Parse(td, row->xml);
    auto t = td.document_element();
    // Invoices are given no TotalAmount, so their links carry the subtotal.
    double amount = Num(ChildValue(ret, ret.child("TotalAmount") ? "TotalAmount" : "Subtotal"));
    linkTo(t, type.name, myDate, myRef, "QUANTYPE", amount);
    Touch(t);
    OrderRecord(t, engine.Country());
    file.Put(t, *FindType(row->type));
    auto l = linkTo(ret, row->type, ChildValue(t, "TxnDate"), ChildValue(t, "RefNumber"),
                    "QUANTYPE", amount);
    // Replaces what linkTo wrote with the other transaction's ID, which is needed even when both
    // are of the same type.
    l.child("TxnID").text().set(id.c_str());
  }
}

void Writer::Touch(pugi::xml_node t) {
  std::int64_t seq = platform::ParseInt(ChildValue(t, "EditSequence")).value_or(0);
  SetChild(t, "TimeModified", FormatDateTime(now));
  // With a clock of 1000, a stored sequence of 990 becomes 1000, while one of 1000 becomes 1001. A
  // missing or unreadable sequence counts as 0.
  SetChild(t, "EditSequence", platform::IntToText(std::max(now, seq + 1)));
}

void Writer::DepositedPayments(pugi::xml_node ret) {
  for (auto line : xml::Children(ret, "DepositLineRet")) {
    std::string id = ChildValue(line, "PaymentTxnID");
    // Lines that name no payment keep the amount they were sent with.
    if (id.empty()) continue;
    std::string lineId = ChildValue(line, "PaymentTxnLineID");
    // A payment line is looked up by "id/lineId", a whole payment by its ID alone.
    std::string summary = file.FundSummary(lineId.empty() ? id : id + "/" + lineId);
    pugi::xml_document d;
    if (summary.empty() || !xml::Parse(d, summary).ok) {
      Fail(3120, "Object \"" + id + "\" specified in the request cannot be found.");
      return;
    }
    auto fund = d.document_element();
    // Type and amount from the request are dropped, so the line carries only what the waiting
    // payment itself says.
    for (const char* name : {"Amount", "TxnType"})
      if (auto old = line.child(name)) line.remove_child(old);
    line.prepend_child("TxnType").text().set(ChildValue(fund, "TxnType").c_str());
    line.append_child("TxnID").text().set(id.c_str());
    line.append_child("Amount").text().set(ChildValue(fund, "Amount").c_str());
  }
}

namespace {

// The sum of the lines' amounts (a group's members for a group line), and
// whether the record has any line.
double SumOfLines(pugi::xml_node ret, bool& anyLine) {
  double sum = 0;
  anyLine = false;
  for (auto c : xml::ChildElements(ret)) {
    std::string_view n = c.name();
    // This test comes first because "ItemGroupLineRet" also ends in "LineRet" and would otherwise
    // be read as a single line, missing its members' amounts.
    if (EndsWith(n, "LineGroupRet") || n == "ItemGroupLineRet") {
      anyLine = true;
      // Members are summed instead of reading the group's TotalAmount; the group's other children
      // have no Amount and add 0.
      for (auto l : xml::ChildElements(c)) sum += Num(ChildValue(l, "Amount"));
    } else if (EndsWith(n, "LineRet") && n != "JournalDebitLine") {
      anyLine = true;
      sum += Num(ChildValue(c, "Amount"));
    }
  }
  return sum;
}

// The sum of one field over the record's children of a name.
double SumOf(pugi::xml_node ret, const char* child, const char* field) {
  double sum = 0;
  for (auto a : xml::Children(ret, child)) sum += Num(ChildValue(a, field));
  return sum;
}

// What the payments applied to a record have paid (their links' amounts
// stand negative): a change of its lines keeps them applied.
double PaidOn(pugi::xml_node ret) {
  double p = 0;
  for (auto l : xml::Children(ret, "LinkedTxn"))
    if (ChildValue(l, "LinkType") == "AMTTYPE") p -= Num(ChildValue(l, "Amount"));
  return p;
}

}  // namespace

// Fills in only the totals that are absent, so values from the request stand. To have one worked
// out again after a change, the caller must remove it first, as FollowTotals does.
void Writer::Totals(pugi::xml_node ret) {
  bool anyLine = false;
  double sum = SumOfLines(ret, anyLine);
  std::string_view t = type.name;
  // Only the totals this edition's answer has: a Canadian invoice has its
  // tax totals by tax, no single sales-tax total.
  auto set = [&](const char* name, const std::string& v) {
    if (!ret.child(name) && LayoutHasField(ret.name(), name, engine.Country()))
      ret.append_child(name).text().set(v.c_str());
  };
  if (IsSalesType(t)) {
    double taxPct = Num(ChildValue(ret, "SalesTaxPercentage"));
    // The percentage's division by 100 and the rounding to cents cancel out: 80.00 at 8.25 gives
    // 660 cents, and so 6.60.
    double tax = std::round(sum * taxPct) / 100.0;
    set("Subtotal", Money(sum));
    set("SalesTaxTotal", Money(tax));
    // An invoice's total is its subtotal and tax: QuickBooks sends no TotalAmount.
    if (t != "Invoice") set("TotalAmount", Money(sum + tax));
    if (t == "Invoice") {
      // With 100.00 of lines, 10.00 of tax and 40.00 already paid, 70.00 stays open and
      // AppliedAmount is -40.00.
      const double open = sum + tax - PaidOn(ret);
      set("AppliedAmount", Money(-PaidOn(ret)));
      set("BalanceRemaining", Money(open));
      set("IsPaid", open <= 0.004 ? "true" : "false");
    }
    if (t == "CreditMemo") set("CreditRemaining", Money(sum + tax));
  } else if (t == "Bill") {
    const double open = sum - PaidOn(ret);
    set("AmountDue", Money(sum));
    set("OpenAmount", Money(open));
    set("IsPaid", open <= 0.004 ? "true" : "false");
  } else if (t == "VendorCredit") {
    set("CreditAmount", Money(sum));
  } else if (t == "Check" || t == "CreditCardCharge" || t == "CreditCardCredit" ||
             t == "ItemReceipt") {
    // Without lines no total is set, so a transaction that has none is not given a zero amount.
    if (anyLine) set(t == "ItemReceipt" ? "TotalAmount" : "Amount", Money(sum));
  } else if (t == "PurchaseOrder") {
    set("TotalAmount", Money(sum));
  } else if (t == "Charge") {
    // A statement charge is open for its whole amount until paid.
    double amount = Num(ChildValue(ret, "Amount"));
    set("BalanceRemaining", Money(amount));
    set("IsPaid", amount <= 0.004 ? "true" : "false");
  } else if (t == "SalesTaxPaymentCheck") {
    set("Amount", Money(sum));
  } else if (t == "ARRefundCreditCard") {
    set("TotalAmount", Money(SumOf(ret, "RefundAppliedToTxnRet", "RefundAmount")));
  } else if (t == "Deposit") {
    // Must come before the total, because it gives the payment lines the amounts that are summed;
    // cash back is then taken off.
    DepositedPayments(ret);
    set("DepositTotal", Money(SumOf(ret, "DepositLineRet", "Amount") - SumOf(ret, "CashBackInfoRet", "Amount")));
  } else if (t == "ReceivePayment") {
    set("UnusedPayment", Money(Num(ChildValue(ret, "TotalAmount")) - SumOf(ret, "AppliedToTxnRet", "Amount")));
    set("UnusedCredits", "0.00");
  } else if (t == "BillPaymentCheck" || t == "BillPaymentCreditCard") {
    set("Amount", Money(SumOf(ret, "AppliedToTxnRet", "Amount")));
  }
}

}  // namespace QbSim
