// Add, Mod, Del and Void of list and transaction records.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "qbsim/Engine.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

using platform::IEquals;
namespace xml = platform::xml;

namespace {

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A journal entry's stored line, either side.
bool IsJournalLine(std::string_view n) { return n == "JournalDebitLine" || n == "JournalCreditLine"; }

// The records a reference element may point at.
std::vector<const TypeInfo*> RefTargets(std::string_view ref, const TypeInfo& owner) {
  std::string_view base = ref.substr(0, ref.size() - 3);  // without "Ref"
  if (base == "Parent") return QueryTypes(std::string_view(owner.nameGroup) == "item" ? "Item" : owner.name);
  if (EndsWith(base, "Account")) return QueryTypes("Account");
  if (base == "Customer" || base == "Job") return QueryTypes("Customer");
  if (base == "Entity" || base == "PayeeEntity" || base == "ReceivePayee" || base == "SalesRepEntity")
    return QueryTypes("Entity");
  if (base == "Item" || base == "ItemGroup" || base == "Overhead") return QueryTypes("Item");
  if (base == "Terms") return QueryTypes("Terms");
  if (EndsWith(base, "SalesTaxCode")) return QueryTypes("SalesTaxCode");
  // The customer's tax code of non-US sales documents is a tax code.
  if (base == "CustomerTaxCode") return QueryTypes("TaxCode");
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

std::string Money(double v) {
  return platform::FormatFixed(std::round(v * 100.0) / 100.0, 2);
}
double Num(std::string_view s) { return platform::ParseDouble(platform::Trim(s)).value_or(0); }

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

const char* const kSalesTypes[] = {"Invoice", "SalesReceipt", "CreditMemo", "Estimate", "SalesOrder"};

bool IsSalesType(std::string_view t) {
  return std::find(std::begin(kSalesTypes), std::end(kSalesTypes), t) != std::end(kSalesTypes);
}

}  // namespace

// ---------------------------------------------------------------------------

struct Writer {
  Writer(Engine& e, CompanyFile& f, std::int64_t n, const TypeInfo& t)
      : engine(e), file(f), now(n), type(t) {}
  Engine& engine;
  CompanyFile& file;
  std::int64_t now;
  std::string error;  // set with errorCode when a reference fails
  int errorCode = 0;
  const TypeInfo& type;

  void Fail(int code, std::string msg) {
    if (!errorCode) {
      errorCode = code;
      error = std::move(msg);
    }
  }

  // Copies a request element into the record, resolving references and
  // turning line adds into line records.
  void CopyInto(pugi::xml_node dst, pugi::xml_node src, bool lineLevel) {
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
    if (EndsWith(n, "Add") && src.first_child().type() == pugi::node_element) {
      std::string retName = std::string(n.substr(0, n.size() - 3)) + "Ret";
      auto line = dst.append_child(retName.c_str());
      line.append_child("TxnLineID").text().set(file.NextId(false, now).c_str());
      for (auto c : xml::ChildElements(src)) CopyInto(line, c, true);
      if (EndsWith(n, "LineGroupAdd"))
        ExpandGroup(line, std::string(n.substr(0, n.size() - 12)) + "LineRet");
      else if (n == "ItemGroupLineAdd")
        ExpandGroup(line, "ItemLineRet");
      else
        FinishLine(line);
      return;
    }
    if ((n == "JournalDebitLine" || n == "JournalCreditLine") && !lineLevel) {
      auto line = dst.append_child(src.name());
      line.append_child("TxnLineID").text().set(file.NextId(false, now).c_str());
      for (auto c : xml::ChildElements(src)) CopyInto(line, c, true);
      return;
    }
    if (src.first_child().type() == pugi::node_element) {
      auto agg = dst.append_child(AnswerName(n).c_str());
      for (auto c : xml::ChildElements(src)) CopyInto(agg, c, lineLevel);
      return;
    }
    dst.append_copy(src);
  }

  void ResolveRef(pugi::xml_node dst, pugi::xml_node ref) {
    std::string_view n = ref.name();
    std::string id = ChildValue(ref, "ListID"), name = ChildValue(ref, "FullName");
    // A reference sent empty (a Mod's cleared sales rep) clears it.
    if (id.empty() && name.empty()) return;
    auto targets = RefTargets(n, type);
    std::optional<CompanyFile::Row> row;
    if (!id.empty()) row = file.ById(id);
    else if (!name.empty() && !targets.empty()) row = file.ByName(name, targets);
    if (row && !targets.empty() &&
        std::none_of(targets.begin(), targets.end(), [&](auto t) { return row->type == t->name; }))
      row.reset();
    if (!row) {
      std::string what = std::string(n.substr(0, n.size() - 3));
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

  void FinishLine(pugi::xml_node line) {
    auto amount = line.child("Amount");
    auto qty = line.child("Quantity"), rate = line.child("Rate");
    if (!rate) rate = line.child("Cost");  // the item lines of purchases
    if (!amount && qty && rate) {
      auto a = line.insert_child_after("Amount", rate);
      a.text().set(Money(Num(qty.text().get()) * Num(rate.text().get())).c_str());
    }
  }

  // A group line holds one item line per line of its item group, with the
  // group's quantity times the line's, the item's description and price.
  void ExpandGroup(pugi::xml_node group, const std::string& itemLineName) {
    auto ref = group.child("ItemGroupRef");
    auto row = ref ? file.ById(ChildValue(ref, "ListID")) : std::nullopt;
    if (!row || row->type != "ItemGroup") {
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
          IEqualsTrue(ChildValue(g, "IsPrintItemsInGroup")) ? "true" : "false");
    double total = 0;
    std::vector<pugi::xml_node> made;
    for (auto gl : xml::Children(g, "ItemGroupLine")) {
      auto itemRef = gl.child("ItemRef");
      if (!itemRef) continue;
      auto item = file.ById(ChildValue(itemRef, "ListID"));
      std::string desc, price;
      if (item) {
        pugi::xml_document id;
        xml::Parse(id, item->xml);
        auto it = id.document_element();
        struct Where { const char* holder; const char* desc; const char* price; };
        for (auto w : {Where{"SalesOrPurchase", "Desc", "Price"}, Where{"SalesAndPurchase", "SalesDesc", "SalesPrice"},
                       Where{"", "SalesDesc", "SalesPrice"}, Where{"", "ItemDesc", ""}}) {
          auto h = *w.holder ? it.child(w.holder) : it;
          if (!h) continue;
          if (desc.empty()) desc = ChildValue(h, w.desc);
          if (price.empty() && *w.price) price = ChildValue(h, w.price);
        }
      }
      double qty = groupQty * (gl.child("Quantity") ? Num(gl.child("Quantity").text().get()) : 1.0);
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

  static bool IEqualsTrue(std::string_view v) { return platform::IEquals(platform::Trim(v), "true") || platform::Trim(v) == "1"; }

  // An inventory line's adjustment as QuickBooks answers it: the difference
  // in quantity, whether the request gave the new quantity or the difference.
  void AdjustQuantity(pugi::xml_node line, pugi::xml_node src) {
    std::string diff = ChildValue(src, "QuantityDifference");
    if (diff.empty() && src.child("NewQuantity")) {
      double onHand = 0;
      if (auto ref = line.child("ItemRef"); ref)
        if (auto item = file.ById(ChildValue(ref, "ListID"))) {
          pugi::xml_document id;
          xml::Parse(id, item->xml);
          onHand = Num(ChildValue(id.document_element(), "QuantityOnHand"));
        }
      diff = platform::DoubleToText(Num(ChildValue(src, "NewQuantity")) - onHand);
    }
    if (!diff.empty()) line.append_child("QuantityDifference").text().set(diff.c_str());
  }

  // A payment applied to an invoice or bill (or a refund of a credit): the
  // payment's line, and the open balance and link on the paid transaction.
  void ApplyTo(pugi::xml_node dst, pugi::xml_node src) {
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
    const char* balanceName = t.child("BalanceRemaining") ? "BalanceRemaining"
                              : t.child("CreditRemaining") ? "CreditRemaining"
                                                           : "OpenAmount";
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

  void Link(pugi::xml_node dst, pugi::xml_node src) {
    std::string id = src.first_child().type() == pugi::node_element ? ChildValue(src, "TxnID")
                                                                     : NodeText(src);
    auto row = file.ById(platform::Trim(id));
    if (!row) {
      Fail(3120, "Object \"" + id + "\" specified in the request cannot be found.");
      return;
    }
    links.push_back(row->id);
    (void)dst;
  }

  // A payment's applications undone, as when it is moved to other
  // transactions or deleted: each paid transaction gets its balance back and
  // loses its link to the payment.
  void Release(pugi::xml_node ret) {
    const std::string myId = ChildValue(ret, "TxnID");
    for (auto a : xml::Children(ret, "AppliedToTxnRet")) {
      double amount = Num(ChildValue(a, "Amount"));
      auto row = file.ById(ChildValue(a, "TxnID"));
      if (row) {
        pugi::xml_document td;
        xml::Parse(td, row->xml);
        auto t = td.document_element();
        const char* balanceName = t.child("BalanceRemaining") ? "BalanceRemaining" : "OpenAmount";
        double balance = Num(ChildValue(t, balanceName)) + amount;
        SetChild(t, balanceName, Money(balance));
        if (auto paid = t.child("IsPaid")) paid.text().set(balance <= 0.004 ? "true" : "false");
        if (auto applied = t.child("AppliedAmount")) applied.text().set(Money(Num(applied.text().get()) + amount).c_str());
        std::vector<pugi::xml_node> links;
        for (auto l : xml::Children(t, "LinkedTxn"))
          if (ChildValue(l, "TxnID") == myId) links.push_back(l);
        for (auto l : links) t.remove_child(l);
        Touch(t);
        OrderRecord(t, engine.Country());
        file.Put(t, *FindType(row->type));
      }
    }
    for (auto a : xml::Children(ret, "AppliedToTxnRet")) ret.remove_child(a);
  }

  struct Pending {
    std::string id, balanceName;
    double balance, amount;
  };
  std::vector<Pending> pending;
  std::vector<std::string> links;

  // After the new record is stored: the other side of its links.
  void UpdateLinked(pugi::xml_node ret) {
    std::string myId = ChildValue(ret, "TxnID"), myRef = ChildValue(ret, "RefNumber");
    std::string myDate = ChildValue(ret, "TxnDate");
    auto linkTo = [&](pugi::xml_node t, const std::string& txnType, const std::string& date,
                      const std::string& ref, const std::string& linkType, double amount) {
      auto l = t.append_child("LinkedTxn");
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
      double amount = Num(ChildValue(ret, ret.child("TotalAmount") ? "TotalAmount" : "Subtotal"));
      linkTo(t, type.name, myDate, myRef, "QUANTYPE", amount);
      Touch(t);
      OrderRecord(t, engine.Country());
      file.Put(t, *FindType(row->type));
      auto l = linkTo(ret, row->type, ChildValue(t, "TxnDate"), ChildValue(t, "RefNumber"),
                      "QUANTYPE", amount);
      l.child("TxnID").text().set(id.c_str());
    }
  }

  // A record changed twice in one second still gets a new edit sequence, so
  // the second change moves it one ahead of the clock; its time modified is
  // the clock's, as QuickBooks keeps it: a time ahead of the clock would be
  // missed by a query for the records modified up to now.
  void Touch(pugi::xml_node t) {
    std::int64_t seq = platform::ParseInt(ChildValue(t, "EditSequence")).value_or(0);
    SetChild(t, "TimeModified", FormatDateTime(now));
    SetChild(t, "EditSequence", platform::IntToText(std::max(now, seq + 1)));
  }

  // A deposit line naming a payment waiting for deposit takes the payment's
  // type, ID and amount, as QuickBooks answers it.
  void DepositedPayments(pugi::xml_node ret) {
    for (auto line : xml::Children(ret, "DepositLineRet")) {
      std::string id = ChildValue(line, "PaymentTxnID");
      if (id.empty()) continue;
      std::string lineId = ChildValue(line, "PaymentTxnLineID");
      std::string summary = file.FundSummary(lineId.empty() ? id : id + "/" + lineId);
      pugi::xml_document d;
      if (summary.empty() || !xml::Parse(d, summary).ok) {
        Fail(3120, "Object \"" + id + "\" specified in the request cannot be found.");
        return;
      }
      auto fund = d.document_element();
      for (const char* name : {"Amount", "TxnType"})
        if (auto old = line.child(name)) line.remove_child(old);
      line.prepend_child("TxnType").text().set(ChildValue(fund, "TxnType").c_str());
      line.append_child("TxnID").text().set(id.c_str());
      line.append_child("Amount").text().set(ChildValue(fund, "Amount").c_str());
    }
  }

  // Totals QuickBooks works out itself.
  void Totals(pugi::xml_node ret) {
    double sum = 0;
    bool anyLine = false;
    for (auto c : xml::ChildElements(ret)) {
      std::string_view n = c.name();
      if (EndsWith(n, "LineGroupRet") || n == "ItemGroupLineRet") {
        anyLine = true;
        for (auto l : xml::ChildElements(c)) sum += Num(ChildValue(l, "Amount"));
      } else if (EndsWith(n, "LineRet") && n != "JournalDebitLine") {
        anyLine = true;
        sum += Num(ChildValue(c, "Amount"));
      }
    }
    std::string_view t = type.name;
    // Only the totals this edition's answer has: a Canadian invoice has its
    // tax totals by tax, no single sales-tax total.
    auto set = [&](const char* name, const std::string& v) {
      if (!ret.child(name) && LayoutHasField(ret.name(), name, engine.Country()))
        ret.append_child(name).text().set(v.c_str());
    };
    if (IsSalesType(t)) {
      double taxPct = Num(ChildValue(ret, "SalesTaxPercentage"));
      double tax = std::round(sum * taxPct) / 100.0;
      set("Subtotal", Money(sum));
      set("SalesTaxTotal", Money(tax));
      // An invoice's total is its subtotal and tax: QuickBooks sends no TotalAmount.
      if (t != "Invoice") set("TotalAmount", Money(sum + tax));
      if (t == "Invoice") {
        set("AppliedAmount", "0.00");
        set("BalanceRemaining", Money(sum + tax));
        set("IsPaid", sum + tax <= 0.004 ? "true" : "false");
      }
      if (t == "CreditMemo") set("CreditRemaining", Money(sum + tax));
    } else if (t == "Bill") {
      set("AmountDue", Money(sum));
      set("OpenAmount", Money(sum));
      set("IsPaid", sum <= 0.004 ? "true" : "false");
    } else if (t == "VendorCredit") {
      set("CreditAmount", Money(sum));
    } else if (t == "Check" || t == "CreditCardCharge" || t == "CreditCardCredit" ||
               t == "ItemReceipt") {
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
      double refunded = 0;
      for (auto a : xml::Children(ret, "RefundAppliedToTxnRet")) refunded += Num(ChildValue(a, "RefundAmount"));
      set("TotalAmount", Money(refunded));
    } else if (t == "Deposit") {
      DepositedPayments(ret);
      sum = 0;
      for (auto l : xml::Children(ret, "DepositLineRet")) sum += Num(ChildValue(l, "Amount"));
      double back = 0;
      for (auto c : xml::Children(ret, "CashBackInfoRet")) back += Num(ChildValue(c, "Amount"));
      set("DepositTotal", Money(sum - back));
    } else if (t == "ReceivePayment") {
      double applied = 0;
      for (auto a : xml::Children(ret, "AppliedToTxnRet")) applied += Num(ChildValue(a, "Amount"));
      double total = Num(ChildValue(ret, "TotalAmount"));
      set("UnusedPayment", Money(total - applied));
      set("UnusedCredits", "0.00");
    } else if (t == "BillPaymentCheck" || t == "BillPaymentCreditCard") {
      double applied = 0;
      for (auto a : xml::Children(ret, "AppliedToTxnRet")) applied += Num(ChildValue(a, "Amount"));
      set("Amount", Money(applied));
    }
  }
};

// Checks that a list name is free within its group.
static bool NameTaken(CompanyFile& file, const TypeInfo& type, const std::string& fullName,
                      const std::string& exceptId) {
  Stmt s(file.db(),
         "SELECT id FROM records WHERE grp=? AND name=? COLLATE NOCASE AND id<>?");
  s.Bind(1, type.nameGroup).Bind(2, fullName).Bind(3, exceptId);
  return s.Step();
}

Answer Engine::Add(pugi::xml_node rq, const TypeInfo& type) {
  auto add = xml::Child(rq, std::string(type.name) + "Add");
  if (!add) ParseFailed();
  Writer w(*this, file_, now_, type);
  pugi::xml_document d;
  auto ret = d.append_child((std::string(type.name) + "Ret").c_str());
  std::string id = file_.NextId(!type.txn, now_);
  ret.append_child(type.txn ? "TxnID" : "ListID").text().set(id.c_str());
  ret.append_child("TimeCreated").text().set(FormatDateTime(now_).c_str());
  ret.append_child("TimeModified").text().set(FormatDateTime(now_).c_str());
  ret.append_child("EditSequence").text().set(platform::IntToText(now_).c_str());
  if (type.txn && std::string_view(type.name) != "TimeTracking")
    ret.append_child("TxnNumber").text().set(platform::IntToText(file_.NextTxnNumber()).c_str());

  std::string name = ChildValue(add, "Name");
  // From qbXML 3.0 an employee is added without a name: QuickBooks makes it
  // of the first, middle and last names.
  const bool composedName = std::string_view(type.name) == "Employee" && !xml::Child(add, "Name");
  if (composedName)
    for (const char* part : {"FirstName", "MiddleName", "LastName"}) {
      std::string p(platform::Trim(ChildValue(add, part)));
      if (!p.empty()) name += (name.empty() ? "" : " ") + p;
    }
  std::string fullName = name;
  int sublevel = 0;
  if (!type.txn) {
    if (auto parent = xml::Child(add, "ParentRef")) {
      auto targets = QueryTypes(std::string_view(type.nameGroup) == "item" ? "Item" : type.name);
      std::string pid = ChildValue(parent, "ListID"), pname = ChildValue(parent, "FullName");
      auto row = pid.empty() ? file_.ByName(pname, targets) : file_.ById(pid);
      if (!row)
        return Error(3140, "There is an invalid reference to QuickBooks " + std::string(type.name) +
                               " \"" + (pid.empty() ? pname : pid) + "\" in the " + type.name +
                               ". QuickBooks error message: Invalid argument.  The specified "
                               "record does not exist in the list.");
      fullName = row->name + ":" + name;
      pugi::xml_document pd;
      xml::Parse(pd, row->xml);
      sublevel = int(platform::ParseInt(ChildValue(pd.document_element(), "Sublevel")).value_or(0)) + 1;
    }
    if (!name.empty()) {
      if (NameTaken(file_, type, fullName, id))
        return Error(3100, "The name \"" + fullName + "\" of the list element is already in use.");
    }
  }

  for (auto c : xml::ChildElements(add)) {
    std::string_view n = c.name();
    if (n == "Name" && !type.txn) {
      ret.append_copy(c);
      ret.append_child("FullName").text().set(fullName.c_str());
      if (type.hasActive && !xml::Child(add, "IsActive")) ret.append_child("IsActive").text().set("true");
      continue;
    }
    if (n == "ParentRef") {
      w.CopyInto(ret, c, false);
      ret.append_child("Sublevel").text().set(platform::IntToText(sublevel).c_str());
      continue;
    }
    w.CopyInto(ret, c, false);
  }
  if (w.errorCode) return Error(w.errorCode, w.error);
  if (composedName && !name.empty()) ret.append_child("Name").text().set(name.c_str());
  if (!type.txn) {
    if (!ret.child("Sublevel") && !name.empty()) ret.append_child("Sublevel").text().set("0");
    std::string_view t = type.name;
    if (t == "Customer" || t == "Account") {
      if (!ret.child("Balance")) ret.append_child("Balance").text().set("0.00");
      if (!ret.child("TotalBalance")) ret.append_child("TotalBalance").text().set("0.00");
    }
    if (t == "Vendor" && !ret.child("Balance")) ret.append_child("Balance").text().set("0.00");
    // A price level is of the kind its body gives: a percentage, or entries.
    if (t == "PriceLevel" && !ret.child("PriceLevelType"))
      ret.append_child("PriceLevelType")
          .text()
          .set(ret.child("PriceLevelFixedPercentage") ? "FixedPercentage" : "PerItem");
    if (t == "Customer" && !ret.child("JobStatus")) ret.append_child("JobStatus").text().set("None");
  } else {
    if (!ret.child("TxnDate")) ret.append_child("TxnDate").text().set(FormatDate(now_).c_str());
    if (!ret.child("RefNumber") &&
        (IsSalesType(type.name) || std::string_view(type.name) == "PurchaseOrder")) {
      Stmt s(file_.db(),
             "SELECT max(CAST(ref_number AS INTEGER)) FROM records WHERE type=? AND "
             "ref_number GLOB '[0-9]*'");
      s.Bind(1, type.name);
      std::int64_t next = s.Step() ? s.Int(0) + 1 : 1;
      ret.append_child("RefNumber").text().set(platform::IntToText(next).c_str());
    }
    w.Totals(ret);
    if (w.errorCode) return Error(w.errorCode, w.error);
  }
  w.UpdateLinked(ret);
  // The header fields every record is given above, kept only where this
  // type's answer has them: a vendor has no FullName, a mileage entry no TxnNumber.
  for (const char* f : {"FullName", "Sublevel", "TxnNumber", "IsActive", "TxnDate"})
    if (ret.child(f) && !LayoutHasField(ret.name(), f, country_)) ret.remove_child(f);
  OrderRecord(ret, country_);
  file_.Put(ret, type);
  Answer a;
  a.body = Serialize(ret);
  return a;
}

Answer Engine::Mod(pugi::xml_node rq, const TypeInfo& type) {
  auto mod = xml::Child(rq, std::string(type.name) + "Mod");
  if (!mod) ParseFailed();
  std::string id = ChildValue(mod, type.txn ? "TxnID" : "ListID");
  std::string seq = ChildValue(mod, "EditSequence");
  auto row = file_.ById(platform::Trim(id));
  if (!row || row->type != type.name)
    return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  pugi::xml_document d;
  xml::Parse(d, row->xml);
  auto ret = d.document_element();
  if (platform::Trim(seq) != ChildValue(ret, "EditSequence"))
    return Error(3200, "The provided edit sequence \"" + seq + "\" is out-of-date.");

  Writer w(*this, file_, now_, type);
  bool linesGiven = false, applicationsGiven = false;
  std::vector<pugi::xml_node> newLines;
  // The kinds of lines the request gives ("ItemLine" for item and item group
  // lines, "ExpenseLine"): each kind given replaces that kind, the others stay.
  auto lineKind = [](std::string_view name) {
    std::string k(name.substr(0, name.size() - 3));
    if (auto g = k.find("Group"); g != std::string::npos) k.erase(g, 5);
    return k;
  };
  std::vector<std::string> kindsGiven;
  // A repeated field (a price level's entries) replaces all the stored ones
  // at its first occurrence; the later ones join it.
  std::vector<std::string> fieldsGiven;
  pugi::xml_document scratch;
  auto holder = scratch.append_child("x");
  for (auto c : xml::ChildElements(mod)) {
    std::string_view n = c.name();
    if (n == "ListID" || n == "TxnID" || n == "EditSequence") continue;
    if (EndsWith(n, "LineMod") || EndsWith(n, "LineGroupMod")) {
      linesGiven = true;
      kindsGiven.push_back(lineKind(n));
      std::string retName = std::string(n.substr(0, n.size() - 3)) + "Ret";
      // A journal entry's line names its side; it is stored under the
      // side's own name, and may change sides.
      const bool journal = n == "JournalLineMod";
      if (journal) retName = ChildValue(c, "JournalLineType") == "Debit" ? "JournalDebitLine" : "JournalCreditLine";
      std::string lineId = ChildValue(c, "TxnLineID");
      pugi::xml_node line;
      if (lineId != "-1") {
        for (auto l : xml::ChildElements(ret))
          if ((journal ? IsJournalLine(l.name()) : std::string_view(l.name()) == retName) &&
              ChildValue(l, "TxnLineID") == lineId) {
            line = holder.append_copy(l);
            line.set_name(retName.c_str());
          }
        if (!line)
          return Error(3120, "Object \"" + lineId + "\" specified in the request cannot be found.");
      } else {
        line = holder.append_child(retName.c_str());
        line.append_child("TxnLineID").text().set(file_.NextId(false, now_).c_str());
      }
      for (auto f : xml::ChildElements(c)) {
        if (std::string_view(f.name()) == "TxnLineID" || std::string_view(f.name()) == "JournalLineType") continue;
        if (auto old = line.child(f.name())) line.remove_child(old);
        w.CopyInto(line, f, true);
      }
      if (!xml::Child(c, "Amount")) line.remove_child("Amount");
      w.FinishLine(line);
      newLines.push_back(line);
      continue;
    }
    // The transactions a payment is applied to, given anew: the old
    // applications are undone first, then each given one is made as an
    // Add makes it.
    if (n == "AppliedToTxnMod") {
      if (!applicationsGiven) w.Release(ret);
      applicationsGiven = true;
      auto add = holder.append_copy(c);
      add.set_name("AppliedToTxnAdd");
      w.CopyInto(ret, add, false);
      continue;
    }
    // A part's changes ("SalesAndPurchaseMod"): each field given replaces
    // its own in the part the record holds ("SalesAndPurchase").
    if (EndsWith(n, "Mod") && c.first_child().type() == pugi::node_element) {
      std::string partName(n.substr(0, n.size() - 3));
      auto part = ret.child(partName.c_str());
      if (!part) part = ret.append_child(partName.c_str());
      for (auto f : xml::ChildElements(c)) {
        for (auto o : xml::Children(part, f.name())) part.remove_child(o);
        w.CopyInto(part, f, false);
      }
      continue;
    }
    // A field of the record: replaces the one stored, or joins it.
    std::string stored = AnswerName(n);
    if (std::find(fieldsGiven.begin(), fieldsGiven.end(), stored) == fieldsGiven.end()) {
      fieldsGiven.push_back(stored);
      std::vector<pugi::xml_node> olds = xml::Children(ret, stored);
      for (auto o : olds) ret.remove_child(o);
    }
    w.CopyInto(ret, c, false);
  }
  if (w.errorCode) return Error(w.errorCode, w.error);
  if (linesGiven) {
    std::vector<pugi::xml_node> oldLines;
    for (auto c : xml::ChildElements(ret))
      if ((EndsWith(c.name(), "LineRet") || EndsWith(c.name(), "LineGroupRet")) &&
          std::find(kindsGiven.begin(), kindsGiven.end(), lineKind(c.name())) != kindsGiven.end())
        oldLines.push_back(c);
      else if (IsJournalLine(c.name()) &&
               std::find(kindsGiven.begin(), kindsGiven.end(), "JournalLine") != kindsGiven.end())
        oldLines.push_back(c);
    for (auto l : oldLines) ret.remove_child(l);
    for (auto l : newLines) ret.append_copy(l);
  }
  std::map<std::string, std::string> renamed;
  if (!type.txn && (xml::Child(mod, "Name") || xml::Child(mod, "ParentRef"))) {
    auto placed = PlaceListRecord(file_, ret, *row);
    if (!placed)
      return Error(3140, "There is an invalid reference to QuickBooks " + std::string(type.name) + " in the " +
                             type.name + ".");
    if (placed->refused)
      return Error(3180, "There was an error when saving a " + std::string(type.name) + " list, element \"" +
                             row->name + "\". QuickBooks error message: A list element cannot be placed under itself.");
    if (NameTaken(file_, type, placed->fullName, row->id))
      return Error(3100, "The name \"" + placed->fullName + "\" of the list element is already in use.");
    renamed = MoveSubRecords(file_, type, *placed);
  }
  if (type.txn) {
    // Totals follow the new lines.
    for (const char* t : {"Subtotal", "SalesTaxTotal", "TotalAmount", "BalanceRemaining", "AmountDue",
                          "OpenAmount", "DepositTotal", "CreditAmount", "CreditRemaining"})
      if (linesGiven && !xml::Child(mod, t)) ret.remove_child(t);
    if (linesGiven && (std::string_view(type.name) == "Check" ||
                       std::string_view(type.name) == "CreditCardCharge" ||
                       std::string_view(type.name) == "CreditCardCredit") &&
        !xml::Child(mod, "Amount"))
      ret.remove_child("Amount");
    if (linesGiven) {
      if (std::string_view(type.name) == "Invoice") {
        ret.remove_child("AppliedAmount");
        ret.remove_child("IsPaid");
      }
      w.Totals(ret);
    } else if (applicationsGiven) {
      w.Totals(ret);
    }
    // Links a Mod adds are made as an Add's are.
    if (!w.links.empty() || !w.pending.empty()) w.UpdateLinked(ret);
  }
  w.Touch(ret);
  OrderRecord(ret, country_);
  file_.Put(ret, type);
  if (!type.txn) {
    if (std::string name = IndexRecord(ret, type).name; name != row->name) renamed[row->id] = name;
    CarryListNames(file_, renamed);
  }
  // The answer carries the custom-field values of the owners the request
  // names (OwnerID), none otherwise, as a query's does.
  std::vector<pugi::xml_node> unasked;
  for (auto e : xml::Children(ret, "DataExtRet")) {
    bool asked = false;
    for (auto o : xml::Children(rq, "OwnerID"))
      if (platform::IEquals(platform::Trim(NodeText(o)), ChildValue(e, "OwnerID"))) asked = true;
    if (!asked) unasked.push_back(e);
  }
  for (auto e : unasked) ret.remove_child(e);
  Answer a;
  a.body = Serialize(ret);
  return a;
}

Answer Engine::ListDel(pugi::xml_node rq) {
  std::string delType = std::string(platform::Trim(ChildValue(rq, "ListDelType")));
  std::string id = std::string(platform::Trim(ChildValue(rq, "ListID")));
  auto type = FindType(delType);
  if (!type || type->txn) ParseFailed();
  auto row = file_.ById(id);
  if (!row || row->type != delType)
    return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  // A record that others still point at, or that has sub-records, stays.
  Stmt used(file_.db(), "SELECT 1 FROM records WHERE id<>? AND (parent_id=? OR instr(xml, ?)>0) LIMIT 1");
  used.Bind(1, id).Bind(2, id).Bind(3, "<ListID>" + id + "</ListID>");
  if (used.Step())
    return Error(3170, "There was an error when deleting a " + delType + " list, element \"" +
                           row->name + "\". QuickBooks error message: This list element is in use.");
  file_.Remove(id);
  file_.LogDeleted(true, delType, id, row->name, row->created, now_);
  Answer a;
  a.body = "<ListDelType>" + delType + "</ListDelType><ListID>" + xml::EscapeText(id) +
           "</ListID><TimeDeleted>" + FormatDateTime(now_) + "</TimeDeleted><FullName>" +
           xml::EscapeText(row->name) + "</FullName>";
  return a;
}

Answer Engine::TxnDel(pugi::xml_node rq) {
  std::string delType = std::string(platform::Trim(ChildValue(rq, "TxnDelType")));
  std::string id = std::string(platform::Trim(ChildValue(rq, "TxnID")));
  auto type = FindType(delType);
  if (!type || !type->txn) ParseFailed();
  auto row = file_.ById(id);
  if (!row || row->type != delType)
    return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  pugi::xml_document d;
  xml::Parse(d, row->xml);
  std::string ref = ChildValue(d.document_element(), "RefNumber");
  // A deleted payment no longer pays what it paid.
  if (xml::Child(d.document_element(), "AppliedToTxnRet") && delType == "ReceivePayment") {
    Writer w(*this, file_, now_, *type);
    w.Release(d.document_element());
  }
  file_.Remove(id);
  file_.LogDeleted(false, delType, id, ref, row->created, now_);
  Answer a;
  a.body = "<TxnDelType>" + delType + "</TxnDelType><TxnID>" + xml::EscapeText(id) +
           "</TxnID><TimeDeleted>" + FormatDateTime(now_) + "</TimeDeleted>";
  if (!ref.empty()) a.body += "<RefNumber>" + xml::EscapeText(ref) + "</RefNumber>";
  return a;
}

Answer Engine::TxnVoid(pugi::xml_node rq) {
  std::string voidType = std::string(platform::Trim(ChildValue(rq, "TxnVoidType")));
  std::string id = std::string(platform::Trim(ChildValue(rq, "TxnID")));
  auto type = FindType(voidType);
  if (!type || !type->txn) ParseFailed();
  auto row = file_.ById(id);
  if (!row || row->type != voidType)
    return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  pugi::xml_document d;
  xml::Parse(d, row->xml);
  auto ret = d.document_element();
  // A voided transaction keeps its lines but no longer moves any money.
  static const char* const kAmounts[] = {"Amount", "TotalAmount", "Subtotal", "SalesTaxTotal",
                                         "BalanceRemaining", "AmountDue", "OpenAmount",
                                         "DepositTotal", "AppliedAmount", "CreditAmount",
                                         "CreditRemaining", "Debit", "Credit"};
  std::function<void(pugi::xml_node)> zero = [&](pugi::xml_node n) {
    for (auto c : xml::ChildElements(n)) {
      if (std::find_if(std::begin(kAmounts), std::end(kAmounts),
                       [&](const char* a) { return std::string_view(c.name()) == a; }) != std::end(kAmounts) &&
          c.first_child().type() != pugi::node_element)
        c.text().set("0.00");
      else if (std::string_view(c.name()) != "LinkedTxn")
        zero(c);
    }
  };
  zero(ret);
  std::string memo = ChildValue(ret, "Memo");
  if (!platform::IStartsWith(memo, "VOID:")) SetChild(ret, "Memo", "VOID: " + memo);
  Writer w(*this, file_, now_, *type);
  w.Touch(ret);
  OrderRecord(ret, country_);
  file_.Put(ret, *type);
  Answer a;
  a.body = "<TxnVoidType>" + voidType + "</TxnVoidType><TxnID>" + xml::EscapeText(id) + "</TxnID>";
  return a;
}

}  // namespace QbSim
