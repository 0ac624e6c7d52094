// The books every report reads: one walk of the company's records that turns
// each transaction into its postings (double entry, debits positive), beside
// the lists the reports group by, the time records, the paychecks and the
// budgets. Item lines post through the item's income, expense, cost or asset
// account; the header posting of a transaction is what balances its lines,
// so the books always balance.
#include <algorithm>
#include <memory>

#include "qbsim/Reports.h"
#include "platform/runtime/OleDate.h"
#include "platform/xml/Xml.h"

namespace QbSim::reports {

namespace xml = platform::xml;

namespace {

Currency Amount(pugi::xml_node n, const char* name) {
  auto v = Currency::Parse(platform::Trim(xml::ChildText(n, name)));
  return v ? *v : Currency();
}
std::string RefName(pugi::xml_node n, const char* ref) { return xml::ChildText(xml::Child(n, ref), "FullName"); }
double Quantity(pugi::xml_node n, const char* name) {
  auto v = Currency::Parse(platform::Trim(xml::ChildText(n, name)));
  return v ? v->ToDouble() : 0;
}
bool EndsWith(std::string_view s, std::string_view t) { return s.size() >= t.size() && s.substr(s.size() - t.size()) == t; }

// "PT8H30M0S" in hours.
double Hours(std::string_view d) {
  double h = 0, v = 0;
  for (char c : d) {
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    else if (c == 'H') { h += v; v = 0; }
    else if (c == 'M') { h += v / 60; v = 0; }
    else if (c == 'S') { h += v / 3600; v = 0; }
    else v = 0;
  }
  return h;
}

const char* const kSales[] = {"Invoice", "SalesReceipt", "CreditMemo", "Charge", "Estimate", "SalesOrder"};
const char* const kPurchases[] = {"Bill", "VendorCredit", "ItemReceipt", "Check", "CreditCardCharge",
                                  "CreditCardCredit", "PurchaseOrder"};
bool OneOf(const std::string& v, std::initializer_list<const char*> list) {
  for (const char* s : list)
    if (v == s) return true;
  return false;
}

}  // namespace

bool Txn::Sale() const {
  for (const char* t : kSales)
    if (type == t) return true;
  return false;
}
bool Txn::Purchase() const {
  for (const char* t : kPurchases)
    if (type == t) return true;
  return false;
}
const Posting* Txn::Header() const {
  for (const auto& p : lines)
    if (p.header) return &p;
  return nullptr;
}
std::string Txn::Split() const {
  std::set<std::string> other;
  for (const auto& p : lines)
    if (!p.header) other.insert(p.account);
  if (other.empty()) return {};
  return other.size() == 1 ? *other.begin() : "-SPLIT-";
}

bool IsIncomeStatement(const std::string& t) {
  return t == "Income" || t == "CostOfGoodsSold" || t == "Expense" || t == "OtherIncome" || t == "OtherExpense";
}
bool IsCreditNatured(const std::string& t) {
  return t == "Income" || t == "OtherIncome" || t == "AccountsPayable" || t == "CreditCard" ||
         t == "OtherCurrentLiability" || t == "LongTermLiability" || t == "Equity";
}
Currency Natural(const std::string& accountType, Currency debit) { return IsCreditNatured(accountType) ? -debit : debit; }
std::string Leaf(const std::string& fullName) {
  auto at = fullName.rfind(':');
  return at == std::string::npos ? fullName : fullName.substr(at + 1);
}

Books::Books(CompanyFile& f) : file(f) {
  ReadLists();
  ReadTransactions();
  ReadPayrollAndBudgets();
}

const AccountInfo* Books::Account(const std::string& name) const {
  auto it = accountAt_.find(name);
  return it == accountAt_.end() ? nullptr : &chart[it->second];
}
const ItemInfo* Books::Item(const std::string& name) const {
  auto it = itemAt_.find(name);
  return it == itemAt_.end() ? nullptr : &items[it->second];
}
std::string Books::AccountType(const std::string& name) const {
  if (auto a = Account(name)) return a->type;
  // Accounts QuickBooks keeps without a record in this file.
  if (platform::IEquals(name, "Sales Tax Payable") || platform::IEquals(name, "Payroll Liabilities"))
    return "OtherCurrentLiability";
  if (platform::IEquals(name, "Opening Balance Equity") || platform::IEquals(name, "Retained Earnings")) return "Equity";
  if (platform::IEquals(name, "Estimates") || platform::IEquals(name, "Sales Orders") || platform::IEquals(name, "Purchase Orders"))
    return "NonPosting";
  return "OtherCurrentAsset";
}

void Books::ReadLists() {
  Stmt s(file.db(), "SELECT type, name, xml FROM records WHERE txn_date IS NULL AND name IS NOT NULL ORDER BY name");
  std::vector<std::pair<std::string, std::string>> itemRows;
  while (s.Step()) {
    std::string type = s.Text(0), name = s.Text(1);
    if (type == "Account") {
      pugi::xml_document d;
      if (!xml::Parse(d, s.Text(2)).ok) continue;
      auto r = d.document_element();
      accountAt_[name] = chart.size();
      chart.push_back({name, xml::ChildText(r, "AccountType"), xml::ChildText(r, "AccountNumber")});
    } else if (type == "Customer" || type == "Vendor" || type == "Employee" || type == "OtherName") {
      entityTypes[name] = type;
      if (type == "Customer") customers.push_back(name);
      else if (type == "Vendor") vendors.push_back(name);
      else if (type == "Employee") employees.push_back(name);
    } else if (type == "Class") {
      classes.push_back(name);
    } else if (type == "SalesRep") {
      reps.push_back(name);
    } else if (type.rfind("Item", 0) == 0) {
      itemRows.push_back({type, s.Text(2)});
      if (type == "ItemSalesTax") taxItems.push_back(name);
    }
  }
  for (auto& [type, text] : itemRows) {
    auto doc = std::make_unique<pugi::xml_document>();
    if (!xml::Parse(*doc, text).ok) continue;
    auto r = doc->document_element();
    ItemInfo it;
    it.name = xml::ChildText(r, "FullName");
    if (it.name.empty()) it.name = xml::ChildText(r, "Name");
    it.type = type;
    auto block = r;
    for (const char* agg : {"SalesOrPurchase", "SalesAndPurchase"})
      if (auto c = xml::Child(r, agg)) block = c;
    auto firstOf = [&](std::initializer_list<const char*> names) {
      for (const char* n : names) {
        if (auto c = xml::Child(block, n)) return c;
        if (auto c = xml::Child(r, n)) return c;
      }
      return pugi::xml_node();
    };
    it.desc = xml::Text(firstOf({"SalesDesc", "Desc", "ItemDesc", "PurchaseDesc"}));
    if (auto c = firstOf({"SalesPrice", "Price"})) it.price = Currency::Parse(platform::Trim(xml::Text(c))).value_or(Currency());
    if (auto c = firstOf({"PurchaseCost"})) it.cost = Currency::Parse(platform::Trim(xml::Text(c))).value_or(Currency());
    it.reorderPoint = Quantity(r, "ReorderPoint");
    it.vendor = RefName(r, "PrefVendorRef");
    std::string sale, buy;
    for (const char* e : {"IncomeAccountRef", "AccountRef"})
      if (sale.empty()) sale = RefName(block, e);
    if (sale.empty()) sale = RefName(r, "IncomeAccountRef");
    for (const char* e : {"AssetAccountRef", "COGSAccountRef", "ExpenseAccountRef", "AccountRef"})
      if (buy.empty()) buy = RefName(block, e).empty() ? RefName(r, e) : RefName(block, e);
    if (type == "ItemSalesTax" || type == "ItemSalesTaxGroup") sale = buy = "Sales Tax Payable";
    itemSale_[it.name] = sale;
    itemBuy_[it.name] = buy;
    itemAt_[it.name] = items.size();
    items.push_back(std::move(it));
  }
}

std::string Books::ItemAccount(const std::string& item, bool sale, bool& inventory) {
  const ItemInfo* it = Item(item);
  inventory = it && (it->type == "ItemInventory" || it->type == "ItemInventoryAssembly");
  auto& m = sale ? itemSale_ : itemBuy_;
  auto f = m.find(item);
  std::string a = f == m.end() ? std::string() : f->second;
  return a.empty() ? (sale ? "Sales" : "Expenses") : a;
}

void Books::ReadTransactions() {
  Stmt s(file.db(), "SELECT type, xml, created, modified FROM records WHERE txn_date IS NOT NULL ORDER BY txn_date, rowid");
  std::int64_t number = 0;
  while (s.Step()) {
    const std::string type = s.Text(0);
    auto ti = FindType(type);
    if (!ti || !ti->txn) continue;
    pugi::xml_document d;
    if (!xml::Parse(d, s.Text(1)).ok) continue;
    auto r = d.document_element();
    if (type == "TimeTracking") {
      TimeEntry e;
      e.date = xml::ChildText(r, "TxnDate");
      e.employee = RefName(r, "EntityRef");
      e.customer = RefName(r, "CustomerRef");
      e.item = RefName(r, "ItemServiceRef");
      e.notes = xml::ChildText(r, "Notes");
      e.billable = xml::ChildText(r, "BillableStatus");
      e.hours = Hours(xml::ChildText(r, "Duration"));
      time.push_back(std::move(e));
      continue;
    }
    Txn t;
    t.type = type;
    t.number = ++number;
    t.id = xml::ChildText(r, "TxnID");
    t.date = xml::ChildText(r, "TxnDate").substr(0, 10);
    t.dueDate = xml::ChildText(r, "DueDate");
    t.ref = xml::ChildText(r, "RefNumber");
    t.memo = xml::ChildText(r, "Memo");
    t.cls = RefName(r, "ClassRef");
    t.rep = RefName(r, "SalesRepRef");
    t.taxItem = RefName(r, "ItemSalesTaxRef");
    t.created = xml::ChildText(r, "TimeCreated");
    t.modified = xml::ChildText(r, "TimeModified");
    t.pending = xml::ChildText(r, "IsPending") == "true";
    for (const char* e : {"CustomerRef", "VendorRef", "PayeeEntityRef", "EntityRef", "EmployeeRef"})
      if (auto c = xml::Child(r, e)) {
        t.entity = xml::ChildText(c, "FullName");
        t.entityId = xml::ChildText(c, "ListID");
        auto et = entityTypes.find(t.entity);
        t.entityType = std::string_view(e) == "CustomerRef" ? "Customer"
                       : std::string_view(e) == "VendorRef" ? "Vendor"
                       : et != entityTypes.end()            ? et->second
                                                            : std::string();
        break;
      }
    for (const char* e : {"TotalAmount", "Amount", "DepositTotal", "CreditAmount", "AmountDue", "Subtotal"})
      if (auto c = xml::Child(r, e)) {
        t.amount = Currency::Parse(platform::Trim(xml::Text(c))).value_or(Currency());
        break;
      }
    if (type == "Invoice") t.amount = Amount(r, "Subtotal") + Amount(r, "SalesTaxTotal");
    t.tax = Amount(r, "SalesTaxTotal");
    for (const char* e : {"BalanceRemaining", "OpenAmount", "CreditRemaining"})
      if (auto c = xml::Child(r, e)) {
        t.openBalance = Currency::Parse(platform::Trim(xml::Text(c))).value_or(Currency());
        break;
      }
    if (type == "Invoice" || type == "Bill" || type == "Charge") t.open = xml::ChildText(r, "IsPaid") != "true" && t.openBalance.Raw() != 0;
    if (type == "PurchaseOrder")
      t.open = xml::ChildText(r, "IsFullyReceived") != "true" && xml::ChildText(r, "IsManuallyClosed") != "true";
    if (type == "SalesOrder")
      t.open = xml::ChildText(r, "IsFullyInvoiced") != "true" && xml::ChildText(r, "IsManuallyClosed") != "true";
    if (type == "Estimate") t.open = xml::ChildText(r, "IsActive") != "false";
    // Mileage is kept with the transactions but posts nothing.
    t.posting = !OneOf(type, {"Estimate", "SalesOrder", "PurchaseOrder", "VehicleMileage"}) && !t.pending;

    const bool sale = t.Sale();
    // Credits and debits of the lines: sales credit their accounts, purchases
    // debit theirs; the returning forms the other way round.
    const int lineSign = OneOf(type, {"Invoice", "SalesReceipt", "Charge", "Estimate", "SalesOrder", "VendorCredit",
                                      "CreditCardCredit"})
                             ? -1
                             : 1;
    auto addLine = [&](pugi::xml_node line, bool saleSide, int sign) {
      Posting p;
      p.item = RefName(line, "ItemRef");
      // A subtotal line repeats the lines above it.
      if (auto it = Item(p.item); it && it->type == "ItemSubtotal") return;
      if (p.item.empty()) p.item = RefName(line, "ItemSalesTaxRef");
      p.desc = xml::ChildText(line, "Desc");
      p.cls = RefName(line, "ClassRef");
      if (p.cls.empty()) p.cls = t.cls;
      p.memo = xml::ChildText(line, "Memo");
      p.customer = RefName(line, "CustomerRef");
      if (p.customer.empty() && t.entityType == "Customer") p.customer = t.entity;
      p.billable = xml::ChildText(line, "BillableStatus");
      p.quantity = Quantity(line, "Quantity");
      p.rate = Amount(line, xml::Child(line, "Rate") ? "Rate" : "Cost");
      Currency amount = Amount(line, "Amount");
      p.account = RefName(line, "AccountRef");
      if (p.account.empty() && !p.item.empty()) {
        bool inventory = false;
        p.account = ItemAccount(p.item, saleSide, inventory);
      }
      if (p.account.empty()) return;
      p.amount = Currency::FromRaw(amount.Raw() * sign);
      t.lines.push_back(std::move(p));
    };
    for (auto c : xml::ChildElements(r)) {
      std::string_view n = c.name();
      if (EndsWith(n, "LineGroupRet") || n == "ItemGroupLineRet") {
        for (auto l : xml::ChildElements(c))
          if (EndsWith(l.name(), "LineRet")) addLine(l, sale, lineSign);
      } else if (n == "DepositLineRet") {
        Posting p;
        p.account = RefName(c, "AccountRef");
        if (p.account.empty()) p.account = "Undeposited Funds";
        p.memo = xml::ChildText(c, "Memo");
        p.customer = RefName(c, "EntityRef");
        p.amount = -Amount(c, "Amount");
        t.lines.push_back(std::move(p));
      } else if (n == "CashBackInfoRet") {
        Posting p;
        p.account = RefName(c, "AccountRef");
        p.memo = xml::ChildText(c, "Memo");
        p.amount = Amount(c, "Amount");
        t.lines.push_back(std::move(p));
      } else if (n == "SalesTaxPaymentCheckLine" || n == "SalesTaxPaymentCheckLineRet") {
        Posting p;
        p.account = "Sales Tax Payable";
        p.item = RefName(c, "ItemSalesTaxRef");
        p.amount = Amount(c, "Amount");
        t.lines.push_back(std::move(p));
      } else if (n == "JournalDebitLine" || n == "JournalCreditLine") {
        Posting p;
        p.account = RefName(c, "AccountRef");
        p.memo = xml::ChildText(c, "Memo");
        p.cls = RefName(c, "ClassRef");
        p.customer = RefName(c, "EntityRef");
        p.amount = n == "JournalDebitLine" ? Amount(c, "Amount") : -Amount(c, "Amount");
        t.lines.push_back(std::move(p));
      } else if (n == "InventoryAdjustmentLineRet") {
        Posting p;
        p.item = RefName(c, "ItemRef");
        bool inventory = false;
        p.account = ItemAccount(p.item, false, inventory);
        p.quantity = Quantity(c, "QuantityDifference");
        p.amount = Amount(c, "ValueDifference");
        t.lines.push_back(std::move(p));
      } else if (EndsWith(n, "LineRet") && n != "ComponentItemLineRet") {
        addLine(c, sale, lineSign);
      }
    }
    if (type == "VehicleMileage") {
      txns.push_back(std::move(t));
      continue;
    }
    if (type == "Charge" && t.lines.empty() && xml::Child(r, "ItemRef")) addLine(r, true, -1);
    if (sale && t.tax.Raw() != 0) {
      Posting p;
      p.account = "Sales Tax Payable";
      p.item = t.taxItem;
      p.amount = Currency::FromRaw(t.tax.Raw() * lineSign);
      t.lines.push_back(std::move(p));
    }

    // The header: the account the transaction is kept in, taking what
    // balances the lines (or, for payments, its amount against the other side).
    std::string header, other;
    Currency headerAmount;
    bool fromLines = true;
    // Payments and refunds name their receivables or payables account only
    // when it is not the company's own.
    if (type == "ReceivePayment") {
      header = RefName(r, "DepositToAccountRef");
      if (header.empty()) header = "Undeposited Funds";
      other = RefName(r, "ARAccountRef");
      if (other.empty()) other = "Accounts Receivable";
      headerAmount = t.amount;
      fromLines = false;
    } else if (type == "BillPaymentCheck" || type == "BillPaymentCreditCard") {
      header = RefName(r, type == "BillPaymentCheck" ? "BankAccountRef" : "CreditCardAccountRef");
      other = RefName(r, "APAccountRef");
      if (other.empty()) other = "Accounts Payable";
      headerAmount = -t.amount;
      fromLines = false;
    } else if (type == "ARRefundCreditCard") {
      header = RefName(r, "RefundFromAccountRef");
      other = RefName(r, "ARAccountRef");
      if (other.empty()) other = "Accounts Receivable";
      headerAmount = -t.amount;
      fromLines = false;
    } else {
      for (const char* e : {"ARAccountRef", "APAccountRef", "DepositToAccountRef", "BankAccountRef", "AccountRef",
                            "CreditCardAccountRef"})
        if (header.empty()) header = RefName(r, e);
      // Estimates and orders are kept in QuickBooks' non-posting accounts.
      if (type == "Estimate") header = "Estimates";
      else if (type == "SalesOrder") header = "Sales Orders";
      else if (type == "PurchaseOrder") header = "Purchase Orders";
      if (header.empty())
        header = sale ? (type == "SalesReceipt" ? "Undeposited Funds" : "Accounts Receivable")
                 : t.Purchase() ? (type == "Check" ? "Checking" : "Accounts Payable")
                 : type == "InventoryAdjustment" ? "Cost of Goods Sold"
                                                 : std::string();
    }
    t.account = header;
    if (fromLines) {
      Currency sum;
      for (const auto& p : t.lines) sum += p.amount;
      headerAmount = -sum;
    }
    if (!header.empty() && (headerAmount.Raw() != 0 || t.lines.empty() || !fromLines)) {
      Posting h;
      h.account = header;
      h.amount = headerAmount;
      h.header = true;
      h.memo = t.memo;
      h.cls = t.cls;
      if (t.entityType == "Customer") h.customer = t.entity;
      t.lines.insert(t.lines.begin(), std::move(h));
    }
    if (!other.empty()) {
      Posting o;
      o.account = other;
      o.amount = -headerAmount;
      if (t.entityType == "Customer") o.customer = t.entity;
      t.lines.push_back(std::move(o));
    }
    if (t.entity.empty() && type == "Deposit" && !t.lines.empty()) t.entity = {};
    txns.push_back(std::move(t));
  }
}

void Books::ReadPayrollAndBudgets() {
  // Paychecks and budgets: tables the generator fills; an older file has none.
  auto has = [&](const char* table) {
    Stmt s(file.db(), "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
    s.Bind(1, table);
    return s.Step();
  };
  if (has("paychecks")) {
    Stmt s(file.db(), "SELECT id, txn_date, employee, item, kind, amount, hours FROM paychecks ORDER BY txn_date, rowid");
    while (s.Step()) {
      PayLine l{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), Currency::Parse(s.Text(5)).value_or(Currency()),
                s.IsNull(6) ? 0.0 : double(s.Int(6)) / 100.0};
      pay.push_back(std::move(l));
    }
  }
  if (has("budgets")) {
    Stmt s(file.db(), "SELECT fiscal_year, account, customer, month, amount FROM budgets ORDER BY rowid");
    while (s.Step())
      budgets.push_back({int(s.Int(0)), s.Text(1), s.Text(2), int(s.Int(3)), Currency::Parse(s.Text(4)).value_or(Currency())});
  }
  // Paychecks post to the books: wages and company taxes to payroll expense,
  // withheld and company taxes owed to payroll liabilities, the net from the bank.
  std::map<std::string, std::vector<const PayLine*>> checks;
  std::vector<std::string> order;
  for (const auto& l : pay) {
    if (!checks.count(l.id)) order.push_back(l.id);
    checks[l.id].push_back(&l);
  }
  std::int64_t number = txns.empty() ? 0 : std::max_element(txns.begin(), txns.end(), [](auto& a, auto& b) {
                                                return a.number < b.number;
                                              })->number;
  for (const auto& id : order) {
    Txn t;
    t.type = "Paycheck";
    t.id = id;
    t.number = ++number;
    t.date = checks[id].front()->date;
    t.entity = checks[id].front()->employee;
    t.entityType = "Employee";
    t.account = "Checking";
    Currency net;
    for (const PayLine* l : checks[id]) {
      Posting p;
      p.item = l->item;
      p.quantity = l->hours;
      if (l->kind == "Wage") {
        p.account = "Payroll Expenses";
        p.amount = l->amount;
        net += l->amount;
      } else if (l->kind == "CompanyTax") {
        p.account = "Payroll Expenses";
        p.amount = l->amount;
        t.lines.push_back(p);
        p.account = "Payroll Liabilities";
        p.amount = -l->amount;
      } else {
        p.account = "Payroll Liabilities";
        p.amount = -l->amount;
        net -= l->amount;
      }
      t.lines.push_back(std::move(p));
    }
    Posting h;
    h.account = "Checking";
    h.amount = -net;
    h.header = true;
    t.amount = net;
    t.lines.insert(t.lines.begin(), std::move(h));
    txns.push_back(std::move(t));
  }
  std::stable_sort(txns.begin(), txns.end(), [](const Txn& a, const Txn& b) { return a.date < b.date; });
}

}  // namespace QbSim::reports
