// The budget reports: the fiscal year's budget of the income-statement or
// balance-sheet accounts, by month or in total, alone (overview) or beside
// the actual amounts of the books (budget vs. actual, performance).
#include <map>

#include "qbsim/Reports.h"

namespace QbSim::reports {

namespace {

// A row's amounts: the budget by month and for the year, and what the books
// show.
struct Row {
  Currency months[12], budget, actual;
  void Add(const Row& r, int sign) {
    for (int i = 0; i < 12; ++i) months[i] += Currency::FromRaw(r.months[i].Raw() * sign);
    budget += Currency::FromRaw(r.budget.Raw() * sign);
    actual += Currency::FromRaw(r.actual.Raw() * sign);
  }
};
using Rows = std::map<std::string, Row, platform::ILess>;

// What the report is of: the fiscal year, the statement, and the form.
struct BudgetForm {
  int kind;
  bool balanceSheet, overview, byMonth;
  int year;
  std::string y, from, to;

  BudgetForm(const Query& q, int k) : kind(k) {
    using namespace budget;
    balanceSheet = kind == BalanceSheetOverview || kind == BalanceSheetVsActual;
    overview = kind == BalanceSheetOverview || kind == ProfitAndLossOverview;
    year = int(platform::ParseInt(q.Text("FiscalYear")).value_or(0));
    if (year <= 0) year = int(platform::ParseInt(q.today.substr(0, 4)).value_or(2000));
    y = platform::IntToText(year);
    from = y + "-01-01";
    to = y + "-12-31";
    byMonth = overview && q.Text("SummarizeBudgetColumnsBy") != "Class" && q.Text("SummarizeBudgetColumnsBy") != "Customer";
  }

  // The columns: twelve months and the total, or actual, budget and their difference.
  std::vector<std::string> Titles() const {
    static const char* const kShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::string> titles;
    if (byMonth)
      for (const char* m : kShort) titles.push_back(std::string(m) + " " + y.substr(2));
    if (overview) titles.push_back("TOTAL");
    else if (kind == budget::ProfitAndLossPerformance) titles = {"Actual", "Budget", "$ Over Budget", "Annual Budget"};
    else titles = {"Actual", "Budget", "$ Over Budget", "% of Budget"};
    return titles;
  }

  std::vector<std::string> Cells(const std::string& label, const Row& r) const {
    std::vector<std::string> c = {label};
    if (overview) {
      if (byMonth)
        for (const auto& m : r.months) c.push_back(Money(m));
      c.push_back(Money(r.budget));
    } else {
      c.push_back(Money(r.actual));
      c.push_back(Money(r.budget));
      c.push_back(Money(r.actual - r.budget));
      c.push_back(kind == budget::ProfitAndLossPerformance ? Money(r.budget)
                  : r.budget.Raw()                          ? Percent(100.0 * r.actual.ToDouble() / r.budget.ToDouble())
                                                            : std::string());
    }
    return c;
  }
};

// One walk of the budgets and, for the comparisons, of the books.
Rows BudgetRows(const Books& b, const BudgetForm& f) {
  Rows rows;
  for (const auto& l : b.budgets) {
    if (l.year != f.year || IsIncomeStatement(b.AccountType(l.account)) == f.balanceSheet) continue;
    auto& r = rows[l.account];
    if (l.month >= 1 && l.month <= 12) r.months[l.month - 1] += l.amount;
    r.budget += l.amount;
  }
  if (!f.overview)
    for (const auto& t : b.txns) {
      if (!t.posting || t.date > f.to || (!f.balanceSheet && t.date < f.from)) continue;
      for (const auto& p : t.lines)
        if (rows.count(p.account)) rows[p.account].actual += Natural(b.AccountType(p.account), p.amount);
    }
  return rows;
}

// Sections of the statement: the accounts of each, their total, and the
// statement's bottom line (net income, or the assets less what is owed).
void StatementRows(const Books& b, const BudgetForm& f, const Rows& rows, Ret& ret) {
  struct Section {
    const char* title;
    std::vector<const char*> types;
    const char* total;
    int sign;
  };
  const std::vector<Section> sections =
      f.balanceSheet ? std::vector<Section>{{"ASSETS", {"Bank", "AccountsReceivable", "OtherCurrentAsset", "FixedAsset", "OtherAsset"}, "TOTAL ASSETS", 1},
                                            {"LIABILITIES & EQUITY",
                                             {"AccountsPayable", "CreditCard", "OtherCurrentLiability", "LongTermLiability", "Equity"},
                                             "TOTAL LIABILITIES & EQUITY", 0}}
                     : std::vector<Section>{{"Income", {"Income", "OtherIncome"}, "Total Income", 1},
                                            {"Cost of Goods Sold", {"CostOfGoodsSold"}, "Total COGS", -1},
                                            {"Expense", {"Expense", "OtherExpense"}, "Total Expense", -1}};
  Row net;
  if (!f.balanceSheet) ret.Text("Ordinary Income/Expense");
  for (const auto& s : sections) {
    ret.Text(s.title);
    Row total;
    for (const auto& a : b.chart) {
      bool in = false;
      for (const char* t : s.types) in = in || a.type == t;
      auto it = rows.find(a.name);
      if (!in || it == rows.end()) continue;
      total.Add(it->second, 1);
      ret.Data("account", a.name, f.Cells(Leaf(a.name), it->second));
    }
    ret.Subtotal(f.Cells(s.total, total));
    if (s.sign) net.Add(total, s.sign);
  }
  ret.Total(f.Cells(f.balanceSheet ? "Net Assets" : "Net Income", net));
}

}  // namespace

Answer BudgetReport(const Books& b, const Query& q, const ReportDef& d) {
  const BudgetForm f(q, d.kind);
  const Rows rows = BudgetRows(b, f);
  Ret ret(q, d.title, false);
  ret.subtitle = PeriodText(f.from, f.to);
  ret.cols.push_back({"", "Label", "STRTYPE"});
  for (const auto& t : f.Titles())
    ret.cols.push_back({t, t == "% of Budget" ? "Percent" : t == "TOTAL" ? "Total" : t == "$ Over Budget" ? "AmountDifference" : "Amount",
                        t == "% of Budget" ? "PERCENTTYPE" : "AMTTYPE"});
  StatementRows(b, f, rows, ret);
  return ret.Finish();
}

}  // namespace QbSim::reports
