#pragma once
// The report engine of the simulated QuickBooks (library-internal).
//
// A report request is answered in three steps: the books are read once (one
// walk of the company's records turns every transaction into its postings,
// double entry, debits positive); the request is read into a period, a basis,
// the filters and the options of its family; then the family's builder walks
// the books once and writes the ReportRet. The 89 reports are rows of one
// table of parameters (ReportCatalogue.cpp) that name their family and how
// the family selects, groups and lays out the rows; each family lives in a
// file of its own.
#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "qbsim/Engine.h"
#include "qbsim/Postings.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Text.h"

namespace QbSim::reports {

using platform::Currency;

// ---------------------------------------------------------------------------
// The books.

using QbSim::Posting;
using Txn = QbSim::PostedTxn;

struct AccountInfo {
  std::string name, type, number;
};

struct ItemInfo {
  std::string name, type, desc, vendor;
  Currency price, cost;
  double reorderPoint = 0;
};

struct TimeEntry {
  std::string date, employee, customer, item, notes, billable;
  double hours = 0;
};

// One line of a paycheck: an earning, a tax or a deduction of an employee.
struct PayLine {
  std::string id, date, employee, item, kind;  // kind: "Wage", "EmployeeTax", "CompanyTax", "Deduction"
  Currency amount;
  double hours = 0;
};

struct BudgetLine {
  int year = 0;
  std::string account, customer;
  int month = 1;
  Currency amount;
};

class Books {
 public:
  explicit Books(CompanyFile& file);

  CompanyFile& file;
  std::vector<Txn> txns;                       // by date, then as entered
  std::vector<AccountInfo> chart;              // in the order of the chart
  std::vector<ItemInfo> items;                 // by full name
  std::map<std::string, std::string, platform::ILess> entityTypes;  // full name -> Customer, Vendor, ...
  std::vector<std::string> customers, vendors, employees, classes, reps, taxItems;
  std::vector<TimeEntry> time;
  std::vector<PayLine> pay;
  std::vector<BudgetLine> budgets;

  const AccountInfo* Account(const std::string& name) const;
  const ItemInfo* Item(const std::string& name) const;
  std::string AccountType(const std::string& name) const;

 private:
  class Lookup;
  void ReadLists();
  void ReadTransactions();
  void ReadPayrollAndBudgets();
  std::map<std::string, std::size_t, platform::ILess> accountAt_, itemAt_;
  std::map<std::string, ItemAccounts, platform::ILess> itemAccounts_;
};

// Account types by their place in the statements.
bool IsIncomeStatement(const std::string& accountType);
using QbSim::IsCreditNatured;
using QbSim::Natural;
// The last part of a full name.
std::string Leaf(const std::string& fullName);

// ---------------------------------------------------------------------------
// The request.

struct Query {
  Query(pugi::xml_node rq, std::int64_t now);
  pugi::xml_node rq;
  std::string today, from, to;  // yyyy-mm-dd; from/to empty for all dates
  std::string basis;            // "Accrual" or "Cash"
  std::string detailLevel, postingStatus, columnsBy, rowsBy;
  std::vector<std::string> includeColumns;
  bool badPeriod = false;

  std::string Text(const char* element) const;
  bool InPeriod(const std::string& date) const;
  bool Cash() const { return basis == "Cash"; }
  // The filters of the request, as qbXML applies them: a transaction passes
  // when its type, entity, class and posting status pass, and when it has a
  // posting of a filtered account or item (or no such filter is set).
  bool PassesTxn(const Books& b, const Txn& t) const;
  bool PassesPosting(const Books& b, const Txn& t, const Posting& p) const;
  bool HasLineFilter() const;

 private:
  bool NameFilter(pugi::xml_node f, const char* typeElement, const std::string& name, const std::string& type) const;
  bool AccountPasses(const Books& b, const std::string& account) const;
  bool ItemPasses(const Books& b, const std::string& item) const;
  bool ClassPasses(const std::string& cls) const;
};

// ---------------------------------------------------------------------------
// The answer.

struct Col {
  std::string title;
  std::string type;      // ColType: a report field of qbXML
  std::string dataType;  // STRTYPE, AMTTYPE, DATETYPE, QUANTYPE, PERCENTTYPE, ...
};

class Ret {
 public:
  Ret(const Query& q, std::string title, bool withBasis = true);
  std::string subtitle;
  std::vector<Col> cols;
  void Text(const std::string& value);
  // cells[i] is the value of column i + 1; empty cells are left out.
  void Data(const std::string& rowType, const std::string& rowValue, const std::vector<std::string>& cells);
  void Subtotal(const std::vector<std::string>& cells);
  void Total(const std::vector<std::string>& cells);
  std::size_t Rows() const { return rows_; }
  Answer Finish() const;

 private:
  void Row(const char* kind, const std::string& rowType, const std::string& rowValue, const std::vector<std::string>& cells);
  const Query& q_;
  std::string title_, basis_, data_;
  std::size_t rows_ = 0;
};

std::string Money(Currency c);
std::string Number(double v);  // quantities and hours: up to two decimals
std::string Percent(double v); // "12.5%"
// "January 1, 2011 through December 31, 2011", "All Transactions".
std::string PeriodText(const std::string& from, const std::string& to);
std::string RowTypeOf(const std::string& entityType);  // "Customer" -> "customer"

// Column spans of a summary: the period in months, quarters ... or the total.
struct Span {
  std::string title, from, to;
};
std::vector<Span> PeriodSpans(const Query& q, const std::string& by);

// ---------------------------------------------------------------------------
// The catalogue and the families.

enum class Family { Detail, Aging, Summary, Job, Time, Budget, Payroll };

struct ReportDef {
  const char* tag;      // the report type of qbXML
  const char* request;  // the request that asks for it
  Family family;
  const char* title;
  int kind;             // the family's own variant (an enumeration of the family's file)
};
const ReportDef* FindReport(std::string_view request, std::string_view tag);

Answer DetailReport(const Books& b, const Query& q, const ReportDef& d);
Answer AgingReport(const Books& b, const Query& q, const ReportDef& d);
Answer SummaryReport(const Books& b, const Query& q, const ReportDef& d);
Answer JobReport(const Books& b, const Query& q, const ReportDef& d);
Answer TimeReport(const Books& b, const Query& q, const ReportDef& d);
Answer BudgetReport(const Books& b, const Query& q, const ReportDef& d);
Answer PayrollReport(const Books& b, const Query& q, const ReportDef& d);
// The summaries of their own shape (ReportShaped.cpp), which the summary
// family hands on: the trial balance, items with their quantities (sold or
// bought), the inventory stock and valuation, and sales tax.
Answer TrialBalanceReport(const Books& b, const Query& q, const ReportDef& d);
Answer ItemSummaryReport(const Books& b, const Query& q, const ReportDef& d, bool sales);
Answer InventoryReport(const Books& b, const Query& q, const ReportDef& d);
Answer SalesTaxReport(const Books& b, const Query& q, const ReportDef& d);
// The first day ("yyyy-01-01") of a date's year; empty for no date.
std::string YearStart(const std::string& d);

// The variants of each family, named by the reports that use them.
namespace detail {
enum Kind {
  TxnList, TxnListByCustomer, TxnListByVendor, Vendor1099, AuditTrail, BalanceSheetDetail, CheckDetail,
  CustomerBalanceDetail, DepositDetail, EstimatesByJob, ExpenseByVendor, GeneralLedger, IncomeByCustomer,
  IncomeTaxDetail, InventoryValuation, JobProgress, Journal, MissingChecks, OpenInvoices, OpenPOs, OpenPOsByJob,
  PendingSales, ProfitAndLossDetail, PurchaseByItem, PurchaseByVendor, SalesByCustomer, SalesByItem, SalesByRep,
  TxnByAccount, UnpaidBills, UnbilledCosts, VendorBalanceDetail, OpenSalesOrderByCustomer, OpenSalesOrderByItem,
  CustomTxnDetail
};
}
namespace aging {
enum Kind { APDetail, APSummary, ARDetail, ARSummary, Collections };
}
namespace summary {
enum Kind {
  BalanceSheetPrevYear, BalanceSheet, BalanceSheetSummary, CustomerBalance, ExpenseByVendor, IncomeByCustomer,
  StockByItem, StockByVendor, IncomeTax, InventoryValuation, PhysicalInventory, ProfitAndLossByClass,
  ProfitAndLossByJob, ProfitAndLossPrevYear, ProfitAndLoss, ProfitAndLossYTD, PurchaseByItem, PurchaseByVendor,
  SalesByCustomer, SalesByItem, SalesByRep, SalesTaxLiability, SalesTaxRevenue, TrialBalance, VendorBalance,
  CustomSummary
};
}
namespace job {
enum Kind { EstimatesVsActualsDetail, EstimatesVsActualsSummary, ProfitabilityDetail, ProfitabilitySummary,
            ItemEstimatesVsActuals, ItemProfitability };
}
namespace hours {
enum Kind { ByItem, ByJobDetail, ByJobSummary, ByName };
}
namespace budget {
enum Kind { BalanceSheetOverview, BalanceSheetVsActual, ProfitAndLossOverview, ProfitAndLossPerformance,
            ProfitAndLossVsActual };
}
namespace payroll {
enum Kind { StateTaxesDetail, ItemDetail, ReviewDetail, TransactionDetail, TransactionsByPayee, EarningsSummary,
            LiabilityBalances, Summary };
}

}  // namespace QbSim::reports
