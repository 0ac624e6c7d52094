// The payroll reports, from the company's paychecks: each paycheck's lines
// (earnings, taxes withheld, company taxes and deductions) listed by
// employee, item or paycheck, or summed by item with a column per employee,
// and the liabilities the paychecks left owing.
#include <map>

#include "qbsim/Reports.h"

namespace QbSim::reports {

namespace {

const char* SectionOf(const std::string& kind) {
  if (kind == "Wage") return "Gross Pay";
  if (kind == "Deduction") return "Deductions from Net Pay";
  if (kind == "EmployeeTax") return "Taxes Withheld";
  return "Employer Taxes and Contributions";
}

// Amounts as a paycheck shows them: earnings positive, what is taken off negative.
Currency Signed(const PayLine& l) { return l.kind == "Wage" || l.kind == "CompanyTax" ? l.amount : -l.amount; }

// The paycheck lines of the period the report's filters take, as the
// report's kind narrows them.
std::vector<const PayLine*> PayLines(const Books& b, const Query& q, int kind) {
  using namespace payroll;
  std::vector<const PayLine*> lines;
  for (const auto& l : b.pay) {
    if (!q.InPeriod(l.date)) continue;
    Txn t;
    t.type = "Paycheck";
    t.entity = l.employee;
    t.entityType = "Employee";
    Posting p;
    p.item = l.item;
    p.account = l.kind == "Wage" ? "Payroll Expenses" : "Payroll Liabilities";
    t.lines.push_back(p);
    if (!q.PassesTxn(b, t)) continue;
    if (kind == StateTaxesDetail && l.kind != "EmployeeTax" && l.kind != "CompanyTax") continue;
    if (kind == LiabilityBalances && l.kind == "Wage") continue;
    lines.push_back(&l);
  }
  return lines;
}

// The summaries: by item within the paycheck's sections, a column an
// employee and the total (or the balance owed, for the liabilities).
Answer SummaryRows(const Books& b, int kind, const std::vector<const PayLine*>& lines, Ret& ret) {
  using namespace payroll;
  std::vector<std::string> employees;
  if (kind != LiabilityBalances) employees = b.employees;
  ret.cols.push_back({"", "Label", "STRTYPE"});
  if (kind == LiabilityBalances) ret.cols.push_back({"BALANCE", "Amount", "AMTTYPE"});
  for (const auto& e : employees) ret.cols.push_back({e, "Amount", "AMTTYPE"});
  if (kind != LiabilityBalances) ret.cols.push_back({"TOTAL", "Total", "AMTTYPE"});
  const std::size_t width = ret.cols.size() - 1;
  // Item -> values per column; the sections in paycheck order.
  std::map<std::string, std::map<std::string, std::vector<Currency>, platform::ILess>> by;
  for (const PayLine* l : lines) {
    auto& v = by[SectionOf(l->kind)][l->item];
    v.resize(width);
    Currency a = kind == LiabilityBalances ? l->amount : Signed(*l);
    for (std::size_t i = 0; i < employees.size(); ++i)
      if (platform::IEquals(employees[i], l->employee)) v[i] += a;
    v.back() += a;
  }
  auto cells = [](const std::string& label, const std::vector<Currency>& v) {
    std::vector<std::string> c = {label};
    for (const auto& x : v) c.push_back(Money(x));
    return c;
  };
  std::vector<Currency> grand(width);
  for (const char* section : {"Gross Pay", "Deductions from Net Pay", "Taxes Withheld", "Employer Taxes and Contributions"}) {
    auto it = by.find(section);
    if (it == by.end()) continue;
    ret.Text(section);
    std::vector<Currency> total(width);
    for (const auto& [item, v] : it->second) {
      for (std::size_t i = 0; i < width; ++i) total[i] += v[i];
      ret.Data("payrollItem", item, cells(item, v));
    }
    ret.Subtotal(cells(std::string("Total ") + section, total));
    if (std::string_view(section) != "Employer Taxes and Contributions" || kind == LiabilityBalances)
      for (std::size_t i = 0; i < width; ++i) grand[i] += total[i];
  }
  ret.Total(cells(kind == LiabilityBalances ? "Total Payroll Liabilities" : "Net Pay", grand));
  return ret.Finish();
}

// The detail: the lines of the paychecks, grouped by item, by paycheck or by
// employee as the report asks.
Answer DetailRows(int kind, const std::vector<const PayLine*>& lines, Ret& ret) {
  using namespace payroll;
  ret.cols = {{"", "Blank", "STRTYPE"},          {"Date", "Date", "DATETYPE"},        {"Num", "RefNumber", "STRTYPE"},
              {"Name", "Name", "STRTYPE"},        {"Payroll Item", "PayrollItem", "STRTYPE"},
              {"Hours", "Quantity", "QUANTYPE"}, {"Amount", "Amount", "AMTTYPE"}};
  std::vector<std::pair<std::string, std::vector<const PayLine*>>> groups;
  std::map<std::string, std::size_t, platform::ILess> at;
  for (const PayLine* l : lines) {
    std::string key = kind == ItemDetail || kind == ReviewDetail ? l->item
                      : kind == TransactionDetail                ? "Paycheck " + l->id
                                                                 : l->employee;
    auto it = at.find(key);
    if (it == at.end()) {
      it = at.emplace(key, groups.size()).first;
      groups.push_back({key, {}});
    }
    groups[it->second].second.push_back(l);
  }
  if (kind != TransactionDetail) std::sort(groups.begin(), groups.end(), [](auto& a, auto& c) { return platform::ILess()(a.first, c.first); });
  Currency grand;
  for (const auto& [key, list] : groups) {
    ret.Text(key);
    Currency sum;
    for (const PayLine* l : list) {
      sum += Signed(*l);
      ret.Data("employee", l->employee,
               {"", l->date, l->id, l->employee, l->item, l->hours ? Number(l->hours) : "", Money(Signed(*l))});
    }
    grand += sum;
    ret.Subtotal({"Total " + key, "", "", "", "", "", Money(sum)});
  }
  ret.Total({"TOTAL", "", "", "", "", "", Money(grand)});
  return ret.Finish();
}

}  // namespace

Answer PayrollReport(const Books& b, const Query& q, const ReportDef& d) {
  using namespace payroll;
  const std::vector<const PayLine*> lines = PayLines(b, q, d.kind);
  Ret ret(q, d.title, false);
  if (d.kind == EarningsSummary || d.kind == Summary || d.kind == LiabilityBalances)
    return SummaryRows(b, d.kind, lines, ret);
  return DetailRows(d.kind, lines, ret);
}

}  // namespace QbSim::reports
