// The aging reports: the open invoices, charges and credits of customers, or
// the open bills of vendors, aged as of the report's date (its end, or today)
// from their due date or their date, in the report's intervals ("Current",
// "1 - 30", ..., "> 90" with the default 30 days and 4 periods).
#include <algorithm>

#include "qbsim/Reports.h"
#include "platform/runtime/OleDate.h"

namespace QbSim::reports {

namespace {

struct Open {
  const Txn* t;
  Currency balance;
  long days;  // past due
};

// The date the documents are aged as of, and the report's intervals:
// Current, then the periods, the last open-ended.
struct Intervals {
  std::string asOf;
  bool fromTxnDate = false;
  long perPeriod = 30, periods = 4;
  std::vector<std::string> titles;

  explicit Intervals(const Query& q)
      : asOf(q.Text("ReportAgingAsOf") == "Today" || q.to.empty() ? q.today : q.to),
        fromTxnDate(q.Text("AgingReportBasis") == "AgeFromTransactionDate") {
    if (auto v = platform::ParseInt(q.Text("DaysPerAgingPeriod")); v && *v > 0 && *v < 10000) perPeriod = long(*v);
    if (auto v = platform::ParseInt(q.Text("NumberOfAgingPeriods")); v && *v > 0 && *v < 100) periods = long(*v);
    titles = {"Current"};
    for (long i = 0; i < periods; ++i) {
      long lo = i * perPeriod + 1, hi = (i + 1) * perPeriod;
      titles.push_back(i + 1 == periods ? "> " + platform::IntToText(lo - 1)
                                        : platform::IntToText(lo) + " - " + platform::IntToText(hi));
    }
  }
  std::size_t Bucket(long days) const {
    if (days <= 0) return 0;
    return std::size_t(std::min<long>((days - 1) / perPeriod + 1, periods));
  }
};

// The open documents of the report as of its date, each with its days past
// due: a vendor's open bills, or a customer's open invoices and charges and
// unused credits (negative); for collections only those past due.
std::vector<Open> OpenDocuments(const Books& b, const Query& q, const ReportDef& d, const Intervals& in) {
  using namespace aging;
  const bool payables = d.kind == APDetail || d.kind == APSummary;
  const double asOfDay = platform::OleDate::ParseIso(in.asOf).value_or(platform::OleDate()).Value();
  std::vector<Open> open;
  for (const auto& t : b.txns) {
    if (!t.posting || t.date > in.asOf || !q.PassesTxn(b, t)) continue;
    Currency balance;
    if (payables) {
      if (t.type == "Bill" && t.open) balance = t.openBalance;
      else continue;
    } else {
      if ((t.type == "Invoice" || t.type == "Charge") && t.open) balance = t.openBalance;
      else if (t.type == "CreditMemo" && t.openBalance.Raw() != 0) balance = -t.openBalance;
      else continue;
    }
    auto due = platform::OleDate::ParseIso(in.fromTxnDate || t.dueDate.empty() ? t.date : t.dueDate);
    long days = due ? long(asOfDay - due->Value()) : 0;
    if (d.kind == Collections && days <= 0) continue;
    open.push_back({&t, balance, days});
  }
  return open;
}

// The summary: one row a name, a column an interval, and the total.
Answer SummaryRows(Ret& ret, const Intervals& in, const std::vector<Open>& open) {
  const auto& titles = in.titles;
  ret.cols.push_back({"", "Label", "STRTYPE"});
  for (const auto& t : titles) ret.cols.push_back({t, "Amount", "AMTTYPE"});
  ret.cols.push_back({"TOTAL", "Total", "AMTTYPE"});
  std::map<std::string, std::vector<Currency>, platform::ILess> by;
  std::map<std::string, std::string, platform::ILess> type;
  for (const auto& o : open) {
    auto& v = by[o.t->entity];
    v.resize(titles.size() + 1);
    v[in.Bucket(o.days)] += o.balance;
    v.back() += o.balance;
    type[o.t->entity] = o.t->entityType;
  }
  std::vector<Currency> grand(titles.size() + 1);
  for (const auto& [name, v] : by) {
    std::vector<std::string> cells = {name};
    for (std::size_t i = 0; i < v.size(); ++i) {
      cells.push_back(Money(v[i]));
      grand[i] += v[i];
    }
    ret.Data(RowTypeOf(type[name]), name, cells);
  }
  std::vector<std::string> cells = {"TOTAL"};
  for (const auto& c : grand) cells.push_back(Money(c));
  ret.Total(cells);
  return ret.Finish();
}

// The detail: the documents by interval, or for collections by customer.
Answer DetailRows(Ret& ret, const Intervals& in, const std::vector<Open>& open, bool collections) {
  ret.cols = {{"", "Blank", "STRTYPE"},       {"Type", "TxnType", "STRTYPE"},    {"Date", "Date", "DATETYPE"},
              {"Num", "RefNumber", "STRTYPE"}, {"Name", "Name", "STRTYPE"},       {"Due Date", "DueDate", "DATETYPE"},
              {"Aging", "Aging", "INTTYPE"},   {"Open Balance", "OpenBalance", "AMTTYPE"}};
  std::vector<std::pair<std::string, std::vector<const Open*>>> groups;
  if (collections) {
    std::map<std::string, std::vector<const Open*>, platform::ILess> by;
    for (const auto& o : open) by[o.t->entity].push_back(&o);
    for (auto& [k, v] : by) groups.push_back({k, v});
  } else {
    groups.resize(in.titles.size());
    for (std::size_t i = 0; i < in.titles.size(); ++i) groups[i].first = in.titles[i];
    for (const auto& o : open) groups[in.Bucket(o.days)].second.push_back(&o);
  }
  Currency grand;
  for (const auto& [title, docs] : groups) {
    if (docs.empty()) continue;
    ret.Text(title);
    Currency sum;
    for (const Open* o : docs) {
      const Txn& t = *o->t;
      sum += o->balance;
      ret.Data(RowTypeOf(t.entityType), t.entity,
               {"", t.type, t.date, t.ref, t.entity, t.dueDate, o->days > 0 ? platform::IntToText(o->days) : "", Money(o->balance)});
    }
    grand += sum;
    ret.Subtotal({"Total " + title, "", "", "", "", "", "", Money(sum)});
  }
  ret.Total({"TOTAL", "", "", "", "", "", "", Money(grand)});
  return ret.Finish();
}

}  // namespace

Answer AgingReport(const Books& b, const Query& q, const ReportDef& d) {
  using namespace aging;
  const Intervals in(q);
  const std::vector<Open> open = OpenDocuments(b, q, d, in);
  Ret ret(q, d.title, false);
  ret.subtitle = "As of " + PeriodText("", in.asOf).substr(6);
  if (d.kind == APSummary || d.kind == ARSummary) return SummaryRows(ret, in, open);
  return DetailRows(ret, in, open, d.kind == Collections);
}

}  // namespace QbSim::reports
