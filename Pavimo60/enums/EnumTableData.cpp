// The built-in rows of the enumeration tables and of the report catalogue.
// Each table lists its rows in the order they are added, which is the order
// clients see and the positions Item(n) counts; several tables are
// deliberately not in code order, and some display texts keep spellings that
// clients already match on ("Customers & Recievables", "NonP osting").
// Keep both as they are.
#include "Pavimo60/enums/EnumTableData.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Pavimo60::detail {
namespace {

// The rows of an enumeration the catalogue gives, in the order clients see:
// by code, except that one code stands just before another it would follow
// (Customer, 14, before Class, 13, in the object-type and table-name tables;
// Tax Codes, 54, before Currencies, 26, in the list-type table), as those
// tables always had them.
template <std::size_t N>
constexpr std::array<EnumRow, N> InClientOrder(const EnumRow (&rows)[N], std::int16_t moved, std::int16_t before) {
  // N is deduced from the braced list, so it equals the number of rows the include produces and
  // the array has no spare elements. A local array is needed because the argument is const and
  // cannot be sorted in place. The braces start each row with code 0 and empty views, and the copy
  // that follows overwrites all N of them, so none of these starting rows reaches the result.
  std::array<EnumRow, N> out{};
  // Copying a row copies its code and two string views, which are a pointer and a length each, not
  // characters. The views go on pointing at the string literals of the rows, which last for the
  // whole program, so the result stays valid after the temporary array behind the argument is
  // gone. A row built from a temporary string would not have that property.
  std::copy(std::begin(rows), std::end(rows), out.begin());
  // Gives each code its sort position. An ordinary code is its own position, while the moved code
  // gets half a step below the code it must precede. With moved 14 and before 13, codes 12, 13, 14
  // and 15 get 12.0, 13.0, 12.5 and 15.0, which sorts as 12, 14, 13, 15. With 54 and 26, code 54
  // gets 25.5 and lands between 25 and 26. Codes are whole numbers and a double holds each 16-bit
  // value and its half exactly, so the moved row never ties with a different code.
  auto place = [&](std::int16_t code) { return code == moved ? before - 0.5 : double(code); };
  // Sorts by position alone, with text and tag travelling along in their row, so the order of the
  // rows in the catalogue has no effect on the order clients see. std::sort does not keep equal
  // elements in their original order, so codes within one table must be distinct for the result to
  // be defined. If the moved code is not among the rows, the result is plain code order; if the
  // other code is missing, the moved row still goes to the place just before where it would stand.
  // The callers store the result in constexpr variables, so the sort runs during compilation and
  // costs nothing at start-up.
  std::sort(out.begin(), out.end(), [&](const EnumRow& a, const EnumRow& b) { return place(a.code) < place(b.code); });
  // Returned by value because the constexpr variable at the call must own the rows. The spans in
  // kTables then point into that variable, which has static storage. Returning a span over the
  // local array or over the argument would leave kTables pointing at rows that no longer exist.
  return out;
}

// 1: voEnumObjectState
constexpr EnumRow kRowsObjectState[] = {
    {1, "New"},
    {2, "Clean"},
    {3, "Dirty"},
};

// 2: voEnumListObjectType, from the catalogue's rows
constexpr auto kRowsObjectType = InClientOrder({
#define PV_RECORD(table, object, ...) object
#define PV_OBJECT(member, code, text, ...) EnumRow{code, text __VA_OPT__(, ) __VA_ARGS__},
#define PV_SHARED_OBJECT(member)
#define PV_NO_OBJECT
#define PV_OBJECT_TYPE(member, code, text, ...) EnumRow{code, text __VA_OPT__(, ) __VA_ARGS__},
#include "Pavimo60/catalogue/RecordTypeRows.inc"
}, 14, 13);

// 3: voEnumListType, from the catalogue's collections; the members without
// a row (price levels, units of measure) are left out.
constexpr auto kRowsListType = InClientOrder({
#define PV_SLOT(property, list, ...) list
#define PV_LIST(member, code, text) EnumRow{code, text},
#define PV_LIST_NO_ROW(member, code)
#define PV_NO_LIST
#include "Pavimo60/catalogue/RecordTypeRows.inc"
}, 54, 26);

// 4: qbEnumJobStatus
constexpr EnumRow kRowsJobStatus[] = {
    {0, "None"},
    {1, "Pending"},
    {2, "Awarded"},
    {3, "In Progress"},
    {4, "Closed"},
    {5, "Not Awarded"},
};

// 5: qbEnumDeliveryMethod
constexpr EnumRow kRowsDeliveryMethod[] = {
    {0, ""},
    {1, "Print"},
    {2, "Fax"},
    {3, "Email"},
};

// 6: qbEnumItemType
constexpr EnumRow kRowsItemType[] = {
    {1, "Service"},
    {2, "Inventory"},
    {3, "Non Inventory"},
    {4, "Other Charge"},
    {5, "Subtotal"},
    {6, "Group"},
    {7, "Discount"},
    {8, "Payment"},
    {9, "Sales Tax Item"},
    {10, "Sales Tax Group"},
    {11, "Inventory Assembly"},
    {12, "Fixed Asset"},
};

// 7: qbEnumAccountType
constexpr EnumRow kRowsAccountType[] = {
    {1, "Accounts Payable"},
    {2, "Accounts Receivable"},
    {3, "Bank"},
    {4, "Cost Of Goods Sold"},
    {5, "Credit Card"},
    {6, "Equity"},
    {7, "Expense"},
    {8, "Fixed Asset"},
    {9, "Income"},
    {10, "Long Term Liability"},
    {11, "Other Asset"},
    {12, "Other Current Asset"},
    {13, "Other Current Liability"},
    {14, "Other Expense"},
    {15, "Other Income"},
    {16, "Non Posting"},
};

// 8: qbEnumActiveStatus
constexpr EnumRow kRowsActiveStatus[] = {
    {1, "ActiveOnly"},
    {2, "InactiveOnly"},
    {3, "All"},
};

// 10: qbEnumMonth
constexpr EnumRow kRowsMonth[] = {
    {1, "January"},
    {2, "February"},
    {3, "March"},
    {4, "April"},
    {5, "May"},
    {6, "June"},
    {7, "July"},
    {8, "August"},
    {9, "September"},
    {10, "October"},
    {11, "November"},
    {12, "December"},
};

// 11: qbEnumOperator
constexpr EnumRow kRowsOperator[] = {
    {1, "LessThan"},
    {2, "LessThanEqual"},
    {3, "Equal"},
    {4, "GreaterThan"},
    {5, "GreaterThanEqual"},
};

// 14: qbEnumDateMacro
constexpr EnumRow kRowsDateMacro[] = {
    {1, "This Week To Date"},
    {2, "This Month To Date"},
    {3, "This Fiscal Quarter To Date"},
    {4, "This Fiscal Year To Date"},
    {5, "Last Week"},
    {6, "Last Month"},
    {7, "Last Fiscal Quarter"},
    {8, "Last Fiscal Year"},
};

// 15: qbEnumTxnPaymentType
constexpr EnumRow kRowsTxnPaymentType[] = {
    {1, "Invoice"},
    {2, "CreditMemo"},
    {3, "JournalEntry"},
};

// 16: voEnumTxnLineType
constexpr EnumRow kRowsTxnLineType[] = {
    {1, "Expense"},
    {2, "Item"},
    {3, "ItemGroup"},
    {4, "Payment"},
};

// 17: qbEnumGenderType
constexpr EnumRow kRowsGenderType[] = {
    {1, "Male"},
    {2, "Female"},
};

// 18: qbEnumEmployeeType
constexpr EnumRow kRowsEmployeeType[] = {
    {1, "Regular"},
    {2, "Officer"},
    {3, "Statutory"},
    {4, "Owner"},
};

// 19: qbEnumWageType
constexpr EnumRow kRowsWageType[] = {
    {1, "Hourly Regular"},
    {2, "Hourly Sick"},
    {3, "Hourly Vacation"},
    {4, "Salary Regular"},
    {5, "Salary Sick"},
    {6, "Salary Vacation"},
    {7, "Bonus"},
    {8, "Commission"},
    {9, "Hourly Overtime"},
};

// 20: qbEnumMatchType
constexpr EnumRow kRowsMatchType[] = {
    {1, "Starts With"},
    {2, "Contains"},
    {3, "Ends With"},
};

// 21: qbEnumPaidStatus
constexpr EnumRow kRowsPaidStatus[] = {
    {1, "All"},
    {2, "Paid Only"},
    {3, "Not Paid Only"},
};

// 22: voEnumWarning
constexpr EnumRow kRowsWarnings[] = {
    {1, "This item is associated with an expense account"},
    {2, "This JournalEntryLine is out of order. All DebitLines must come first, followed by all CreditLines."},
};

// 23: voEnumTxnState
constexpr EnumRow kRowsTxnState[] = {
    {1, "Active"},
    {2, "Voided"},
    {3, "Deleted"},
};

// 24: voEnumCalculateChargesFrom
constexpr EnumRow kRowsCalculateChargesFrom[] = {
    {1, "DueDate"},
    {2, "InvoiceOrBilledDate"},
};

// 25: voEnumAgingReportBasis
constexpr EnumRow kRowsAgingReportBasis[] = {
    {1, "AgeFromDueDate"},
    {2, "AgeFromTransactionDate"},
};

// 26: voEnumSummaryReportBasis
constexpr EnumRow kRowsSummaryReportBasis[] = {
    {1, "Accrual"},
    {2, "Cash"},
};

// 27: voEnumPaySalesTax
constexpr EnumRow kRowsPaySalesTax[] = {
    {1, "Monthly"},
    {2, "Quarterly"},
    {3, "Annually"},
};

// 28: voEnumDayOfWeek
constexpr EnumRow kRowsFirstDayOfWeek[] = {
    {1, "Monday"},
    {2, "Tuesday"},
    {3, "Wednesday"},
    {4, "Thursday"},
    {5, "Friday"},
    {6, "Saturday"},
    {7, "Sunday"},
};

// 29: qbEnumLinkedTxnType
constexpr EnumRow kRowsTxnType[] = {
    {1, "Invoice"},
    {2, "Charge"},
    {3, "Check"},
    {4, "CreditMemo"},
    {5, "Deposit"},
    {6, "JournalEntry"},
    {7, "ReceivePayment"},
    {8, "Estimate"},
    {9, "Bill"},
    {10, "BillPaymentCheck"},
    {11, "BillPaymentCreditCard"},
    {12, "CreditCardCharge"},
    {13, "CreditCardCredit"},
    {14, "InventoryAdjustment"},
    {15, "LiabilityAdjustment"},
    {16, "PurchaseOrder"},
    {17, "SalesReceipt"},
    {18, "SalesTaxPaymentCheck"},
    {19, "TimeTracking"},
    {20, "Transfer"},
    {21, "VendorCredit"},
    {22, "ItemReceipt"},
    {23, "SalesOrder"},
    {24, "ARRefundCreditCard"},
};

// 33: qbEnumTxnType
constexpr EnumRow kRowsTxnTypes[] = {
    {1, "All"},
    {2, "Bill"},
    {3, "Bill Payment Check"},
    {4, "Bill Payment Credit Card"},
    {5, "Charge"},
    {6, "Check"},
    {7, "Credit Card Charge"},
    {8, "Credit Card Credit"},
    {9, "Credit Memo"},
    {10, "Deposit"},
    {11, "Estimate"},
    {12, "Inventory Adjustment"},
    {13, "Invoice"},
    {14, "Item Receipt"},
    {15, "Journal Entry"},
    {16, "Liability Adjustment"},
    {17, "Purchase Order"},
    {18, "Receive Payment"},
    {19, "Sales Order"},
    {20, "Sales Receipt"},
    {21, "Sales Tax Payment Check"},
    {22, "Transfer"},
    {23, "Vendor Credit"},
    {24, "Time Tracking"},
    {25, "AR Refund Credit Card"},
    {26, "Build Assembly"},
    {27, "Paycheck"},
    {28, "Payroll Liability Check"},
    {29, "YTD Adjustment"},
};

// 34: qbEnumEntityType
constexpr EnumRow kRowsEntityTypes[] = {
    {1, "Customer"},
    {2, "Employee"},
    {3, "Other Name"},
    {4, "Vendor"},
};

// 35: qbEnumBillableStatus
constexpr EnumRow kRowsBillableStatus[] = {
    {1, "Billable"},
    {2, "NotBillable"},
    {3, "HasBeenBilled"},
};

// 36: qbEnumReportGroups
constexpr EnumRow kRowsReportGroups[] = {
    {1, "Company & Financial"},
    {2, "Customers & Recievables"},
    {3, "Sales"},
    {4, "Jobs & Time"},
    {5, "Vendors & Payables"},
    {6, "Purchases"},
    {7, "Inventory"},
    {8, "Employees & Payroll"},
    {9, "Banking"},
    {10, "Accountant & Taxes"},
    {11, "Budgets & Forecasts"},
    {12, "Lists"},
    {13, "Custom"},
};

// 37: qbEnumReportCalendar
constexpr EnumRow kRowsReportCalendar[] = {
    {1, "Fiscal Year"},
    {2, "Calendar Year"},
    {3, "Tax Year"},
};

// 38: qbEnumReportReturnRowCol
constexpr EnumRow kRowsReportRowColReturns[] = {
    {1, "Active Only"},
    {2, "Non Zero"},
    {3, "All"},
};

// 39: qbEnumReportColSortFields
constexpr EnumRow kRowsReportColumnSortFields[] = {
    {1, "Account"},
    {2, "Balance Sheet"},
    {3, "Class"},
    {4, "Customer"},
    {5, "Customer Type"},
    {6, "Day"},
    {7, "Employee"},
    {8, "Four Week"},
    {9, "Half Month"},
    {10, "Income Statement"},
    {11, "Item Detail"},
    {12, "Item Type"},
    {13, "Month"},
    {14, "Payee"},
    {15, "Payment Method"},
    {16, "Payroll Item Detail"},
    {17, "Payroll Ytd Detail"},
    {18, "Quarter"},
    {19, "Sales Rep"},
    {20, "Sales Tax Code"},
    {21, "Ship Method"},
    {22, "Terms"},
    {23, "Total Only"},
    {24, "Two Week"},
    {25, "Vendor"},
    {26, "Vendor Type"},
    {27, "Week"},
    {28, "Year"},
};

// 40: qbEnumDataExtDataType
constexpr EnumRow kRowsDataExtensionsDataTypes[] = {
    {1, "INTTYPE"},
    {2, "AMTTYPE"},
    {3, "PRICETYPE"},
    {4, "QUANTYPE"},
    {5, "PERCENTTYPE"},
    {6, "DATETIMETYPE"},
    {7, "STR255TYPE"},
    {8, "STR1024TYPE"},
};

// 41: qbClearedStatusType
constexpr EnumRow kRowsClearedStatus[] = {
    {1, "Cleared"},
    {2, "NotCleared"},
    {3, "Pending"},
};

// 42: qbPayrollAccrualPeriodType
constexpr EnumRow kRowsPayrollAccrualPeriod[] = {
    {1, "Beginning Of Year"},
    {2, "Every Paycheck"},
    {3, "Every Hour On Paycheck"},
};

// 43: qbPayFrequencyType
constexpr EnumRow kRowsPayPeriods[] = {
    {1, "Daily"},
    {2, "Weekly"},
    {3, "Biweekly"},
    {4, "Semimonthly"},
    {5, "Monthly"},
    {6, "Quarterly"},
    {7, "Yearly"},
};

// 44: qbEnumReportAccountFilters
constexpr EnumRow kRowsReportAccountFilters[] = {
    {1, "Accounts Payable"},
    {2, "Accounts Receivable"},
    {3, "Allowed For 1099"},
    {4, "AP And Sales Tax"},
    {5, "AP Or Credit Card"},
    {6, "AR And AP"},
    {7, "Asset"},
    {8, "Balance Sheet"},
    {9, "Bank"},
    {10, "Bank And AR And AP And UF"},
    {11, "Bank And UF"},
    {12, "Cost Of Sales"},
    {13, "Credit Card"},
    {14, "Current Asset"},
    {15, "Current Asset And Expense"},
    {16, "Current Liability"},
    {17, "Equity"},
    {18, "Equity And Income And Expense"},
    {19, "Expense And Other Expense"},
    {20, "Fixed Asset"},
    {21, "Income And Expense"},
    {22, "Income And Other Income"},
    {23, "Liability"},
    {24, "Liability And Equity"},
    {25, "Long Term Liability"},
    {26, "Non Posting"},
    {27, "Ordinary Expense"},
    {28, "Ordinary Income"},
    {29, "Ordinary Income And COGS"},
    {30, "Ordinary Income And Expense"},
    {31, "Other Asset"},
    {32, "Other Current Asset"},
    {33, "Other Current Liability"},
    {34, "Other Expense"},
    {35, "Other Income"},
    {36, "Other Income Or Expense"},
};

// 45: qbEnumReportBudgetCriterion
constexpr EnumRow kRowsBudgetCriterion[] = {
    {1, "Accounts"},
    {2, "AccountsAndClasses"},
    {3, "AccountsAndCustomers"},
};

// 46: qbEnumReportBudgetSummarizeColsBy
constexpr EnumRow kRowsBudgetSummarizeColsBy[] = {
    {1, "Date"},
    {2, "Class"},
    {3, "Customer"},
};

// 47: qbEnumReportBudgetSummarizeRowsBy
constexpr EnumRow kRowsBudgetSummarizeRowsBy[] = {
    {1, "Account"},
    {2, "Class"},
    {3, "Customer"},
};

// 48: qbEnumReportDetailLevelFilter
constexpr EnumRow kRowsReportDetailLevelFilter[] = {
    {1, "All"},
    {2, "Summary Only"},
    {3, "All Except Summary"},
};

// 49: qbEnumReportPostingStatusFilter
constexpr EnumRow kRowsReportPostingStatusFilter[] = {
    {1, "Either"},
    {2, "NonP osting"},
    {3, "Posting"},
};

// 50: qbEnumCashFlowClassification
constexpr EnumRow kRowsCashFlowClassification[] = {
    {1, "None"},
    {2, "Operating"},
    {3, "Investing"},
    {4, "Financing"},
    {5, "Not Applicable"},
};

// 51: qbEnumSpecialAccountType
constexpr EnumRow kRowsSpecialAccountType[] = {
    {1, "AccountsPayable"},
    {2, "AccountsReceivable"},
    {3, "CondenseItemAdjustmentExpenses"},
    {4, "CostOfGoodsSold"},
    {5, "DirectDepositLiabilities"},
    {6, "Estimates"},
    {7, "InventoryAssets"},
    {8, "OpeningBalanceEquity"},
    {9, "PayrollExpenses"},
    {10, "PayrollLiabilities"},
    {11, "PurchaseOrders"},
    {12, "RetainedEarnings"},
    {13, "SalesOrders"},
    {14, "SalesTaxPayable"},
    {15, "UncategorizedExpenses"},
    {16, "UncategorizedIncome"},
    {17, "UndepositedFunds"},
};

// 52: qbEnumNonWageType
constexpr EnumRow kRowsPayrollItemsNonWage[] = {
    {1, "Addition"},
    {2, "Deduction"},
    {3, "Contribution"},
    {4, "Tax"},
    {5, "Direct Deposit"},
};

// 53: voEnumTableName, from the catalogue's rows
constexpr auto kRowsDatabaseTableName = InClientOrder({
#define PV_RECORD(table, object, ...) table
#define PV_TABLE(member, code, text, ...) EnumRow{code, text __VA_OPT__(, ) __VA_ARGS__},
#include "Pavimo60/catalogue/RecordTypeRows.inc"
}, 14, 13);

// 54: qbMnuConditions
constexpr EnumRow kRowsMenuConditions[] = {
    {1, "MultiUserMode"},
    {2, "HasCustomers"},
    {3, "HasVendors"},
    {4, "InventoryEnabled"},
    {5, "ClassesEnabled"},
    {6, "PayrollEnabled"},
    {7, "TimeTrackingEnabled"},
    {8, "PriceLevelsEnabled"},
    {9, "AssemblyItemsEnabled"},
    {10, "SalesOrdersEnabled"},
    {11, "EstimatesEnabled"},
    {12, "SalesTaxEnabled"},
    {13, "IsAccountantCopy"},
    {14, "AccountantCopyExists"},
};

// 55: qbMnuNames
constexpr EnumRow kRowsMenuNames[] = {
    {1, "File"},
    {2, "Company"},
    {3, "Customers"},
    {4, "Vendors"},
    {5, "Employees"},
    {6, "Banking"},
};

// 56: voFields
constexpr EnumRow kRowsFieldNames[] = {
    {1, "Full Name"},
    {2, "List ID"},
    {3, "Sales Description", "SalesDesc"},
    {4, "Item Type"},
    {5, "Txn ID"},
    {6, "Is Active"},
    {7, "Custom Field 1"},
    {8, "Custom Field 2"},
    {9, "Custom Field 3"},
    {10, "Custom Field 4"},
    {11, "Custom Field 5"},
    {12, "Custom Field 6"},
    {13, "Custom Field 7"},
    {14, "Name"},
    {100, "Company Name"},
    {102, "Salutation"},
    {103, "First Name"},
    {104, "Last Name"},
    {105, "Phone"},
    {106, "Alt Phone"},
    {107, "Fax"},
    {108, "Email"},
    {109, "Contact"},
    {110, "Alt Contact"},
    {111, "Customer Type"},
    {112, "Customer Terms"},
    {113, "Sales Rep"},
    {114, "Balance"},
    {115, "Total Balance"},
    {118, "Resale Number"},
    {119, "Account Number"},
    {200, "On Hand"},
    {201, "On Sales Order"},
    {202, "On Order"},
    {203, "Price"},
};

// qbEnumDoneStatus; not one of the numbered tables.
constexpr EnumRow kRowsDoneStatus[] = {
    {1, "All"},
    {2, "DoneOnly"},
    {3, "NotDoneOnly"},
};

// Filled before main: the report tables it points into are constant data of
// their own file.
const EnumTableDef kTables[] = {
    {"ObjectState", kRowsObjectState},
    {"ObjectType", kRowsObjectType},
    {"ListType", kRowsListType},
    {"JobStatus", kRowsJobStatus},
    {"DeliveryMethod", kRowsDeliveryMethod},
    {"ItemType", kRowsItemType},
    {"AccountType", kRowsAccountType},
    {"ActiveStatus", kRowsActiveStatus},
    {"TaxForm", {}},  // 9: no rows
    {"Month", kRowsMonth},
    {"Operator", kRowsOperator},
    {"Field", {}},  // 12: no rows
    {"FileOpenMode", {}},  // 13: no rows
    {"DateMacro", kRowsDateMacro},
    {"TxnPaymentType", kRowsTxnPaymentType},
    {"TxnLineType", kRowsTxnLineType},
    {"GenderType", kRowsGenderType},
    {"EmployeeType", kRowsEmployeeType},
    {"WageType", kRowsWageType},
    {"MatchType", kRowsMatchType},
    {"PaidStatus", kRowsPaidStatus},
    {"Warnings", kRowsWarnings},
    {"TxnState", kRowsTxnState},
    {"CalculateChargesFrom", kRowsCalculateChargesFrom},
    {"AgingReportBasis", kRowsAgingReportBasis},
    {"SummaryReportBasis", kRowsSummaryReportBasis},
    {"PaySalesTax", kRowsPaySalesTax},
    {"FirstDayOfWeek", kRowsFirstDayOfWeek},
    {"TxnType", kRowsTxnType},
    {"ReportTypes", {}},  // 30: filled by the report catalogue
    {"ReportFields", ReportFieldRows()},
    {"Report Date Macros", ReportDateMacroRows()},
    {"Txn Types", kRowsTxnTypes},
    {"Entity Types", kRowsEntityTypes},
    {"Billable Status", kRowsBillableStatus},
    {"Report Groups", kRowsReportGroups},
    {"Report Calendar", kRowsReportCalendar},
    {"Report Row/Col Returns", kRowsReportRowColReturns},
    {"Report Column Sort Fields", kRowsReportColumnSortFields},
    {"Data Extensions Data Types", kRowsDataExtensionsDataTypes},
    {"Cleared Status", kRowsClearedStatus},
    {"Payroll Accrual Period", kRowsPayrollAccrualPeriod},
    {"Pay Periods", kRowsPayPeriods},
    {"Report Account Filters", kRowsReportAccountFilters},
    {"Budget Criterion", kRowsBudgetCriterion},
    {"Budget Summarize Cols By", kRowsBudgetSummarizeColsBy},
    {"Budget Summarize Rows By", kRowsBudgetSummarizeRowsBy},
    {"Report Detail Level Filter", kRowsReportDetailLevelFilter},
    {"Report Posting Status Filter", kRowsReportPostingStatusFilter},
    {"Cash Flow Classification", kRowsCashFlowClassification},
    {"Special Account Type", kRowsSpecialAccountType},
    {"Payroll Items Non-Wage", kRowsPayrollItemsNonWage},
    {"Database Table Name", kRowsDatabaseTableName},
    {"Menu Conditions", kRowsMenuConditions},
    {"Menu Names", kRowsMenuNames},
    {"Field Names", kRowsFieldNames},
};
// A table is found by its position, so an entry left out would shift each table after it by one.
// That is why tables 9, 12, 13 and 30 keep an entry with no rows: without the entry for 9, Month
// would move from element 9 to element 8 and no longer answer to voeMonth, which is 10. The check
// catches a missing or extra entry but not two entries that changed places, so a new table goes at
// the end, together with its number in voEnumerationType and a new count here. The array size is
// part of the type, so the check works at compile time although the contents of kTables include
// calls that are not constexpr.
static_assert(std::size(kTables) == 56);

}  // namespace

// Wraps the static array in a span, so a call copies no rows and the result stays valid for the
// life of the program. To get from a voEnumerationType value to its table, subtract one:
// voeFieldNames is 56 and its entry is element 55, the last. A span does not check its index, so a
// number outside 1 to 56 has to be refused before the lookup. The entries for tables 31 and 32 are
// obtained by function calls, so kTables may be filled during start-up and not at compile time; a
// static initialiser in another file can run earlier and must not rely on the contents.
std::span<const EnumTableDef> BuiltInTables() { return kTables; }
// These rows have their own accessor because qbEnumDoneStatus has no number in voEnumerationType
// and therefore no element in BuiltInTables. The array behind the span is constexpr, so unlike the
// numbered tables it can be read at any moment, including from the static initialisers of other
// files. Adding it to kTables instead would break the count of 56 and need a table number.
std::span<const EnumRow> DoneStatusRows() { return kRowsDoneStatus; }

}  // namespace Pavimo60::detail
