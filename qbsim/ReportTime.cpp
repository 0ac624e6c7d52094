// The time reports, from the company's time records: hours by job, by
// service item or by the person who worked them, in the period's columns, and
// each job's time records one by one.
#include <map>

#include "qbsim/Reports.h"

namespace QbSim::reports {


Answer TimeReport(const Books& b, const Query& q, const ReportDef& d) {
  using namespace hours;
  std::vector<const TimeEntry*> entries;
  for (const auto& e : b.time) {
    if (!q.InPeriod(e.date)) continue;
    // The name and item filters narrow the records as they narrow transactions.
    Txn t;
    t.type = "TimeTracking";
    t.entity = e.customer;
    t.entityType = "Customer";
    Posting p;
    p.item = e.item;
    p.customer = e.customer;
    t.lines.push_back(p);
    if (!q.PassesTxn(b, t)) {
      // A filter on the worker's name: the entry's person.
      t.entity = e.employee;
      t.entityType = "Employee";
      if (!q.PassesTxn(b, t)) continue;
    }
    entries.push_back(&e);
  }
  Ret ret(q, d.title, false);
  if (d.kind == ByJobDetail) {
    ret.cols = {{"", "Blank", "STRTYPE"},         {"Date", "Date", "DATETYPE"},       {"Name", "Name", "STRTYPE"},
                {"Service Item", "Item", "STRTYPE"}, {"Billing Status", "BillingStatus", "STRTYPE"},
                {"Duration", "Duration", "QUANTYPE"}};
    std::map<std::string, std::vector<const TimeEntry*>, platform::ILess> by;
    for (const TimeEntry* e : entries) by[e->customer.empty() ? "No customer" : e->customer].push_back(e);
    double grand = 0;
    for (const auto& [job, list] : by) {
      ret.Text(job);
      double sum = 0;
      for (const TimeEntry* e : list) {
        sum += e->hours;
        ret.Data("employee", e->employee, {"", e->date, e->employee, e->item, e->billable, Number(e->hours)});
      }
      grand += sum;
      ret.Subtotal({"Total " + job, "", "", "", "", Number(sum)});
    }
    ret.Total({"TOTAL", "", "", "", "", Number(grand)});
    return ret.Finish();
  }

  // Summaries: one row per job, item or name, one column per span.
  auto spans = PeriodSpans(q, q.columnsBy);
  ret.cols.push_back({"", "Label", "STRTYPE"});
  for (const auto& s : spans) ret.cols.push_back({s.title, "Duration", "QUANTYPE"});
  std::map<std::string, std::vector<double>, platform::ILess> by;
  for (const TimeEntry* e : entries) {
    std::string key = d.kind == ByItem ? e->item : d.kind == ByName ? e->employee : e->customer;
    auto& v = by[key.empty() ? "No name" : key];
    v.resize(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i)
      if ((spans[i].from.empty() || e->date >= spans[i].from) && (spans[i].to.empty() || e->date <= spans[i].to)) v[i] += e->hours;
  }
  std::vector<double> grand(spans.size());
  const char* rowType = d.kind == ByItem ? "item" : d.kind == ByName ? "employee" : "customer";
  for (const auto& [key, v] : by) {
    std::vector<std::string> cells = {key};
    for (std::size_t i = 0; i < v.size(); ++i) {
      cells.push_back(Number(v[i]));
      grand[i] += v[i];
    }
    ret.Data(rowType, key, cells);
  }
  std::vector<std::string> cells = {"TOTAL"};
  for (double h : grand) cells.push_back(Number(h));
  ret.Total(cells);
  return ret.Finish();
}

}  // namespace QbSim::reports
