// The summary reports: amounts of the books summed by rows (the income
// statement, the balance sheet, accounts, names, items, reps, classes,
// transaction types) and by columns (the period in months, quarters ..., a
// comparison with the year before or the year to date, or classes, jobs and
// other names), with the groups, subtotals and totals QuickBooks shows.
// Income is shown positive in the income statement, expenses positive too,
// and every balance by its account's nature. Beside the pivot, the reports
// of their own shape: the trial balance, items with quantities, inventory
// and sales tax.
#include <algorithm>
#include <cmath>
#include <functional>

#include "qbsim/Reports.h"
#include "platform/runtime/OleDate.h"

namespace QbSim::reports {

// Builds each summary as a table of postings summed by row and column. SummaryReport hands the
// reports of their own shape to other builders; for the rest it makes the columns, gives them to a
// Pivot and chooses a row builder. The builder supplies a Layout, whose functions name a posting's
// row and its amount. Pivot::Sum must run before rows are read back, because Of, Has and Shown
// look only at what it stored. Builders then add rows into subtotals and write them through Ret.
// Columns of change and percent are worked out on reading, never summed from postings.
std::string YearStart(const std::string& d) { return d.empty() ? d : d.substr(0, 4) + "-01-01"; }

namespace {

using Values = std::vector<Currency>;

// What a column sums: a period (or everything up to its end, for balances),
// or the postings of one class, job, vendor, rep, item or transaction type.
enum class Dim { Period, Class, Customer, Vendor, Rep, TxnType, Item };
struct SumCol {
  SumCol(std::string t, std::string f, std::string e, Dim d = Dim::Period, std::string k = {}, bool total = false,
         int derivedFrom = 0, std::size_t first = 0, std::size_t second = 0)
      : title(std::move(t)), from(std::move(f)), to(std::move(e)), dim(d), key(std::move(k)), all(total),
        derived(derivedFrom), a(first), b(second) {}
  std::string title, from, to;
  Dim dim;
  // An empty key without `all` is a column too: it takes the postings that have no class, job or
  // other name.
  std::string key;  // the class, job ... of the column; empty with `all`: the total column
  bool all;
  int derived;  // 1: column a less column b; 2: the same in percent of b; 3: a in percent of b
  // Positions in the column list of the two columns that a derived column compares; unused when
  // `derived` is 0.
  std::size_t a, b;
};

std::string YearEarlier(const std::string& d) {
  if (d.empty()) return d;
  auto p = platform::OleDate::ParseIso(d)->Parts();
  // 29 February has no counterpart in the year before, so 2012-02-29 becomes 2011-02-28. Other
  // days keep their number.
  int day = p.month == 2 && p.day == 29 ? 28 : p.day;
  return platform::OleDate::FromParts(p.year - 1, p.month, day).ToIsoDate();
}

// The line's own class or customer wins over the transaction's. A transaction's entity counts as
// customer or vendor only when its type says so, so a bill's vendor never turns up among the
// customers. An empty result means the posting has no name in this dimension.
std::string KeyOf(Dim dim, const Txn& t, const Posting& p) {
  switch (dim) {
    case Dim::Class: return p.cls.empty() ? t.cls : p.cls;
    case Dim::Customer: return !p.customer.empty() ? p.customer : t.entityType == "Customer" ? t.entity : std::string();
    case Dim::Vendor: return t.entityType == "Vendor" ? t.entity : std::string();
    case Dim::Rep: return t.rep;
    case Dim::TxnType: return t.type;
    case Dim::Item: return p.item;
    case Dim::Period: break;
  }
  return {};
}

// The columns of a summary as its request asks for them.
std::vector<SumCol> ColumnsOf(const Books& b, const Query& q, int kind) {
  using namespace summary;
  std::vector<SumCol> out;
  auto period = [&](const std::string& by) {
    for (const auto& s : PeriodSpans(q, by)) out.push_back({s.title, s.from, s.to});
  };
  // The derived columns refer to positions 0 and 1, so the two periods must be the first columns
  // pushed and must stay in this order.
  auto comparison = [&](const std::string& title, const std::string& from, const std::string& to, const std::string& title2,
                        const std::string& from2, const std::string& to2, bool change) {
    out.push_back({title, from, to});
    out.push_back({title2, from2, to2});
    if (change) {
      out.push_back({"$ Change", "", "", Dim::Period, "", false, 1, 0, 1});
      out.push_back({"% Change", "", "", Dim::Period, "", false, 2, 0, 1});
    } else {
      out.push_back({"% of YTD", "", "", Dim::Period, "", false, 3, 0, 1});
    }
  };
  auto names = [&](Dim dim, const std::vector<std::string>& keys, const std::string& none) {
    // Each name gets a column over the same period. A posting whose name is not in the list
    // matches neither these columns nor the nameless one, and is counted in TOTAL alone.
    for (const auto& k : keys) out.push_back({k, q.from, q.to, dim, k});
    out.push_back({none, q.from, q.to, dim, ""});
    out.push_back({"TOTAL", q.from, q.to, dim, "", true});
  };
  // A request without an end date is taken up to today where a column needs a definite end, as
  // year to date and the balance sheet comparison do.
  const std::string last = q.to.empty() ? q.today : q.to;
  switch (kind) {
    case ProfitAndLossByClass: names(Dim::Class, b.classes, "Unclassified"); break;
    case ProfitAndLossByJob: names(Dim::Customer, b.customers, "No name"); break;
    case ProfitAndLossPrevYear:
      comparison(PeriodText(q.from, q.to), q.from, q.to, PeriodText(YearEarlier(q.from), YearEarlier(q.to)), YearEarlier(q.from),
                 YearEarlier(q.to), true);
      break;
    case ProfitAndLossYTD:
      // For March 2011 the columns run from 2011-03-01 to 2011-03-31 and from 2011-01-01 to
      // 2011-03-31. With 200 in the first and 800 in the second, the percent column shows 25.
      comparison(PeriodText(q.from, q.to), q.from, q.to, PeriodText(YearStart(last), last), YearStart(last), last, false);
      break;
    case BalanceSheetPrevYear:
      // Both columns start open, since a balance counts from the beginning of the books. The
      // heading drops the first six characters of the period's text and keeps what follows.
      comparison(PeriodText("", last).substr(6), "", last, PeriodText("", YearEarlier(last)).substr(6), "", YearEarlier(last), true);
      break;
    default: {
      const std::string& by = q.columnsBy;
      if (by == "Class") names(Dim::Class, b.classes, "Unclassified");
      else if (by == "Customer") names(Dim::Customer, b.customers, "No name");
      else if (by == "Vendor") names(Dim::Vendor, b.vendors, "No name");
      else if (by == "SalesRep") names(Dim::Rep, b.reps, "No sales rep");
      else if (by == "Item" || by == "ItemDetail" || by == "ItemType") {
        std::vector<std::string> keys;
        for (const auto& it : b.items) keys.push_back(it.name);
        names(Dim::Item, keys, "No item");
      } else period(by);
    }
  }
  return out;
}

// How the postings become the values of a row: the row's key (empty: the
// posting is not in this report) and its amount.
struct Layout {
  // The column is passed as well because one posting may belong to different rows in different
  // columns, as the closing rows of the balance sheet do.
  std::function<std::string(const Txn&, const Posting&, const SumCol&)> key;
  std::function<Currency(const Txn&, const Posting&)> value;
  bool balances = false;  // sums everything up to a column's end
};

// Keeps references to the books and the query, so both must outlive it. Sum adds to what is
// already stored; calling it twice with the same layout would double the amounts.
class Pivot {
 public:
  Pivot(const Books& b, const Query& q, std::vector<SumCol> cols) : b_(b), q_(q), cols_(std::move(cols)) {}

  // One walk of the books.
  void Sum(const Layout& l) {
    for (const auto& t : b_.txns) {
      if (!t.posting || !q_.PassesTxn(b_, t)) continue;
      for (const auto& p : t.lines) {
        // A transaction passes as a whole when just one of its postings matches an account or item
        // filter, so with such a filter each posting has to be tested again.
        if (q_.HasLineFilter() && !q_.PassesPosting(b_, t, p)) continue;
        for (std::size_t c = 0; c < cols_.size(); ++c) {
          const SumCol& col = cols_[c];
          if (col.derived) continue;
          // ISO dates sort as text, so plain string comparison is enough. A balance looks only at
          // the column's end; other reports need the date inside the span.
          if (l.balances ? (!col.to.empty() && t.date > col.to) : !InSpan(t.date, col)) continue;
          // The total column skips the name test, so a posting normally lands twice: once under
          // its name and once in the total.
          if (col.dim != Dim::Period && !col.all && !platform::IEquals(KeyOf(col.dim, t, p), col.key)) continue;
          std::string key = l.key(t, p, col);
          if (key.empty()) continue;
          // The row comes into being here, even if its amounts later cancel out to zero. Has and
          // the default of Shown rely on this to tell a row with activity from one without.
          auto& v = values_[key];
          // Gives a new row one zero per column; later calls leave the row as it is.
          v.resize(cols_.size());
          v[c] += l.value(t, p);
        }
      }
    }
  }

  // Returns a copy, with zeros for a row that has no postings, so builders can add up any account
  // or name without testing for it first.
  Values Of(const std::string& key) const {
    auto it = values_.find(key);
    Values v = it == values_.end() ? Values(cols_.size()) : it->second;
    Derive(v);
    return v;
  }
  bool Has(const std::string& key) const { return values_.count(key) > 0; }
  // Adds column by column. Sums in derived columns need no care, as Cells works them out again
  // from the two base columns.
  static Values Add(Values a, const Values& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] += b[i];
    return a;
  }
  static Values Less(Values a, const Values& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] -= b[i];
    return a;
  }
  // Fills only the amount of change; percentages have no place among the currency values and are
  // made in Cells. With 1200 this year and 1000 the year before, the change is 200.
  void Derive(Values& v) const {
    for (std::size_t i = 0; i < cols_.size(); ++i)
      if (cols_[i].derived == 1) v[i] = v[cols_[i].a] - v[cols_[i].b];
  }
  std::vector<std::string> Cells(const std::string& label, Values v) const {
    // Recomputed from the row's own base columns, so a subtotal's change always agrees with the
    // two amounts printed beside it.
    Derive(v);
    std::vector<std::string> out = {label};
    for (std::size_t i = 0; i < cols_.size(); ++i) {
      const SumCol& c = cols_[i];
      if (c.derived == 2 || c.derived == 3) {
        // The percentage comes from the summed amounts of this row, not from adding the
        // percentages of the rows above. A base of zero gives an empty cell instead of a division
        // by zero.
        double base = v[c.b].ToDouble();
        // Dividing by the size of the base keeps the sign of the change: from -100 to -50 the
        // difference is 50, shown as 50 percent up.
        double num = c.derived == 2 ? (v[c.a] - v[c.b]).ToDouble() : v[c.a].ToDouble();
        out.push_back(base == 0 ? std::string() : Percent(100.0 * num / std::fabs(base)));
      } else {
        out.push_back(Money(v[i]));
      }
    }
    return out;
  }
  void Header(Ret& ret) const {
    ret.cols.push_back({"", "Label", "STRTYPE"});
    for (const auto& c : cols_)
      ret.cols.push_back({c.title, c.derived >= 2 ? "PercentChange" : c.derived == 1 ? "AmountDifference" : c.all || c.title == "TOTAL" ? "Total" : "Amount",
                          c.derived >= 2 ? "PERCENTTYPE" : "AMTTYPE"});
  }
  // Whether a row of values is shown, as ReturnRows asks (active rows by default).
  bool Shown(const std::string& key) const {
    // "All" shows a row even without postings, and "NonZero" wants an amount in at least one
    // column. Any other value shows each row that got a posting, including one whose amounts
    // cancel out.
    std::string r = q_.Text("ReturnRows");
    if (r == "All") return true;
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    if (r == "NonZero")
      for (const auto& c : it->second)
        if (c.Raw() != 0) return true;
    return r != "NonZero";
  }
  std::size_t Width() const { return cols_.size(); }
  const std::vector<SumCol>& Cols() const { return cols_; }

 private:
  // Both ends are inclusive, and an empty end leaves that side open.
  bool InSpan(const std::string& d, const SumCol& c) const {
    return (c.from.empty() || d >= c.from) && (c.to.empty() || d <= c.to);
  }
  const Books& b_;
  const Query& q_;
  std::vector<SumCol> cols_;
  // Keys differing only in case share one row.
  std::map<std::string, Values, platform::ILess> values_;
};

// The share of a receivable or payable document that cash basis counts: what
// has been paid of it.
double CashShare(const Query& q, const Txn& t) {
  // Accrual counts every document in full. On cash basis only the types listed below are scaled;
  // other transactions count whole.
  if (!q.Cash()) return 1;
  if (t.type != "Invoice" && t.type != "Bill" && t.type != "Charge" && t.type != "CreditMemo" && t.type != "VendorCredit" &&
      t.type != "ItemReceipt")
    return 1;
  // A document of zero has nothing to pay, and returning here also avoids dividing by zero below.
  if (t.amount.Raw() == 0) return 0;
  // An invoice of 1000 with 250 still open counts at 0.75, so a line of 400 enters the report as
  // 300.
  double paid = (t.amount - t.openBalance).ToDouble() / t.amount.ToDouble();
  // Keeps the share between nothing and the whole, for instance when the open balance is larger
  // than the amount.
  return std::clamp(paid, 0.0, 1.0);
}

// ---------------------------------------------------------------------------
// The income statement and the balance sheet.

struct Section {
  const char* title;
  std::vector<const char*> types;
  const char* total;
};

void IncomeStatementRows(const Books& b, const Query& q, Pivot& pv, Ret& ret) {
  Layout l;
  // Postings to balance sheet accounts get an empty key, which leaves them out of the sums.
  l.key = [&](const Txn&, const Posting& p, const SumCol&) { return IsIncomeStatement(b.AccountType(p.account)) ? p.account : std::string(); };
  l.value = [&](const Txn& t, const Posting& p) {
    Currency v = Natural(b.AccountType(p.account), p.amount);
    double share = CashShare(q, t);
    return share == 1 ? v : v * share;
  };
  pv.Sum(l);
  // Writes one block of accounts and returns its sum, from which the levels below are built.
  // Income 1000, cost of goods 400 and expense 350 give a gross profit of 600 and an ordinary
  // income of 250; other income 30 less other expense 10 makes the net 270.
  auto section = [&](const char* title, const char* type, const char* total) {
    Values sum(pv.Width());
    std::vector<const AccountInfo*> accounts;
    for (const auto& a : b.chart)
      if (a.type == type && pv.Shown(a.name)) accounts.push_back(&a);
    // An empty section leaves no heading or total behind, except Income, which opens the statement
    // even when it has no accounts.
    if (accounts.empty() && std::string_view(type) != "Income") return sum;
    ret.Text(title);
    for (const AccountInfo* a : accounts) {
      Values v = pv.Of(a->name);
      sum = Pivot::Add(sum, v);
      ret.Data("account", a->name, pv.Cells(Leaf(a->name), v));
    }
    ret.Subtotal(pv.Cells(total, sum));
    return sum;
  };
  ret.Text("Ordinary Income/Expense");
  Values income = section("Income", "Income", "Total Income");
  Values cogs = section("Cost of Goods Sold", "CostOfGoodsSold", "Total COGS");
  // Costs and expenses are held as positive amounts, so they must be subtracted here and in the
  // steps below, not added.
  Values gross = Pivot::Less(income, cogs);
  ret.Subtotal(pv.Cells("Gross Profit", gross));
  Values expense = section("Expense", "Expense", "Total Expense");
  Values ordinary = Pivot::Less(gross, expense);
  ret.Subtotal(pv.Cells("Net Ordinary Income", ordinary));
  Values otherIncome(pv.Width()), otherExpense(pv.Width());
  bool other = false;
  // The lower block appears only if one of its accounts would be shown; otherwise the net income
  // is the ordinary income.
  for (const auto& a : b.chart) other = other || ((a.type == "OtherIncome" || a.type == "OtherExpense") && pv.Shown(a.name));
  Values net = ordinary;
  if (other) {
    ret.Text("Other Income/Expense");
    otherIncome = section("Other Income", "OtherIncome", "Total Other Income");
    otherExpense = section("Other Expense", "OtherExpense", "Total Other Expense");
    Values otherNet = Pivot::Less(otherIncome, otherExpense);
    ret.Subtotal(pv.Cells("Net Other Income", otherNet));
    net = Pivot::Add(net, otherNet);
  }
  ret.Total(pv.Cells("Net Income", net));
}

void BalanceSheetRows(const Books& b, const Query&, Pivot& pv, Ret& ret, bool byType) {
  // In the summary by type the title is both the printed label and the row's key, so the layout
  // and the group function below must take it from this one table.
  static const std::vector<std::pair<const char*, const char*>> kTypeTitles = {
      {"Bank", "Checking/Savings"},          {"AccountsReceivable", "Accounts Receivable"},
      {"OtherCurrentAsset", "Other Current Assets"}, {"FixedAsset", "Fixed Assets"},
      {"OtherAsset", "Other Assets"},        {"AccountsPayable", "Accounts Payable"},
      {"CreditCard", "Credit Cards"},        {"OtherCurrentLiability", "Other Current Liabilities"},
      {"LongTermLiability", "Long Term Liabilities"}, {"Equity", "Equity"}};
  Layout l;
  l.balances = true;
  // Income-statement postings close into the year's net income, earlier
  // years' into retained earnings.
  l.key = [&](const Txn& t, const Posting& p, const SumCol& col) -> std::string {
    std::string type = b.AccountType(p.account);
    if (IsIncomeStatement(type)) {
      // The year is that of the column's end, not of the request. A sale dated 2010-06-15 is
      // Retained Earnings in a column ending 2011-12-31 but Net Income in one ending 2010-12-31.
      std::string yearStart = YearStart(col.to.empty() ? std::string("9999-12-31") : col.to);
      return t.date >= yearStart ? "Net Income" : "Retained Earnings";
    }
    if (!byType) return p.account;
    for (const auto& [ty, title] : kTypeTitles)
      if (ty == type) return title;
    // A type missing from the table is gathered here, so its postings still reach a row.
    return "Other Current Assets";
  };
  l.value = [&](const Txn&, const Posting& p) {
    std::string type = b.AccountType(p.account);
    // Debits are positive, so income and expense are both turned round to give their effect on
    // equity: income posted as -1000 adds 1000, an expense of 350 takes off 350, and together they
    // close as 650.
    return IsIncomeStatement(type) ? -p.amount : Natural(type, p.amount);
  };
  pv.Sum(l);
  // Writes the rows of the given account types and returns their sum. Rows follow the order of the
  // types in the summary, and the order of the chart otherwise.
  auto group = [&](const std::vector<const char*>& types) {
    Values sum(pv.Width());
    if (byType) {
      for (const char* ty : types)
        for (const auto& [t2, title] : kTypeTitles)
          if (std::string_view(t2) == ty && pv.Has(title)) {
            Values v = pv.Of(title);
            sum = Pivot::Add(sum, v);
            ret.Data("", "", pv.Cells(title, v));
          }
      return sum;
    }
    // Accounts already written, so that the ones looked up by fixed name after the chart are not
    // counted a second time.
    std::set<std::string, platform::ILess> seen;
    auto row = [&](const std::string& name) {
      Values v = pv.Of(name);
      sum = Pivot::Add(sum, v);
      ret.Data("account", name, pv.Cells(Leaf(name), v));
    };
    for (const auto& a : b.chart)
      for (const char* ty : types)
        if (a.type == ty && pv.Shown(a.name)) {
          row(a.name);
          seen.insert(a.name);
        }
    // Accounts QuickBooks keeps itself (sales tax payable ...).
    for (const char* ty : types)
      for (const char* own : {"Sales Tax Payable", "Payroll Liabilities"})
        if (!seen.count(own) && !b.Account(own) && b.AccountType(own) == ty && pv.Has(own)) row(own);
    return sum;
  };
  ret.Text("ASSETS");
  Values assets = group({"Bank", "AccountsReceivable", "OtherCurrentAsset", "FixedAsset", "OtherAsset"});
  ret.Subtotal(pv.Cells("TOTAL ASSETS", assets));
  ret.Text("LIABILITIES & EQUITY");
  ret.Text("Liabilities");
  Values liabilities = group({"AccountsPayable", "CreditCard", "OtherCurrentLiability", "LongTermLiability"});
  ret.Subtotal(pv.Cells("Total Liabilities", liabilities));
  ret.Text("Equity");
  Values equity = group({"Equity"});
  for (const char* closing : {"Retained Earnings", "Net Income"})
    if (pv.Has(closing)) {
      Values v = pv.Of(closing);
      equity = Pivot::Add(equity, v);
      ret.Data("account", closing, pv.Cells(closing, v));
    }
  ret.Subtotal(pv.Cells("Total Equity", equity));
  ret.Total(pv.Cells("TOTAL LIABILITIES & EQUITY", Pivot::Add(liabilities, equity)));
}

// ---------------------------------------------------------------------------
// Rows of names, reps, accounts, classes and transaction types.

// Rows by customer with its jobs under it, or by any other name, flat.
void NameRows(Pivot& pv, Ret& ret, const std::vector<std::string>& names, const char* rowType, bool jobs,
              const std::string& none) {
  Values grand(pv.Width());
  for (const auto& name : names) {
    // Jobs are written under their customer, so a full name with a colon is passed over at the top
    // level.
    if (jobs && name.find(':') != std::string::npos) continue;
    // Matching on the name plus a colon takes in every depth: "Smith:Kitchen:Sink" is listed under
    // Smith as "Kitchen:Sink".
    std::vector<std::string> children;
    if (jobs)
      for (const auto& c : names)
        if (platform::IStartsWith(c, name + ":") && pv.Shown(c)) children.push_back(c);
    if (children.empty()) {
      if (!pv.Shown(name)) continue;
      Values v = pv.Of(name);
      grand = Pivot::Add(grand, v);
      ret.Data(rowType, name, pv.Cells(name, v));
      continue;
    }
    ret.Text(name);
    // The total starts with what is posted to the customer itself. With 100 of its own and jobs of
    // 250 and 50 it ends at 400, and only that 400 goes into the grand total. The customer's own
    // row is written even when it is zero, once a job is shown.
    Values total = pv.Of(name);
    ret.Data(rowType, name, pv.Cells(name, total));
    for (const auto& c : children) {
      Values v = pv.Of(c);
      total = Pivot::Add(total, v);
      ret.Data(rowType, c, pv.Cells(c.substr(name.size() + 1), v));
    }
    grand = Pivot::Add(grand, total);
    ret.Subtotal(pv.Cells("Total " + name, total));
  }
  // Postings without a name of the dimension.
  if (pv.Has("\x01")) {
    // Without this row the nameless postings would be missing from the total, since no listed name
    // stands for them.
    Values v = pv.Of("\x01");
    grand = Pivot::Add(grand, v);
    ret.Data("", "", pv.Cells(none, v));
  }
  ret.Total(pv.Cells("TOTAL", grand));
}

// The rows of one dimension: the key of each posting and its amount, the
// names the rows stand for, and what a row is called.
struct NameRowsPlan {
  Layout l;
  const char* rowType = "customer";
  std::vector<std::string> names;
  // True when names with a colon are jobs to be nested under their customer; false writes every
  // name flat.
  bool jobs = false;
  std::string none = "No name";
};

// A customer's or a vendor's balance: what its receivables or payables hold
// up to each column's end.
NameRowsPlan BalanceRows(const Books& b, int kind) {
  using namespace summary;
  NameRowsPlan r;
  // The layout's functions are called after this function has returned, so they hold copies of
  // pointers and not references to locals. The books must live as long as the plan; the other plan
  // makers follow the same rule.
  const Books* books = &b;
  const char* ar = kind == CustomerBalance ? "AccountsReceivable" : "AccountsPayable";
  r.l.balances = true;
  r.l.key = [books, ar](const Txn& t, const Posting& p, const SumCol&) {
    // Only postings to receivable or payable accounts count. The name on the line goes before the
    // transaction's entity, and a posting with neither is left out.
    return books->AccountType(p.account) == ar ? (p.customer.empty() ? t.entity : p.customer) : std::string();
  };
  // An invoice of 500 and a payment of 200 leave a receivable of 300; what is owed to a vendor is
  // positive in the same way.
  r.l.value = [books](const Txn&, const Posting& p) { return Natural(books->AccountType(p.account), p.amount); };
  r.names = kind == CustomerBalance ? b.customers : b.vendors;
  r.jobs = kind == CustomerBalance;
  r.rowType = kind == CustomerBalance ? "customer" : "vendor";
  return r;
}

// Sales by customer or by rep, and income by customer, as much of each as
// the basis counts.
NameRowsPlan SalesRows(const Books& b, const Query& q, int kind) {
  using namespace summary;
  NameRowsPlan r;
  const Books* books = &b;
  const Query* query = &q;
  r.l.key = [books, kind](const Txn& t, const Posting& p, const SumCol&) -> std::string {
    if (p.header || p.account == "Sales Tax Payable") return {};
    const std::string type = books->AccountType(p.account);
    // Income by customer takes income statement postings of any transaction, so costs charged to a
    // customer reduce its figure. The sales reports take them from sales transactions alone.
    if (kind == IncomeByCustomer ? !IsIncomeStatement(type) : !(t.Sale() && IsIncomeStatement(type))) return {};
    if (kind == SalesByRep) return t.rep.empty() ? "\x01" : t.rep;
    std::string c = p.customer.empty() && t.entityType == "Customer" ? t.entity : p.customer;
    // A posting without a customer is dropped from income by customer, but kept in the sales
    // report under "No name".
    return c.empty() ? (kind == IncomeByCustomer ? std::string() : "\x01") : c;
  };
  r.l.value = [query](const Txn& t, const Posting& p) {
    double share = CashShare(*query, t);
    // Income is posted as a credit, which is negative, so the sign is turned: -1000 is reported as
    // 1000, and a cost of 300 as -300.
    Currency v = -p.amount;
    return share == 1 ? v : v * share;
  };
  r.names = kind == SalesByRep ? b.reps : b.customers;
  r.jobs = kind != SalesByRep;
  r.rowType = kind == SalesByRep ? "salesRep" : "customer";
  r.none = kind == SalesByRep ? "No sales rep" : "No name";
  return r;
}

// What was bought of each vendor, or spent with it.
NameRowsPlan VendorRows(const Books& b, const Query& q, int kind) {
  using namespace summary;
  NameRowsPlan r;
  const Books* books = &b;
  const Query* query = &q;
  r.l.key = [books, kind](const Txn& t, const Posting& p, const SumCol&) -> std::string {
    if (p.header || t.entityType != "Vendor") return {};
    // Purchases count every line of a purchase transaction whatever its account, while spending
    // below counts only lines on expense and cost accounts.
    if (kind == PurchaseByVendor) return t.Purchase() ? t.entity : std::string();
    const std::string type = books->AccountType(p.account);
    return type == "Expense" || type == "CostOfGoodsSold" || type == "OtherExpense" ? t.entity : std::string();
  };
  r.l.value = [query](const Txn& t, const Posting& p) {
    double share = CashShare(*query, t);
    // Purchases and expenses are debits and already positive, so the sign stays and a credit from
    // the vendor lowers the sum.
    return share == 1 ? p.amount : p.amount * share;
  };
  r.names = b.vendors;
  r.rowType = "vendor";
  return r;
}

// The dimension a custom summary's rows are by; Period for accounts.
Dim RowDimension(const std::string& rows) {
  // A value not listed here falls through to Period, which SummaryReport takes to mean rows by
  // account.
  return rows == "Class" ? Dim::Class
         : rows == "Customer" ? Dim::Customer
         : rows == "Vendor" ? Dim::Vendor
         : rows == "SalesRep" ? Dim::Rep
         : rows == "TxnType" ? Dim::TxnType
         : rows == "Item" || rows == "ItemDetail" || rows == "ItemType" ? Dim::Item
                             : Dim::Period;
}

// Rows of a class, name, rep, item or transaction type, each posting by its
// account's nature.
NameRowsPlan DimensionRows(const Books& b, Dim dim) {
  NameRowsPlan r;
  const Books* books = &b;
  r.l.key = [dim](const Txn& t, const Posting& p, const SumCol&) -> std::string {
    if (p.header) return {};
    std::string k = KeyOf(dim, t, p);
    // Sum drops a posting with an empty key, so one without a name gets this marker instead;
    // NameRows looks for the same marker to write its last row.
    return k.empty() ? "\x01" : k;
  };
  r.l.value = [books](const Txn&, const Posting& p) { return Natural(books->AccountType(p.account), p.amount); };
  switch (dim) {
    case Dim::Class: r.names = b.classes; r.rowType = "class"; r.none = "Unclassified"; break;
    case Dim::Customer: r.names = b.customers; r.jobs = true; break;
    case Dim::Vendor: r.names = b.vendors; r.rowType = "vendor"; break;
    case Dim::Rep: r.names = b.reps; r.rowType = "salesRep"; r.none = "No sales rep"; break;
    case Dim::Item:
      for (const auto& it : b.items) r.names.push_back(it.name);
      r.rowType = "item";
      r.none = "No item";
      break;
    default: {
      // The types are collected from the transactions themselves, each once and in alphabetical
      // order. Those with no posted amounts are hidden by Shown unless all rows are asked for.
      std::set<std::string> types;
      for (const auto& t : b.txns) types.insert(t.type);
      r.names.assign(types.begin(), types.end());
      r.rowType = "txnType";
    }
  }
  return r;
}

// Rows of accounts (the income tax summary, a custom summary by account):
// each account of the chart that has a row, and the total.
Answer AccountRows(const Books& b, const ReportDef& d, Pivot& pv, Ret& ret) {
  using namespace summary;
  const Books* books = &b;
  Layout l;
  // The flag is copied into the function: for the income tax summary only income statement
  // accounts get a row, for a custom summary every account does.
  l.key = [books, tax = d.kind == IncomeTax](const Txn&, const Posting& p, const SumCol&) {
    return !tax || IsIncomeStatement(books->AccountType(p.account)) ? p.account : std::string();
  };
  l.value = [books](const Txn&, const Posting& p) { return Natural(books->AccountType(p.account), p.amount); };
  pv.Sum(l);
  Values grand(pv.Width());
  if (d.kind == IncomeTax) ret.Text("Tax Line Unassigned");
  for (const auto& a : b.chart)
    if (pv.Shown(a.name)) {
      Values v = pv.Of(a.name);
      grand = Pivot::Add(grand, v);
      ret.Data("account", a.name, pv.Cells(a.name, v));
    }
  if (d.kind == IncomeTax) ret.Subtotal(pv.Cells("Total Tax Line Unassigned", grand));
  ret.Total(pv.Cells("TOTAL", grand));
  return ret.Finish();
}

// The reports whose columns are balances, counting everything up to each
// column's end.
bool IsBalanceReport(int kind, const Query& q) {
  using namespace summary;
  // Must agree with the layouts that set `balances`: a report listed here gets columns with open
  // starts and an "As of" subtitle, while the layout decides how postings are summed.
  return kind == BalanceSheet || kind == BalanceSheetSummary || kind == BalanceSheetPrevYear || kind == CustomerBalance ||
         kind == VendorBalance || (kind == CustomSummary && q.rowsBy == "BalanceSheet");
}

}  // namespace

Answer SummaryReport(const Books& b, const Query& q, const ReportDef& d) {
  using namespace summary;
  switch (d.kind) {
    // These reports do not fit the pivot and return before any columns are made.
    case TrialBalance: return TrialBalanceReport(b, q, d);
    case SalesByItem: return ItemSummaryReport(b, q, d, true);
    case PurchaseByItem: return ItemSummaryReport(b, q, d, false);
    case StockByItem:
    case StockByVendor:
    case InventoryValuation:
    case PhysicalInventory: return InventoryReport(b, q, d);
    case SalesTaxLiability:
    case SalesTaxRevenue: return SalesTaxReport(b, q, d);
    default: break;
  }
  const bool balance = IsBalanceReport(d.kind, q);
  auto cols = ColumnsOf(b, q, d.kind);
  if (balance)
    for (auto& c : cols) c.from.clear();
  Pivot pv(b, q, std::move(cols));
  Ret ret(q, d.title, d.kind != CustomerBalance);
  // The comparison with the year before has no single closing date; its column titles carry the
  // two dates instead.
  if (balance && d.kind != BalanceSheetPrevYear) ret.subtitle = "As of " + PeriodText("", q.to.empty() ? q.today : q.to).substr(6);
  pv.Header(ret);
  // Empty for the fixed reports, so the tests on it below concern custom summaries only. A custom
  // summary that names no rows becomes an income statement.
  const std::string rows = d.kind == CustomSummary ? (q.rowsBy.empty() ? "IncomeStatement" : q.rowsBy) : std::string();
  switch (d.kind) {
    case ProfitAndLoss:
    case ProfitAndLossByClass:
    case ProfitAndLossByJob:
    case ProfitAndLossPrevYear:
    case ProfitAndLossYTD: IncomeStatementRows(b, q, pv, ret); return ret.Finish();
    case BalanceSheet:
    case BalanceSheetPrevYear: BalanceSheetRows(b, q, pv, ret, false); return ret.Finish();
    case BalanceSheetSummary: BalanceSheetRows(b, q, pv, ret, true); return ret.Finish();
    default: break;
  }
  if (rows == "IncomeStatement") {
    IncomeStatementRows(b, q, pv, ret);
    return ret.Finish();
  }
  if (rows == "BalanceSheet") {
    BalanceSheetRows(b, q, pv, ret, false);
    return ret.Finish();
  }
  NameRowsPlan plan;
  switch (d.kind) {
    case CustomerBalance:
    case VendorBalance: plan = BalanceRows(b, d.kind); break;
    case SalesByCustomer:
    case SalesByRep:
    case IncomeByCustomer: plan = SalesRows(b, q, d.kind); break;
    case ExpenseByVendor:
    case PurchaseByVendor: plan = VendorRows(b, q, d.kind); break;
    default: {
      // Accounts (income tax, custom summary by account), or the custom
      // summary's own dimension.
      const Dim dim = RowDimension(rows);
      // AccountRows sums the books with its own layout and finishes the answer, so it has to
      // return before the shared Sum below.
      if (dim == Dim::Period) return AccountRows(b, d, pv, ret);
      plan = DimensionRows(b, dim);
    }
  }
  // The layout must be summed first, because NameRows decides which names and jobs to show from
  // the stored rows.
  pv.Sum(plan.l);
  NameRows(pv, ret, plan.names, plan.rowType, plan.jobs, plan.none);
  return ret.Finish();
}

}  // namespace QbSim::reports
