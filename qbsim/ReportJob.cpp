// The job reports: what each job (or item) earned and cost, and what its
// estimates said it would. Revenue is what the income accounts were credited
// for the job; costs are the expense and cost lines assigned to it; the
// estimated cost is the estimate's quantity at the item's cost.
#include <map>

#include "qbsim/Reports.h"

namespace QbSim::reports {

namespace {

struct Measures {
  Currency estCost, actCost, estRev, actRev;
  void Add(const Measures& m) {
    estCost += m.estCost;
    actCost += m.actCost;
    estRev += m.estRev;
    actRev += m.actRev;
  }
};
using ByJob = std::map<std::string, std::map<std::string, Measures, platform::ILess>, platform::ILess>;

// One walk of the books: the measures by job and item (or account).
ByJob MeasuresByJob(const Books& b, const Query& q) {
  ByJob by;
  for (const auto& t : b.txns) {
    if (!q.InPeriod(t.date) || !q.PassesTxn(b, t)) continue;
    for (const auto& p : t.lines) {
      if (p.header || p.account == "Sales Tax Payable") continue;
      if (q.HasLineFilter() && !q.PassesPosting(b, t, p)) continue;
      const std::string job = !p.customer.empty() ? p.customer : t.entityType == "Customer" ? t.entity : std::string();
      if (job.empty()) continue;
      const std::string item = p.item.empty() ? p.account : p.item;
      if (t.type == "Estimate") {
        auto& m = by[job][item];
        m.estRev -= p.amount;
        if (const ItemInfo* it = b.Item(p.item)) m.estCost += it->cost * std::abs(p.quantity);
        continue;
      }
      if (!t.posting) continue;
      const std::string type = b.AccountType(p.account);
      if (type == "Income" || type == "OtherIncome") by[job][item].actRev -= p.amount;
      else if (type == "Expense" || type == "CostOfGoodsSold" || type == "OtherExpense") by[job][item].actCost += p.amount;
    }
  }
  return by;
}

// The columns: estimated and actual costs and revenues with their
// differences, or the actual ones alone; and a row's cells in them.
struct JobColumns {
  bool estimates;
  void Header(Ret& ret) const {
    ret.cols.push_back({"", "Label", "STRTYPE"});
    if (estimates) {
      ret.cols.push_back({"Est. Cost", "Amount", "AMTTYPE"});
      ret.cols.push_back({"Act. Cost", "Amount", "AMTTYPE"});
      ret.cols.push_back({"($) Diff.", "AmountDifference", "AMTTYPE"});
      ret.cols.push_back({"Est. Revenue", "Amount", "AMTTYPE"});
      ret.cols.push_back({"Act. Revenue", "Amount", "AMTTYPE"});
      ret.cols.push_back({"($) Diff.", "AmountDifference", "AMTTYPE"});
    } else {
      ret.cols.push_back({"Act. Cost", "Amount", "AMTTYPE"});
      ret.cols.push_back({"Act. Revenue", "Amount", "AMTTYPE"});
      ret.cols.push_back({"($) Diff.", "AmountDifference", "AMTTYPE"});
    }
  }
  std::vector<std::string> Cells(const std::string& label, const Measures& m) const {
    if (estimates)
      return {label, Money(m.estCost), Money(m.actCost), Money(m.actCost - m.estCost), Money(m.estRev), Money(m.actRev),
              Money(m.actRev - m.estRev)};
    return {label, Money(m.actCost), Money(m.actRev), Money(m.actRev - m.actCost)};
  }
};

}  // namespace

Answer JobReport(const Books& b, const Query& q, const ReportDef& d) {
  using namespace job;
  const bool byItem = d.kind == ItemEstimatesVsActuals || d.kind == ItemProfitability;
  const bool detailForm = d.kind == EstimatesVsActualsDetail || d.kind == ProfitabilityDetail;
  const JobColumns cols{d.kind == EstimatesVsActualsDetail || d.kind == EstimatesVsActualsSummary ||
                        d.kind == ItemEstimatesVsActuals};
  const ByJob by = MeasuresByJob(b, q);
  Ret ret(q, d.title, false);
  cols.Header(ret);
  Measures grand;
  if (byItem) {
    std::map<std::string, Measures, platform::ILess> items;
    for (const auto& [job, m] : by)
      for (const auto& [item, v] : m) items[item].Add(v);
    for (const auto& [item, m] : items) {
      grand.Add(m);
      ret.Data(b.Item(item) ? "item" : "account", item, cols.Cells(item, m));
    }
  } else {
    for (const auto& [job, m] : by) {
      Measures total;
      for (const auto& [item, v] : m) total.Add(v);
      grand.Add(total);
      if (!detailForm) {
        ret.Data("customer", job, cols.Cells(job, total));
        continue;
      }
      ret.Text(job);
      for (const auto& [item, v] : m) ret.Data(b.Item(item) ? "item" : "account", item, cols.Cells(item, v));
      ret.Subtotal(cols.Cells("Total " + job, total));
    }
  }
  ret.Total(cols.Cells("TOTAL", grand));
  return ret.Finish();
}

}  // namespace QbSim::reports
