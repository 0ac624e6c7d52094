// The reports the simulated QuickBooks answers, as one table of parameters:
// the qbXML report type, the request that asks for it, its family, its title
// and the family's variant. Beside it, what every family shares: the request
// read into a period, a basis and filters, and the writer of the ReportRet.
#include <algorithm>
#include <cmath>
#include <map>

#include "qbsim/Reports.h"
#include "platform/runtime/OleDate.h"
#include "platform/xml/Xml.h"

namespace QbSim {

namespace xml = platform::xml;

namespace reports {

namespace {

// These must match the request's element name to the letter, as FindReport compares them exactly.
constexpr const char* kGD = "GeneralDetailReportQueryRq";
constexpr const char* kGS = "GeneralSummaryReportQueryRq";
constexpr const char* kAG = "AgingReportQueryRq";
constexpr const char* kJB = "JobReportQueryRq";
constexpr const char* kTM = "TimeReportQueryRq";
constexpr const char* kBG = "BudgetSummaryReportQueryRq";
constexpr const char* kPD = "PayrollDetailReportQueryRq";
constexpr const char* kPS = "PayrollSummaryReportQueryRq";

using F = Family;
// The last column has a meaning just within its family: ComputedReport picks the family's function
// first, and that function reads the kind. A row in the wrong family would have its kind read as
// some other report's.
const ReportDef kReports[] = {
    {"1099Detail", kGD, F::Detail, "1099 Detail", detail::Vendor1099},
    {"AuditTrail", kGD, F::Detail, "Audit Trail", detail::AuditTrail},
    {"BalanceSheetDetail", kGD, F::Detail, "Balance Sheet Detail", detail::BalanceSheetDetail},
    {"CheckDetail", kGD, F::Detail, "Check Detail", detail::CheckDetail},
    {"CustomerBalanceDetail", kGD, F::Detail, "Customer Balance Detail", detail::CustomerBalanceDetail},
    {"DepositDetail", kGD, F::Detail, "Deposit Detail", detail::DepositDetail},
    {"EstimatesByJob", kGD, F::Detail, "Estimates by Job", detail::EstimatesByJob},
    {"ExpenseByVendorDetail", kGD, F::Detail, "Expenses by Vendor Detail", detail::ExpenseByVendor},
    {"GeneralLedger", kGD, F::Detail, "General Ledger", detail::GeneralLedger},
    {"IncomeByCustomerDetail", kGD, F::Detail, "Income by Customer Detail", detail::IncomeByCustomer},
    {"IncomeTaxDetail", kGD, F::Detail, "Income Tax Detail", detail::IncomeTaxDetail},
    {"InventoryValuationDetail", kGD, F::Detail, "Inventory Valuation Detail", detail::InventoryValuation},
    {"JobProgressInvoicesVsEstimates", kGD, F::Detail, "Job Progress Invoices vs. Estimates", detail::JobProgress},
    {"Journal", kGD, F::Detail, "Journal", detail::Journal},
    {"MissingChecks", kGD, F::Detail, "Missing Checks", detail::MissingChecks},
    {"OpenInvoices", kGD, F::Detail, "Open Invoices", detail::OpenInvoices},
    {"OpenPOs", kGD, F::Detail, "Open Purchase Orders", detail::OpenPOs},
    {"OpenPOsByJob", kGD, F::Detail, "Open Purchase Orders by Job", detail::OpenPOsByJob},
    {"PendingSales", kGD, F::Detail, "Pending Sales", detail::PendingSales},
    {"ProfitAndLossDetail", kGD, F::Detail, "Profit & Loss Detail", detail::ProfitAndLossDetail},
    {"PurchaseByItemDetail", kGD, F::Detail, "Purchases by Item Detail", detail::PurchaseByItem},
    {"PurchaseByVendorDetail", kGD, F::Detail, "Purchases by Vendor Detail", detail::PurchaseByVendor},
    {"SalesByCustomerDetail", kGD, F::Detail, "Sales by Customer Detail", detail::SalesByCustomer},
    {"SalesByItemDetail", kGD, F::Detail, "Sales by Item Detail", detail::SalesByItem},
    {"SalesByRepDetail", kGD, F::Detail, "Sales by Rep Detail", detail::SalesByRep},
    {"TxnDetailByAccount", kGD, F::Detail, "Transaction Detail by Account", detail::TxnByAccount},
    {"TxnListByCustomer", kGD, F::Detail, "Transaction List by Customer", detail::TxnListByCustomer},
    {"TxnListByDate", kGD, F::Detail, "Transaction List by Date", detail::TxnList},
    {"TxnListByVendor", kGD, F::Detail, "Transaction List by Vendor", detail::TxnListByVendor},
    {"UnpaidBillsDetail", kGD, F::Detail, "Unpaid Bills Detail", detail::UnpaidBills},
    {"UnbilledCostsByJob", kGD, F::Detail, "Unbilled Costs by Job", detail::UnbilledCosts},
    {"VendorBalanceDetail", kGD, F::Detail, "Vendor Balance Detail", detail::VendorBalanceDetail},
    {"APAgingDetail", kAG, F::Aging, "A/P Aging Detail", aging::APDetail},
    {"APAgingSummary", kAG, F::Aging, "A/P Aging Summary", aging::APSummary},
    {"ARAgingDetail", kAG, F::Aging, "A/R Aging Detail", aging::ARDetail},
    {"ARAgingSummary", kAG, F::Aging, "A/R Aging Summary", aging::ARSummary},
    {"CollectionsReport", kAG, F::Aging, "Collections Report", aging::Collections},
    {"BalanceSheetPrevYearComp", kGS, F::Summary, "Balance Sheet Prev Year Comparison", summary::BalanceSheetPrevYear},
    {"BalanceSheetStandard", kGS, F::Summary, "Balance Sheet", summary::BalanceSheet},
    {"BalanceSheetSummary", kGS, F::Summary, "Summary Balance Sheet", summary::BalanceSheetSummary},
    {"CustomerBalanceSummary", kGS, F::Summary, "Customer Balance Summary", summary::CustomerBalance},
    {"ExpenseByVendorSummary", kGS, F::Summary, "Expenses by Vendor Summary", summary::ExpenseByVendor},
    {"IncomeByCustomerSummary", kGS, F::Summary, "Income by Customer Summary", summary::IncomeByCustomer},
    {"InventoryStockStatusByItem", kGS, F::Summary, "Inventory Stock Status by Item", summary::StockByItem},
    {"InventoryStockStatusByVendor", kGS, F::Summary, "Inventory Stock Status by Vendor", summary::StockByVendor},
    {"IncomeTaxSummary", kGS, F::Summary, "Income Tax Summary", summary::IncomeTax},
    {"InventoryValuationSummary", kGS, F::Summary, "Inventory Valuation Summary", summary::InventoryValuation},
    {"PhysicalInventoryWorksheet", kGS, F::Summary, "Physical Inventory Worksheet", summary::PhysicalInventory},
    {"ProfitAndLossByClass", kGS, F::Summary, "Profit & Loss by Class", summary::ProfitAndLossByClass},
    {"ProfitAndLossByJob", kGS, F::Summary, "Profit & Loss by Job", summary::ProfitAndLossByJob},
    {"ProfitAndLossPrevYearComp", kGS, F::Summary, "Profit & Loss Prev Year Comparison", summary::ProfitAndLossPrevYear},
    {"ProfitAndLossStandard", kGS, F::Summary, "Profit & Loss", summary::ProfitAndLoss},
    {"ProfitAndLossYTDComp", kGS, F::Summary, "Profit & Loss YTD Comparison", summary::ProfitAndLossYTD},
    {"PurchaseByItemSummary", kGS, F::Summary, "Purchases by Item Summary", summary::PurchaseByItem},
    {"PurchaseByVendorSummary", kGS, F::Summary, "Purchases by Vendor Summary", summary::PurchaseByVendor},
    {"SalesByCustomerSummary", kGS, F::Summary, "Sales by Customer Summary", summary::SalesByCustomer},
    {"SalesByItemSummary", kGS, F::Summary, "Sales by Item Summary", summary::SalesByItem},
    {"SalesByRepSummary", kGS, F::Summary, "Sales by Rep Summary", summary::SalesByRep},
    {"SalesTaxLiability", kGS, F::Summary, "Sales Tax Liability", summary::SalesTaxLiability},
    {"SalesTaxRevenueSummary", kGS, F::Summary, "Sales Tax Revenue Summary", summary::SalesTaxRevenue},
    {"TrialBalance", kGS, F::Summary, "Trial Balance", summary::TrialBalance},
    {"VendorBalanceSummary", kGS, F::Summary, "Vendor Balance Summary", summary::VendorBalance},
    {"JobEstimatesVsActualsDetail", kJB, F::Job, "Job Estimates vs. Actuals Detail", job::EstimatesVsActualsDetail},
    {"JobEstimatesVsActualsSummary", kJB, F::Job, "Job Estimates vs. Actuals Summary", job::EstimatesVsActualsSummary},
    {"JobProfitabilityDetail", kJB, F::Job, "Job Profitability Detail", job::ProfitabilityDetail},
    {"JobProfitabilitySummary", kJB, F::Job, "Job Profitability Summary", job::ProfitabilitySummary},
    {"ItemEstimatesVsActuals", kJB, F::Job, "Item Estimates vs. Actuals", job::ItemEstimatesVsActuals},
    {"ItemProfitability", kJB, F::Job, "Item Profitability", job::ItemProfitability},
    {"TimeByItem", kTM, F::Time, "Time by Item", hours::ByItem},
    {"TimeByJobDetail", kTM, F::Time, "Time by Job Detail", hours::ByJobDetail},
    {"TimeByJobSummary", kTM, F::Time, "Time by Job Summary", hours::ByJobSummary},
    {"TimeByName", kTM, F::Time, "Time by Name", hours::ByName},
    {"BalanceSheetBudgetOverview", kBG, F::Budget, "Balance Sheet Budget Overview", budget::BalanceSheetOverview},
    {"BalanceSheetBudgetVsActual", kBG, F::Budget, "Balance Sheet Budget vs. Actual", budget::BalanceSheetVsActual},
    {"ProfitAndLossBudgetOverview", kBG, F::Budget, "Profit & Loss Budget Overview", budget::ProfitAndLossOverview},
    {"ProfitAndLossBudgetPerformance", kBG, F::Budget, "Profit & Loss Budget Performance", budget::ProfitAndLossPerformance},
    {"ProfitAndLossBudgetVsActual", kBG, F::Budget, "Profit & Loss Budget vs. Actual", budget::ProfitAndLossVsActual},
    {"EmployeeStateTaxesDetail", kPD, F::Payroll, "Employee State Taxes Detail", payroll::StateTaxesDetail},
    {"PayrollItemDetail", kPD, F::Payroll, "Payroll Item Detail", payroll::ItemDetail},
    {"PayrollReviewDetail", kPD, F::Payroll, "Payroll Review Detail", payroll::ReviewDetail},
    {"PayrollTransactionDetail", kPD, F::Payroll, "Payroll Transaction Detail", payroll::TransactionDetail},
    {"PayrollTransactionsByPayee", kPD, F::Payroll, "Payroll Transactions by Payee", payroll::TransactionsByPayee},
    {"EmployeeEarningsSummary", kPS, F::Payroll, "Employee Earnings Summary", payroll::EarningsSummary},
    {"PayrollLiabilityBalances", kPS, F::Payroll, "Payroll Liability Balances", payroll::LiabilityBalances},
    {"PayrollSummary", kPS, F::Payroll, "Payroll Summary", payroll::Summary},
    {"OpenSalesOrderByCustomer", kGD, F::Detail, "Open Sales Orders by Customer", detail::OpenSalesOrderByCustomer},
    {"OpenSalesOrderByItem", kGD, F::Detail, "Open Sales Orders by Item", detail::OpenSalesOrderByItem},
    {"CustomTxnDetail", "CustomDetailReportQueryRq", F::Detail, "Custom Transaction Detail Report", detail::CustomTxnDetail},
    {"CustomSummary", "CustomSummaryReportQueryRq", F::Summary, "Custom Summary Report", summary::CustomSummary},
};
// Adding or removing a row means changing this count too, or the build stops.
static_assert(std::size(kReports) == 89);

// Indexed by month - 1.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// Both parts must agree: the tag in any case, the request exactly. "APAgingDetail" asked through
// GeneralDetailReportQueryRq gives null, which ComputedReport turns into error 3120.
const ReportDef* FindReport(std::string_view request, std::string_view tag) {
  for (const auto& d : kReports)
    if (request == d.request && platform::IEquals(tag, d.tag)) return &d;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The request.

Query::Query(pugi::xml_node r, std::int64_t now) : rq(r) {
  today = platform::OleDate::FromTimeT(now).ToIsoDate();
  // An explicit period wins over a date macro. With neither, both ends stay empty, which the rest
  // of the code reads as open.
  if (auto p = xml::Child(rq, "ReportPeriod")) {
    from = std::string(platform::Trim(xml::ChildText(p, "FromReportDate")));
    to = std::string(platform::Trim(xml::ChildText(p, "ToReportDate")));
    // The word "None" is an open end, the same as leaving the date out, so it has to go before the
    // dates are checked.
    if (from == "None") from.clear();
    if (to == "None") to.clear();
    // The dates are checked in full, before the time is cut off below. ISO dates sort as text in
    // date order, so a plain comparison finds a period that ends before it starts, such as
    // 2024-04-01 to 2024-03-31.
    badPeriod = (!from.empty() && !platform::OleDate::ParseIso(from)) || (!to.empty() && !platform::OleDate::ParseIso(to)) ||
                (!from.empty() && !to.empty() && from > to);
    // Ten characters keep the date and drop a time of day: "2024-03-31T00:00:00" becomes
    // "2024-03-31". Later comparisons with record dates rely on this length.
    from = from.substr(0, 10);
    to = to.substr(0, 10);
  } else if (auto m = xml::Child(rq, "ReportDateMacro")) {
    MacroRange(platform::Trim(xml::Text(m)), now, from, to);
  }
  // The basis ends as exactly "Cash" or "Accrual", whatever case the request used. A missing or
  // unknown word means accrual.
  basis = Text("ReportBasis");
  if (!platform::IEquals(basis, "Cash")) basis = "Accrual";
  else basis = "Cash";
  detailLevel = Text("ReportDetailLevelFilter");
  postingStatus = Text("ReportPostingStatusFilter");
  columnsBy = Text("SummarizeColumnsBy");
  rowsBy = Text("SummarizeRowsBy");
  // The columns are kept in the order of the request, repeats included.
  for (auto c : xml::Children(rq, "IncludeColumn")) includeColumns.push_back(std::string(platform::Trim(xml::Text(c))));
}

std::string Query::Text(const char* element) const { return std::string(platform::Trim(xml::ChildText(rq, element))); }

// Both ends belong to the period, and an empty end sets no limit. The date is cut to ten
// characters first, because "2024-03-31T15:00:00" sorts after "2024-03-31" as text and would fall
// out of a period ending that day.
bool Query::InPeriod(const std::string& date) const {
  std::string d = date.substr(0, 10);
  return (from.empty() || d >= from) && (to.empty() || d <= to);
}

namespace {

// Whether an entry of `type` is of the kind a filter's type element names:
// the type itself, every type, or a group of types.
bool TypeMatches(const std::string& v, const std::string& type) {
  static const std::map<std::string_view, std::vector<std::string_view>> kGroups = {
      {"InventoryAndAssembly", {"Inventory", "InventoryAssembly"}},
      {"OrdinaryIncomeAndExpense", {"Income", "Expense", "CostOfGoodsSold"}},
      {"Asset", {"Bank", "AccountsReceivable", "OtherCurrentAsset", "FixedAsset", "OtherAsset"}},
      {"Liability", {"AccountsPayable", "CreditCard", "OtherCurrentLiability", "LongTermLiability"}}};
  // The entry's own type matches in any case; the group words from here on must be spelled
  // exactly.
  if (platform::IEquals(v, type) || v == "All") return true;
  // These two words let through everything but the type FixedAsset.
  if (v == "AllExceptFixedAsset" || v == "Sales") return type != "FixedAsset";
  // Defined as the opposite of the income statement, so a non-posting account passes as well.
  if (v == "BalanceSheet") return !IsIncomeStatement(type);
  if (v == "IncomeAndExpense") return IsIncomeStatement(type);
  // A word that names no group matches nothing here.
  auto g = kGroups.find(v);
  return g != kGroups.end() && std::find(g->second.begin(), g->second.end(), type) != g->second.end();
}

}  // namespace

// A list filter of names and IDs (with or without their sub-entries) and a
// type of its kind; `typeOk` says whether the entry is of the type asked.
bool Query::NameFilter(pugi::xml_node f, const char* typeElement, const std::string& name, const std::string& type) const {
  // The conditions are alternatives: one hit is enough. any records whether a known condition was
  // seen at all, so that a filter without one lets the entry pass instead of refusing it.
  bool any = false, hit = false;
  for (auto c : xml::ChildElements(f)) {
    std::string_view n = c.name();
    std::string v(platform::Trim(xml::Text(c)));
    // ClassPasses gives an empty name here. No element has one, so classes are never tested by
    // type.
    if (n == typeElement) {
      any = true;
      hit = hit || TypeMatches(v, type);
    } else if (n == "FullName") {
      any = true;
      hit = hit || platform::IEquals(v, name);
    } else if (n == "FullNameWithChildren") {
      any = true;
      // The added colon holds the match to real sub-entries: "Smith" takes in "Smith" and
      // "Smith:Kitchen" but not "Smithson".
      hit = hit || platform::IEquals(v, name) || platform::IStartsWith(name, v + ":");
    } else if (n == "ListID" || n == "ListIDWithChildren") {
      // IDs are matched by the entry's record, looked up by the caller's name.
      any = true;
      hit = hit || v == name;
    }
  }
  return !any || hit;
}

bool Query::AccountPasses(const Books& b, const std::string& account) const {
  // Without this filter every account passes. The same holds for the item and class filters below.
  auto f = xml::Child(rq, "ReportAccountFilter");
  if (!f) return true;
  std::string id;
  if (xml::Child(f, "ListID") || xml::Child(f, "ListIDWithChildren")) {
    // Postings know their account by name while the filter may give IDs, so the account's record
    // is looked up first. One equal ID settles the matter without regard to the other conditions.
    auto row = b.file.ByName(account, QueryTypes("Account"));
    if (row) id = row->id;
    for (auto c : xml::ChildElements(f))
      if (std::string_view(c.name()).rfind("ListID", 0) == 0 && platform::Trim(xml::Text(c)) == id) return true;
  }
  // This point is reached when no ID matched. A name or type condition may still let the account
  // in, but a filter with ListID and neither FullName nor AccountTypeFilter ends in a refusal.
  return NameFilter(f, "AccountTypeFilter", account, b.AccountType(account)) &&
         !(xml::Child(f, "ListID") && !xml::Child(f, "FullName") && !xml::Child(f, "AccountTypeFilter"));
}

bool Query::ItemPasses(const Books& b, const std::string& item) const {
  auto f = xml::Child(rq, "ReportItemFilter");
  if (!f) return true;
  // A posting without an item, such as a plain expense line, cannot satisfy an item filter.
  if (item.empty()) return false;
  const ItemInfo* it = b.Item(item);
  // Item types are stored with the prefix "Item", which the filter's words lack: "ItemInventory"
  // is compared as "Inventory". ReadLists admits just types with that prefix, so cutting four
  // characters stays in range. An unknown item has an empty type.
  std::string type = it ? it->type.substr(4) : std::string();
  if (xml::Child(f, "ListID") || xml::Child(f, "ListIDWithChildren")) {
    auto row = b.file.ByName(item, QueryTypes("Item"));
    for (auto c : xml::ChildElements(f))
      if (std::string_view(c.name()).rfind("ListID", 0) == 0 && row && platform::Trim(xml::Text(c)) == row->id) return true;
    // With IDs given and none equal, the answer is no unless a name or type condition remains to
    // be tried.
    if (!xml::Child(f, "FullName") && !xml::Child(f, "ItemTypeFilter")) return false;
  }
  return NameFilter(f, "ItemTypeFilter", item, type);
}

bool Query::ClassPasses(const std::string& cls) const {
  auto f = xml::Child(rq, "ReportClassFilter");
  if (!f) return true;
  // An entry without a class fails a class filter, even one with no conditions in it.
  return !cls.empty() && NameFilter(f, "", cls, "");
}

// PassesTxn asks this to learn whether it must look at the lines at all.
bool Query::HasLineFilter() const {
  return xml::Child(rq, "ReportAccountFilter") || xml::Child(rq, "ReportItemFilter") || xml::Child(rq, "ReportClassFilter");
}

bool Query::PassesPosting(const Books& b, const Txn& t, const Posting& p) const {
  // The three filters must hold for the same posting. A line without a class of its own takes the
  // transaction's.
  return AccountPasses(b, p.account) && ItemPasses(b, p.item) && ClassPasses(p.cls.empty() ? t.cls : p.cls);
}

// The conditions are tested one after another and the first that fails refuses the transaction:
// posting status, entity, type, then the lines.
bool Query::PassesTxn(const Books& b, const Txn& t) const {
  // A status other than these two words, or none, restricts nothing.
  if (postingStatus == "Posting" && !t.posting) return false;
  if (postingStatus == "NonPosting" && t.posting) return false;
  if (auto f = xml::Child(rq, "ReportEntityFilter")) {
    // As in NameFilter the conditions are alternatives, and an empty filter element refuses
    // nothing.
    bool any = false, hit = false;
    for (auto c : xml::ChildElements(f)) {
      std::string_view n = c.name();
      std::string v(platform::Trim(xml::Text(c)));
      any = true;
      if (n == "EntityTypeFilter") hit = hit || platform::IEquals(v, t.entityType);
      else if (n == "FullName") hit = hit || platform::IEquals(v, t.entity);
      else if (n == "FullNameWithChildren") hit = hit || platform::IEquals(v, t.entity) || platform::IStartsWith(t.entity, v + ":");
      else if (n == "ListID") hit = hit || v == t.entityId;
      else if (n == "ListIDWithChildren") {
        // The entity's own ID is tried first. Failing that, the ID is turned into its record's
        // name and the entity must lie below it: with the ID of "Smith", a transaction of
        // "Smith:Kitchen" passes.
        hit = hit || v == t.entityId;
        // The lookup runs just while there is no hit, so assigning its result cannot wipe out an
        // earlier match.
        if (!hit && !t.entityId.empty())
          if (auto row = b.file.ById(v)) hit = platform::IStartsWith(t.entity, row->name + ":");
      } else any = any && true;
    }
    if (any && !hit) return false;
  }
  if (auto f = xml::Child(rq, "ReportTxnTypeFilter")) {
    // Unlike the entity filter, this one refuses every transaction when it holds no TxnTypeFilter,
    // since hit stays false.
    bool hit = false;
    for (auto c : xml::Children(f, "TxnTypeFilter")) {
      std::string v(platform::Trim(xml::Text(c)));
      // Some filter words differ from the stored types. "Payment" stands for ReceivePayment,
      // "CreditCardRefund" for ARRefundCreditCard, and "BillPayment" for any type beginning so,
      // such as BillPaymentCheck.
      hit = hit || v == "All" || v == t.type || (v == "Payment" && t.type == "ReceivePayment") ||
            (v == "BillPayment" && t.type.rfind("BillPayment", 0) == 0) ||
            (v == "CreditCardRefund" && t.type == "ARRefundCreditCard");
    }
    if (!hit) return false;
  }
  if (!HasLineFilter()) return true;
  // One posting that meets all the line filters is enough to admit the whole transaction. With a
  // line filter set, a transaction without lines fails.
  for (const auto& p : t.lines)
    if (PassesPosting(b, t, p)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The answer.

std::string Money(Currency c) { return c.ToFixed(2); }
std::string Number(double v) {
  // Trailing zeros go, and then a bare point: 8.5 is "8.50" and then "8.5", while 100 is "100.00",
  // "100." and "100". The search for the point stops the trimming there, so the zeros of 100
  // itself remain.
  auto c = Currency::FromDouble(v).Rounded(2);
  std::string s = c.ToFixed(2);
  while (!s.empty() && s.back() == '0' && s.find('.') != std::string::npos) s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s.empty() ? "0" : s;
}
std::string Percent(double v) {
  // A ratio with a zero base comes out infinite or not a number, and gives an empty cell.
  // Otherwise one decimal is kept: 33.333 becomes "33.3%".
  if (!std::isfinite(v)) return {};
  return Currency::FromDouble(v).Rounded(1).ToFixed(1) + "%";
}
std::string RowTypeOf(const std::string& entityType) {
  // The first letter is lowered and the rest kept: "OtherName" becomes "otherName". Without an
  // entity type the row is marked "name".
  if (entityType.empty()) return "name";
  return platform::ToLower(entityType.substr(0, 1)) + entityType.substr(1);
}

std::string PeriodText(const std::string& from, const std::string& to) {
  auto text = [](const std::string& d) {
    auto p = platform::OleDate::ParseIso(d);
    // A text that is not a date is shown as it stands.
    if (!p) return d;
    auto x = p->Parts();
    return std::string(kMonths[x.month - 1]) + " " + platform::IntToText(x.day) + ", " + platform::IntToText(x.year);
  };
  // The open ends are settled first, since text would otherwise get an empty date. From 2024-01-01
  // to 2024-03-31 the result is "January 1, 2024 through March 31, 2024".
  if (from.empty() && to.empty()) return "All Transactions";
  // AgingReport cuts the first six characters, "As of ", from this result to put its own in front,
  // so the wording here cannot change alone.
  if (from.empty()) return "As of " + text(to);
  if (to.empty()) return "From " + text(from);
  if (from == to) return text(from);
  return text(from) + " through " + text(to);
}

Ret::Ret(const Query& q, std::string title, bool withBasis) : q_(q), title_(std::move(title)) {
  // This is a default; the aging and budget reports replace it before they finish.
  subtitle = PeriodText(q.from, q.to);
  // Without a basis the field stays empty, and Finish leaves the element out.
  if (withBasis) basis_ = q.basis;
}

void Ret::Text(const std::string& value) {
  // Text, data, subtotal and total rows share one counter that starts at 1, so the last number is
  // also the row count that Finish reports.
  data_ += "<TextRow rowNumber=\"" + platform::IntToText(std::int64_t(++rows_)) + "\" value=\"" + xml::EscapeText(value) + "\" />";
}
void Ret::Row(const char* kind, const std::string& rowType, const std::string& rowValue,
              const std::vector<std::string>& cells) {
  data_ += std::string("<") + kind + " rowNumber=\"" + platform::IntToText(std::int64_t(++rows_)) + "\">";
  // Subtotals and totals pass an empty row type, which leaves this element out.
  if (!rowType.empty()) data_ += "<RowData rowType=\"" + rowType + "\" value=\"" + xml::EscapeText(rowValue) + "\" />";
  // Cells belong to columns by position and those beyond the last column are dropped, so cols must
  // be filled before the first row is added. An empty cell is skipped but keeps its number: {"",
  // "Bill"} writes a single cell with colID 2.
  for (std::size_t i = 0; i < cells.size() && i < cols.size(); ++i)
    if (!cells[i].empty())
      data_ += "<ColData colID=\"" + platform::IntToText(std::int64_t(i + 1)) + "\" value=\"" + xml::EscapeText(cells[i]) + "\" />";
  data_ += std::string("</") + kind + ">";
}
void Ret::Data(const std::string& rowType, const std::string& rowValue, const std::vector<std::string>& cells) {
  Row("DataRow", rowType, rowValue, cells);
}
void Ret::Subtotal(const std::vector<std::string>& cells) { Row("SubtotalRow", "", "", cells); }
void Ret::Total(const std::vector<std::string>& cells) { Row("TotalRow", "", "", cells); }

Answer Ret::Finish() const {
  // The head comes before the rows in the answer but states their number, so the rows are gathered
  // in data_ and the whole is put together here, after the last row.
  std::string b = "<ReportRet><ReportTitle>" + xml::EscapeText(title_) + "</ReportTitle><ReportSubtitle>" +
                  xml::EscapeText(subtitle) + "</ReportSubtitle>";
  if (!basis_.empty()) b += "<ReportBasis>" + basis_ + "</ReportBasis>";
  b += "<NumRows>" + platform::IntToText(std::int64_t(rows_)) + "</NumRows><NumColumns>" +
       platform::IntToText(std::int64_t(cols.size())) + "</NumColumns><NumColTitleRows>1</NumColTitleRows>";
  for (std::size_t i = 0; i < cols.size(); ++i) {
    b += "<ColDesc colID=\"" + platform::IntToText(std::int64_t(i + 1)) + "\" dataType=\"" + cols[i].dataType +
         "\"><ColTitle titleRow=\"1\"";
    // A column without a title, like the label column, gets its title element without a value.
    if (!cols[i].title.empty()) b += " value=\"" + xml::EscapeText(cols[i].title) + "\"";
    b += " /><ColType>" + cols[i].type + "</ColType></ColDesc>";
  }
  b += "<ReportData>" + data_ + "</ReportData></ReportRet>";
  Answer a;
  a.body = std::move(b);
  return a;
}

std::vector<Span> PeriodSpans(const Query& q, const std::string& by) {
  const std::string total = "TOTAL";
  // Splitting needs both ends. With an open end, or no wish to split, the period is a single TOTAL
  // column.
  if (q.from.empty() || q.to.empty() || by.empty() || by == "TotalOnly") return {{total, q.from, q.to}};
  // At most one of months and days is set. A word that is no length of time, such as "Class",
  // leaves both zero and gives the TOTAL column alone.
  int months = by == "Month" ? 1 : by == "Quarter" ? 3 : by == "Year" ? 12 : 0;
  int days = by == "Day" ? 1 : by == "Week" ? 7 : by == "TwoWeek" ? 14 : by == "FourWeek" ? 28 : 0;
  if (!months && !days) return {{total, q.from, q.to}};
  std::vector<Span> out;
  // Taking the value outright relies on a valid date. For a ReportPeriod that holds because
  // ComputedReport turns away a badPeriod before any report runs.
  auto start = *platform::OleDate::ParseIso(q.from);
  static const char* const kShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (months) {
    auto p = start.Parts();
    // The first interval starts at the calendar boundary on or before the period's start: the year
    // in January, the quarter by whole division. May gives 3 * ((5 - 1) / 3) + 1 = 4, so April.
    int y = p.year, m = months == 12 ? 1 : months == 3 ? 3 * ((p.month - 1) / 3) + 1 : p.month;
    for (;;) {
      std::string s = platform::OleDate::FromParts(y, m, 1).ToIsoDate();
      // Ends at the first interval that starts after the period. The size test bounds the number
      // of columns for a very long period.
      if (s > q.to || out.size() > 400) break;
      // Counting months from zero carries over the year: from October by quarter, (10 - 1 + 3) /
      // 12 adds 1 to the year and the remainder 0 gives January.
      int ny = y + (m - 1 + months) / 12, nm = (m - 1 + months) % 12 + 1;
      // The end is the day before the next start, so month lengths and leap years need no table:
      // March 1, 2024 less a day is February 29.
      std::string e = platform::OleDate::FromParts(ny, nm, 1).AddDays(-1).ToIsoDate();
      std::string title = months == 12 ? platform::IntToText(y)
                          : months == 3 ? "Q" + platform::IntToText((m - 1) / 3 + 1) + " " + platform::IntToText(y)
                                        : std::string(kShort[m - 1]) + " " + platform::IntToText(y % 100 < 10 ? y : y);
      // The title names the whole interval, but its dates are cut to the period. A period from
      // January 15 has a "Jan 2024" column that starts on the 15th, so nothing outside the period
      // is counted.
      out.push_back({title, std::max(s, q.from), std::min(e, q.to)});
      y = ny;
      m = nm;
    }
  } else {
    auto end = *platform::OleDate::ParseIso(q.to);
    // Weeks run from the period's first day, not from a fixed weekday. From 2024-01-01 to
    // 2024-01-10 by "Week" gives 01-01 to 01-07 and then 01-08 to 01-10, the last one cut at the
    // period's end.
    for (auto d = start; d <= end && out.size() <= 400; d = d.AddDays(days)) {
      std::string s = d.ToIsoDate(), e = std::min(d.AddDays(days - 1).ToIsoDate(), q.to);
      out.push_back({days == 1 ? s : s + " - " + e, s, e});
    }
  }
  // The total spans the whole period on its own account, so it stays complete even when the limit
  // above stopped the intervals early.
  out.push_back({total, q.from, q.to});
  return out;
}

}  // namespace reports

// A report answer computed from the company's records.
Answer ComputedReport(CompanyFile& file, pugi::xml_node rq, const std::string& request, const std::string& reportType,
                      std::int64_t now) {
  using namespace reports;
  const ReportDef* d = FindReport(request, reportType);
  if (!d)
    return Error(3120, "The report type \"" + reportType + "\" is not a report of the request " + request + ".");
  Query q(rq, now);
  // This must come before the books are read and before PeriodSpans, which takes the dates as
  // valid.
  if (q.badPeriod) return Error(3020, "The report period is not a valid date range.");
  // Options a report refuses: the basis of a transaction list and of a
  // balance summary, the rows of a balance summary.
  if (d->family == Family::Detail && d->kind == detail::TxnList && xml::Child(rq, "ReportBasis"))
    return Error(3151, "The element \"ReportBasis\" is not allowed in a request for the report \"" + reportType + "\".");
  // The presence of the element is enough, whatever its value. ReturnRows is tried first, so a
  // request with both is told about that one.
  if (d->family == Family::Summary && d->kind == summary::CustomerBalance)
    for (const char* e : {"ReturnRows", "ReportBasis"})
      if (xml::Child(rq, e))
        return Error(3151, std::string("The element \"") + e + "\" is not allowed in a request for the report \"" +
                               reportType + "\".");
  // Reading the books walks all of the company's records, so it waits until the request has passed
  // its checks. They are read anew for each answer and live until the report returns.
  Books books(file);
  switch (d->family) {
    case Family::Detail: return DetailReport(books, q, *d);
    case Family::Aging: return AgingReport(books, q, *d);
    case Family::Summary: return SummaryReport(books, q, *d);
    case Family::Job: return JobReport(books, q, *d);
    case Family::Time: return TimeReport(books, q, *d);
    case Family::Budget: return BudgetReport(books, q, *d);
    case Family::Payroll: return PayrollReport(books, q, *d);
  }
  // Reached just for a family value the switch does not name; the function must still return an
  // answer.
  return DetailReport(books, q, *d);
}

}  // namespace QbSim
