// The books every report reads: one walk of the company's records that turns
// each transaction into its postings (ReadTxn: double entry, debits
// positive), beside the lists the reports group by, the time records, the
// paychecks and the budgets.
#include <algorithm>
#include <memory>

#include "qbsim/Reports.h"
#include "platform/runtime/OleDate.h"
#include "platform/xml/Xml.h"

namespace QbSim::reports {

namespace xml = platform::xml;

namespace {

// "PT8H30M0S" in hours.
double Hours(std::string_view d) {
  // The digits read so far gather in v, and a unit letter adds them to h in hours and clears them.
  // "PT8H30M0S" goes 8, then 30 / 60 = 0.5, then 0, giving 8.5. The letters P and T just reset v,
  // and an empty text gives 0.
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

}  // namespace

// The lists as the books hold them, for the postings of their transactions.
class Books::Lookup : public PostingLookup {
 public:
  explicit Lookup(const Books& b) : b_(b) {}
  // The pointer leads into the books' own table, so it must not outlive them; null means no item
  // of that name was read.
  const ItemAccounts* Item(pugi::xml_node ref) override {
    auto it = b_.itemAccounts_.find(xml::ChildText(ref, "FullName"));
    return it == b_.itemAccounts_.end() ? nullptr : &it->second;
  }
  std::string EntityType(pugi::xml_node ref) override {
    auto it = b_.entityTypes.find(xml::ChildText(ref, "FullName"));
    return it == b_.entityTypes.end() ? std::string() : it->second;
  }
  // The key carries the account's name as the chart spells it, not as the caller wrote it. A name
  // the chart lacks gives an empty key.
  AccountKey AccountNamed(const std::string& fullName) override {
    const AccountInfo* a = b_.Account(fullName);
    return a ? AccountKey{std::string(), a->name} : AccountKey();
  }
  // First means first in chart order, which is the name order of the query in ReadLists: with the
  // bank accounts "Checking" and "Savings" the answer is "Checking".
  AccountKey FirstAccountOfType(std::string_view type) override {
    for (const auto& a : b_.chart)
      if (a.type == type) return {std::string(), a.name};
    return {};
  }

 private:
  const Books& b_;
};

// The comparison is exact. Callers treat whatever is not listed here as a balance-sheet type, the
// non-posting types and unknown words included.
bool IsIncomeStatement(const std::string& t) {
  return t == "Income" || t == "CostOfGoodsSold" || t == "Expense" || t == "OtherIncome" || t == "OtherExpense";
}
// The last part of a colon-separated name: "Utilities:Gas" gives "Gas", and a name without a colon
// comes back whole.
std::string Leaf(const std::string& fullName) {
  auto at = fullName.rfind(':');
  return at == std::string::npos ? fullName : fullName.substr(at + 1);
}

// The order matters. Reading a transaction looks up the accounts, items and entity types that
// ReadLists fills, and the paychecks take their numbers after the highest one given by
// ReadTransactions.
Books::Books(CompanyFile& f) : file(f) {
  ReadLists();
  ReadTransactions();
  ReadPayrollAndBudgets();
}

// accountAt_ holds positions in chart, which stay right while the vector grows. The pointer
// returned does not survive a later addition to chart.
const AccountInfo* Books::Account(const std::string& name) const {
  auto it = accountAt_.find(name);
  return it == accountAt_.end() ? nullptr : &chart[it->second];
}
const ItemInfo* Books::Item(const std::string& name) const {
  auto it = itemAt_.find(name);
  return it == itemAt_.end() ? nullptr : &items[it->second];
}
std::string Books::AccountType(const std::string& name) const {
  // The chart's own type comes first; the fixed names below serve just the accounts it lacks,
  // compared without regard to case.
  if (auto a = Account(name)) return a->type;
  // Accounts QuickBooks keeps without a record in this file.
  if (platform::IEquals(name, "Sales Tax Payable") || platform::IEquals(name, "Payroll Liabilities"))
    return "OtherCurrentLiability";
  if (platform::IEquals(name, "Opening Balance Equity") || platform::IEquals(name, "Retained Earnings")) return "Equity";
  if (platform::IEquals(name, "Estimates") || platform::IEquals(name, "Sales Orders") || platform::IEquals(name, "Purchase Orders"))
    return "NonPosting";
  // A name nobody knows still gets a type, so its postings count on the balance sheet instead of
  // dropping out of the reports.
  return "OtherCurrentAsset";
}

void Books::ReadLists() {
  // Records without a transaction date are the lists. Sorting by name here is what puts the chart,
  // the customers and the other lists in name order for the reports that walk them.
  Stmt s(file.db(), "SELECT type, name, xml FROM records WHERE txn_date IS NULL AND name IS NOT NULL ORDER BY name");
  std::vector<std::pair<std::string, std::string>> itemRows;
  while (s.Step()) {
    std::string type = s.Text(0), name = s.Text(1);
    if (type == "Account") {
      pugi::xml_document d;
      if (!xml::Parse(d, s.Text(2)).ok) continue;
      auto r = d.document_element();
      // The position is taken before the push, so it is the index the new account is about to get.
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
      // Items are set aside as text and parsed in the second loop, where itemAt_ and items are
      // filled together.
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
    // Prices and descriptions may sit in one of these aggregates instead of directly under the
    // item. When one is there, block points at it, and r stays the item's root.
    for (const char* agg : {"SalesOrPurchase", "SalesAndPurchase"})
      if (auto c = xml::Child(r, agg)) block = c;
    auto firstOf = [&](std::initializer_list<const char*> names) {
      // An earlier name wins wherever it is found: each is tried in the aggregate and then at the
      // root before the next one. SalesDesc at the root therefore beats Desc in the aggregate.
      for (const char* n : names) {
        if (auto c = xml::Child(block, n)) return c;
        if (auto c = xml::Child(r, n)) return c;
      }
      return pugi::xml_node();
    };
    it.desc = xml::Text(firstOf({"SalesDesc", "Desc", "ItemDesc", "PurchaseDesc"}));
    // A missing or unreadable price leaves zero, as does a missing or unreadable cost below.
    if (auto c = firstOf({"SalesPrice", "Price"})) it.price = Currency::Parse(platform::Trim(xml::Text(c))).value_or(Currency());
    if (auto c = firstOf({"PurchaseCost"})) it.cost = Currency::Parse(platform::Trim(xml::Text(c))).value_or(Currency());
    it.reorderPoint = Quantity(r, "ReorderPoint");
    it.vendor = RefName(r, "PrefVendorRef");
    // Both maps need it.name, so they are filled before the item is moved into the vector.
    itemAccounts_[it.name] = ItemAccountsOf(r, type);
    itemAt_[it.name] = items.size();
    items.push_back(std::move(it));
  }
}

void Books::ReadTransactions() {
  Lookup lookup(*this);
  // Date order, then the order of storing within a day; the numbers given below follow it.
  Stmt s(file.db(), "SELECT type, xml FROM records WHERE txn_date IS NOT NULL ORDER BY txn_date, rowid");
  std::int64_t number = 0;
  while (s.Step()) {
    const std::string type = s.Text(0);
    auto ti = FindType(type);
    // Types unknown to the type table, or not marked there as transactions, are left out of the
    // books and use up no number.
    if (!ti || !ti->txn) continue;
    pugi::xml_document d;
    if (!xml::Parse(d, s.Text(1)).ok) continue;
    auto r = d.document_element();
    // Time entries have hours but no postings, so they go to their own list and never become a Txn
    // or take a number.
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
    Txn t = ReadTxn(r, type, lookup);
    t.number = ++number;
    txns.push_back(std::move(t));
  }
}

void Books::ReadPayrollAndBudgets() {
  // Paychecks and budgets: tables the generator fills; an older file has none.
  auto has = [&](const char* table) {
    // A query on a table that does not exist would fail, so the schema is asked first.
    Stmt s(file.db(), "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
    s.Bind(1, table);
    return s.Step();
  };
  if (has("paychecks")) {
    Stmt s(file.db(), "SELECT id, txn_date, employee, item, kind, amount, hours FROM paychecks ORDER BY txn_date, rowid");
    while (s.Step()) {
      // Hours are stored as whole hundredths, so 850 becomes 8.5, and null becomes 0. An
      // unreadable amount becomes zero.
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
  // The map sorts by id, so the order of first appearance is kept here; pay is sorted by date, and
  // so the paychecks are built by date. The map points into pay, which must not grow until the
  // loop below is done.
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
    // A wage of 1000, a company tax of 76.50 and a withheld tax of 200 post 1000 and 76.50 to
    // expense, -76.50 and -200 to liabilities, and -800 to the bank: the sum is 0.
    for (const PayLine* l : checks[id]) {
      Posting p;
      p.item = l->item;
      p.quantity = l->hours;
      if (l->kind == "Wage") {
        p.account = "Payroll Expenses";
        p.amount = l->amount;
        net += l->amount;
      } else if (l->kind == "CompanyTax") {
        // The company's own tax makes two lines that cancel out. It leaves the net pay alone,
        // since the employee neither gets nor pays it.
        p.account = "Payroll Expenses";
        p.amount = l->amount;
        t.lines.push_back(p);
        p.account = "Payroll Liabilities";
        p.amount = -l->amount;
      } else {
        // Any other kind counts as withheld from the employee: it is owed as a liability and
        // lowers the net.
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
    // The net is known after the last line, yet the header posting belongs in front, hence the
    // insert at the start.
    t.lines.insert(t.lines.begin(), std::move(h));
    txns.push_back(std::move(t));
  }
  // The paychecks were appended at the end and have to take their place by date. A stable sort
  // keeps the order within a day, recorded transactions before paychecks; t.number is not renewed,
  // so it no longer rises with the date throughout.
  std::stable_sort(txns.begin(), txns.end(), [](const Txn& a, const Txn& b) { return a.date < b.date; });
}

}  // namespace QbSim::reports
