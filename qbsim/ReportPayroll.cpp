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

}  // namespace

Answer PayrollReport(const Books& b, const Query& q, const ReportDef& d) {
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
    if (d.kind == StateTaxesDetail && l.kind != "EmployeeTax" && l.kind != "CompanyTax") continue;
    if (d.kind == LiabilityBalances && l.kind == "Wage") continue;
    lines.push_back(&l);
  }
  // Amounts as a paycheck shows them: earnings positive, what is taken off negative.
  auto signed_ = [](const PayLine& l) { return l.kind == "Wage" || l.kind == "CompanyTax" ? l.amount : -l.amount; };
  Ret ret(q, d.title, false);

  if (d.kind == EarningsSummary || d.kind == Summary || d.kind == LiabilityBalances) {
    std::vector<std::string> employees;
    if (d.kind != LiabilityBalances) employees = b.employees;
    ret.cols.push_back({"", "Label", "STRTYPE"});
    if (d.kind == LiabilityBalances) ret.cols.push_back({"BALANCE", "Amount", "AMTTYPE"});
    for (const auto& e : employees) ret.cols.push_back({e, "Amount", "AMTTYPE"});
    if (d.kind != LiabilityBalances) ret.cols.push_back({"TOTAL", "Total", "AMTTYPE"});
    const std::size_t width = ret.cols.size() - 1;
    // Item -> values per column; the sections in paycheck order.
    std::map<std::string, std::map<std::string, std::vector<Currency>, platform::ILess>> by;
    for (const PayLine* l : lines) {
      auto& v = by[SectionOf(l->kind)][l->item];
      v.resize(width);
      Currency a = d.kind == LiabilityBalances ? l->amount : signed_(*l);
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
      if (std::string_view(section) != "Employer Taxes and Contributions" || d.kind == LiabilityBalances)
        for (std::size_t i = 0; i < width; ++i) grand[i] += total[i];
    }
    ret.Total(cells(d.kind == LiabilityBalances ? "Total Payroll Liabilities" : "Net Pay", grand));
    return ret.Finish();
  }

  // Detail: the lines of the paychecks, grouped as the report asks.
  ret.cols = {{"", "Blank", "STRTYPE"},          {"Date", "Date", "DATETYPE"},        {"Num", "RefNumber", "STRTYPE"},
              {"Name", "Name", "STRTYPE"},        {"Payroll Item", "PayrollItem", "STRTYPE"},
              {"Hours", "Quantity", "QUANTYPE"}, {"Amount", "Amount", "AMTTYPE"}};
  std::vector<std::pair<std::string, std::vector<const PayLine*>>> groups;
  std::map<std::string, std::size_t, platform::ILess> at;
  for (const PayLine* l : lines) {
    std::string key = d.kind == ItemDetail || d.kind == ReviewDetail ? l->item
                      : d.kind == TransactionDetail                  ? "Paycheck " + l->id
                                                                     : l->employee;
    auto it = at.find(key);
    if (it == at.end()) {
      it = at.emplace(key, groups.size()).first;
      groups.push_back({key, {}});
    }
    groups[it->second].second.push_back(l);
  }
  if (d.kind != TransactionDetail) std::sort(groups.begin(), groups.end(), [](auto& a, auto& c) { return platform::ILess()(a.first, c.first); });
  Currency grand;
  for (const auto& [key, list] : groups) {
    ret.Text(key);
    Currency sum;
    for (const PayLine* l : list) {
      sum += signed_(*l);
      ret.Data("employee", l->employee,
               {"", l->date, l->id, l->employee, l->item, l->hours ? Number(l->hours) : "", Money(signed_(*l))});
    }
    grand += sum;
    ret.Subtotal({"Total " + key, "", "", "", "", "", Money(sum)});
  }
  ret.Total({"TOTAL", "", "", "", "", "", Money(grand)});
  return ret.Finish();
}

}  // namespace QbSim::reports
