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
// by code, except that Customer (14) comes before Class (13), as the
// object-type and table-name tables always had them.
template <std::size_t N>
constexpr std::array<EnumRow, N> InClientOrder(const EnumRow (&rows)[N]) {
  std::array<EnumRow, N> out{};
  std::copy(std::begin(rows), std::end(rows), out.begin());
  std::sort(out.begin(), out.end(), [](const EnumRow& a, const EnumRow& b) {
    auto place = [](std::int16_t code) { return code == 14 ? 12.5 : double(code); };
    return place(a.code) < place(b.code);
  });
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
});

// 3: voEnumListType
constexpr EnumRow kRowsListType[] = {
    {1, "Account"},
    {2, "Sales Tax Code"},
    {3, "Vendor"},
    {4, "Item"},
    {5, "Customer"},
    {6, "Customer Type"},
    {7, "Job Type"},
    {8, "Vendor Type"},
    {9, "Ship Method"},
    {10, "Class"},
    {11, "Payment Method"},
    {13, "Entity"},
    {14, "Journal Entry"},
    {15, "Terms"},
    {16, "Sales Rep"},
    {17, "Other Name"},
    {18, "Bill"},
    {19, "Employee"},
    {20, "Customer Message"},
    {21, "ToDo"},
    {22, "Payroll Item Wage"},
    {23, "Template"},
    {24, "Payroll Item Non Wage"},
    {54, "Tax Codes"},
    {26, "Currencies"},
};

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

// 31: qbEnumReportFields
constexpr EnumRow kRowsReportFields[] = {
    {1, "Account"},
    {2, "Addr1"},
    {3, "Addr2"},
    {4, "Addr3"},
    {5, "Addr4"},
    {6, "Addr5"},
    {7, "Aging"},
    {8, "Amount"},
    {9, "Billed Date"},
    {10, "Billing Status"},
    {11, "Blank"},
    {12, "Class"},
    {13, "Clear"},
    {14, "Credit"},
    {15, "Custom Field"},
    {16, "Date"},
    {17, "Debit"},
    {104, "Delivery Date"},
    {18, "Due Date"},
    {19, "FOB"},
    {20, "Income Subject To Tax"},
    {21, "Item"},
    {22, "Item Desc"},
    {23, "Label1"},
    {24, "Memo"},
    {25, "Modified Time"},
    {26, "Last Modified By"},
    {108, "Latest Or Prior State"},
    {27, "Name"},
    {109, "Name Account Number"},
    {110, "Name Address"},
    {111, "Name City"},
    {112, "Name Contact"},
    {113, "Name Email"},
    {114, "Name Fax"},
    {115, "Name Phone"},
    {116, "Name State"},
    {117, "Name Zip"},
    {28, "Open Balance"},
    {29, "Original Amount"},
    {30, "Paid Amount"},
    {31, "Paid Status"},
    {118, "Paid Through Date"},
    {32, "Payroll Item"},
    {33, "Payment Method"},
    {34, "Percent"},
    {35, "Percent Change"},
    {36, "Print Status"},
    {37, "Quantity"},
    {38, "Receive Date"},
    {39, "Ref Doc"},
    {40, "Ref Number"},
    {41, "Running Balance"},
    {42, "Sales Rep"},
    {126, "Sales Tax Code"},
    {43, "Ship Date"},
    {44, "Ship Method"},
    {45, "Ship To Addr1"},
    {46, "Ship To Addr2"},
    {47, "Ship To Addr3"},
    {48, "Ship To Addr4"},
    {49, "Ship To Addr5"},
    {50, "Source Name"},
    {51, "Split Account"},
    {52, "SSN Or Tax ID"},
    {200, "Tax Line"},
    {53, "Terms"},
    {54, "Thru Date"},
    {55, "Total"},
    {56, "Fld Txn Line"},
    {57, "Txn Number"},
    {58, "Txn Type"},
    {59, "Unit Price"},
    {60, "Wage Base"},
    {61, "Wage Base Tips"},
    {62, "Cleared Status"},
    {63, "Estimate Active"},
    {64, "Cost Price"},
    {65, "Quantity On Hand"},
    {66, "Average Cost"},
    {67, "Value On Hand"},
    {68, "Progress Amount"},
    {69, "Progress Percent"},
    {70, "PO Number"},
    {71, "Received Quantity"},
    {72, "ItemVendor"},
    {73, "ReorderPoint"},
    {74, "Label"},
    {75, "Quantity On Sales Order"},
    {76, "Quantity Available"},
    {77, "Quantity On Order"},
    {78, "Suggested Reorder"},
    {79, "Earliest Receipt Date"},
    {80, "Sales Per Week"},
    {81, "Amount Difference"},
    {82, "Duration"},
    {83, "Percent Of Total Value"},
    {84, "Retail Value On Hand"},
    {85, "Percent Of Total Retail"},
    {86, "Physical Count"},
    {87, "Txn ID"},
    {88, "Tax Table Version"},
    {89, "User Edit"},
    {90, "Calculated Amount"},
    {91, "Is Adjustment"},
    {92, "Quantity On Pending Build"},
    {93, "Invoiced"},
    {94, "Unit Of Measure Unit"},
};

// 32: qbEnumReportDateMacro
constexpr EnumRow kRowsReportDateMacros[] = {
    {1, "All"},
    {2, "Today"},
    {3, "This Week"},
    {4, "This Week To Date"},
    {5, "This Month"},
    {6, "This Month To Date"},
    {7, "This Quarter"},
    {8, "This Quarter To Date"},
    {9, "This Year"},
    {10, "This Year To Date"},
    {11, "Yesterday"},
    {12, "Last Week"},
    {13, "Last Week To Date"},
    {14, "Last Month"},
    {15, "Last Month To Date"},
    {16, "Last Quarter"},
    {17, "Last Quarter To Date"},
    {18, "Last Year"},
    {19, "Last Year To Date"},
    {20, "Next Week"},
    {21, "Next Four Weeks"},
    {22, "Next Month"},
    {23, "Next Quarter"},
    {24, "Next Year"},
    {25, "Custom"},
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
});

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

constexpr EnumTableDef kTables[] = {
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
    {"ReportFields", kRowsReportFields},
    {"Report Date Macros", kRowsReportDateMacros},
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
static_assert(std::size(kTables) == 56);

// Code, display name, query family, group, NeedAccount, NeedEntity,
// NoCalendarAllowed, NoDateAllowed, HasTxns, stored tag.
constexpr ReportRow kReports[] = {
    {1, "1099 Detail", 6, 5, false, false, false, false, true},
    {2, "Audit Trail", 6, 10, false, false, false, false, true},
    {3, "Balance Sheet Detail", 6, 1, false, false, false, false, true},
    {4, "Check Detail", 6, 9, false, false, false, false, true},
    {5, "Customer Balance Detail", 6, 2, false, false, false, false, true},
    {6, "Deposit Detail", 6, 9, false, false, false, false, true},
    {7, "Estimates By Job", 6, 4, false, false, false, false, true},
    {8, "Expense By Vendor Detail", 6, 1, false, false, false, false, true},
    {9, "General Ledger", 6, 10, false, false, false, false, true},
    {10, "Income By Customer Detail", 6, 1, false, false, false, false, true},
    {11, "Income Tax Detail", 6, 10, false, false, false, false, true},
    {12, "Inventory Valuation Detail", 6, 7, false, false, false, false, true},
    {13, "Job Progress Invoices Vs Estimates", 6, 4, false, false, false, false, true},
    {14, "Journal", 6, 10, false, false, false, false, true},
    {15, "Missing Checks", 6, 9, true, false, false, false, true},
    {16, "Open Invoices", 6, 2, false, false, false, false, true},
    {17, "Open Purchase Orders", 6, 6, false, false, false, false, true, "OpenPOs"},
    {18, "Open Purchase Orders By Job", 6, 6, false, false, false, false, true, "OpenPOsByJob"},
    {19, "Pending Sales", 6, 3, false, false, false, false, true},
    {20, "Profit And Loss Detail", 6, 1, false, false, false, false, true},
    {21, "Purchase By Item Detail", 6, 6, false, false, false, false, true},
    {22, "Purchase By Vendor Detail", 6, 6, false, false, false, false, true},
    {23, "Sales By Customer Detail", 6, 3, false, false, false, false, true},
    {24, "Sales By Item Detail", 6, 3, false, false, false, false, true},
    {25, "Sales By Rep Detail", 6, 3, false, false, false, false, true},
    {26, "Transaction Detail By Account", 6, 10, false, false, false, false, true, "TxnDetailByAccount"},
    {27, "Transaction List By Customer", 6, 2, false, false, false, false, true, "TxnListByCustomer"},
    {28, "Transaction List By Date", 6, 10, false, false, false, false, true, "TxnListByDate"},
    {29, "Transaction List By Vendor", 6, 5, false, false, false, false, true, "TxnListByVendor"},
    {30, "Unpaid Bills Detail", 6, 5, false, false, false, false, true},
    {31, "Unbilled Costs By Job", 6, 4, false, false, false, false, true},
    {32, "Vendor Balance Detail", 6, 5, false, false, false, false, true},
    {33, "AP Aging Detail", 1, 5, false, false, false, false, true, "APAgingDetail"},
    {34, "AP Aging Summary", 1, 5, false, false, false, false, false, "APAgingSummary"},
    {35, "AR Aging Detail", 1, 2, false, false, false, false, true, "ARAgingDetail"},
    {36, "AR Aging Summary", 1, 2, false, false, false, false, false, "ARAgingSummary"},
    {37, "Collections Report", 1, 2, false, false, false, false, true},
    {38, "Balance Sheet Prev Year Comp", 5, 1, false, false, false, false, false},
    {39, "Balance Sheet Standard", 5, 1, false, false, false, false, false},
    {40, "Balance Sheet Summary", 5, 1, false, false, false, false, false},
    {41, "Customer Balance Summary", 5, 2, false, false, false, false, false},
    {42, "Expense By Vendor Summary", 5, 1, false, false, false, false, false},
    {43, "Income By Customer Summary", 5, 1, false, false, false, false, false},
    {44, "Inventory Stock Status By Item", 5, 7, false, false, true, false, false},
    {45, "Inventory Stock Status By Vendor", 5, 7, false, false, true, false, false},
    {46, "Income Tax Summary", 5, 10, false, false, false, false, false},
    {47, "Inventory Valuation Summary", 5, 7, false, false, true, false, false},
    {48, "Physical Inventory Worksheet", 5, 7, false, false, true, true, false},
    {49, "Profit And Loss By Class", 5, 1, false, false, false, false, false},
    {50, "Profit And Loss By Job", 5, 1, false, false, false, false, false},
    {51, "Profit And Loss Prev Year Comp", 5, 1, false, false, false, false, false},
    {52, "Profit And Loss Standard", 5, 1, false, false, false, false, false},
    {53, "Profit And Loss YTD Comp", 5, 1, false, false, false, false, false},
    {54, "Purchase By Item Summary", 5, 6, false, false, false, false, false},
    {55, "Purchase By Vendor Summary", 5, 6, false, false, false, false, false},
    {56, "Sales By Customer Summary", 5, 3, false, false, false, false, false},
    {57, "Sales By Item Summary", 5, 3, false, false, false, false, false},
    {58, "Sales By Rep Summary", 5, 3, false, false, false, false, false},
    {59, "Sales Tax Liability", 5, 5, false, false, false, false, false},
    {60, "Sales Tax Revenue Summary", 5, 5, false, false, false, false, false},
    {61, "Trial Balance", 5, 10, false, false, false, false, false},
    {62, "Vendor Balance Summary", 5, 5, false, false, false, false, false},
    {63, "Job Estimates Vs Actuals Detail", 7, 4, false, true, false, false, true},
    {64, "Job Estimates Vs Actuals Summary", 7, 4, false, false, false, false, false},
    {65, "Job Profitability Detail", 7, 4, false, true, false, false, true},
    {66, "Job Profitability Summary", 7, 4, false, false, false, false, false},
    {67, "Item Estimates Vs Actuals", 7, 4, false, false, false, false, false},
    {68, "Item Profitability", 7, 4, false, false, false, false, false},
    {69, "Time By Item", 8, 4, false, false, false, false, false},
    {70, "Time By Job Detail", 8, 4, false, false, false, false, false},
    {71, "Time By Job Summary", 8, 4, false, false, false, false, false},
    {72, "Time By Name", 8, 4, false, false, false, false, false},
    {73, "Balance Sheet Budget Overview", 2, 11, false, false, false, false, false},
    {74, "Balance Sheet Budget Vs Actual", 2, 11, false, false, false, false, false},
    {75, "Profit And Loss Budget Overview", 2, 11, false, false, false, false, false},
    {76, "Profit And Loss Budget Performance", 2, 11, false, false, false, false, false},
    {77, "Profit And Loss Budget Vs Actual", 2, 11, false, false, false, false, false},
    {78, "Employee State Taxes Detail", 9, 8, false, false, false, false, false},
    {79, "Payroll Item Detail", 9, 8, false, false, false, false, false},
    {80, "Payroll Review Detail", 9, 8, false, false, false, false, false},
    {81, "Payroll Transaction Detail", 9, 8, false, false, false, false, false},
    {82, "Payroll Transactions By Payee", 9, 8, false, false, false, false, false},
    {83, "Employee Earnings Summary", 10, 8, false, false, false, false, false},
    {84, "Payroll Liability Balances", 10, 8, false, false, false, false, false},
    {85, "Payroll Summary", 10, 8, false, false, false, false, false},
    {86, "Open Sales Order By Customer", 6, 3, false, false, false, false, true},
    {87, "Open Sales Order By Item", 6, 3, false, false, false, false, true},
    {88, "Transaction Detail", 4, 13, false, false, false, false, true, "CustomTxnDetail"},
    {89, "Transaction Summary", 3, 13, false, false, false, false, false, "CustomSummary"},
};
static_assert(std::size(kReports) == 89);

}  // namespace

std::span<const EnumTableDef> BuiltInTables() { return kTables; }
std::span<const EnumRow> DoneStatusRows() { return kRowsDoneStatus; }
std::span<const ReportRow> ReportCatalogueRows() { return kReports; }

}  // namespace Pavimo60::detail
