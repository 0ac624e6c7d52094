/*
 * Gives names to two kinds of number: which enumeration table is meant, and which row within that
 * table. A code means something only together with its table, since the same small numbers recur
 * from one enum to the next. The display texts live in the row arrays of EnumTableData.cpp;
 * hand-written enums and their rows are separate lists to be changed together, while object types,
 * list types and table names are generated in both places from one catalogue by redefining its
 * macros before the include. The enums are unscoped with int beneath, so values convert to int
 * silently, their names share the Pavimo60 namespace, and a variable can hold a number that no
 * member names.
 */
#pragma once
// The numbered enumerations of the library: the number of each enumeration
// table (voEnumerationType) and the codes that the rows of each table carry.
// Codes are what clients pass and store; a table's row order is its own and
// is not the order of these members.
//
// qbEnumFileOpenMode, the enumeration of the empty table 13, is the request
// processor's FileOpenMode and is declared with the session.

#include "Pavimo60/enums/EnumReportTypes.h"

namespace Pavimo60 {

// The values run from 1 to 56 without gaps because value minus one is the index into
// BuiltInTables. Member names are not the tables' keys, so look a table up by number or by its
// real key, not by a key guessed from the name.
enum voEnumerationType : int {
  voeObjectState = 1,
  voeObjectType = 2,
  voeListType = 3,
  voeJobStatus = 4,
  voeDeliveryMethod = 5,
  voeItemType = 6,
  voeAccountType = 7,
  voeActiveStatus = 8,
  // Table 9 has no rows, although qbEnumTaxForm below defines codes. The number stays occupied so
  // that the tables after it keep their positions.
  voeTaxForm = 9,
  voeMonth = 10,
  voeOperator = 11,
  // Table 12 is empty; the rows that go with the voFields codes are in table 56, voeFieldNames.
  voeField = 12,
  voeFileOpenMode = 13,
  voeDateMacro = 14,
  voeTxnPaymentType = 15,
  voeTxnLineType = 16,
  voeGenderType = 17,
  voeEmployeeType = 18,
  voeWageType = 19,
  voeMatchType = 20,
  voePaidStatus = 21,
  voeWarnings = 22,
  voeTxnState = 23,
  voeCalculateChargesFrom = 24,
  voeAgingReportBasis = 25,
  voeSummaryReportBasis = 26,
  voePaySalesTax = 27,
  // The key of this table is "FirstDayOfWeek", not the name used here.
  voeDayOfWeek = 28,
  // This table has the key "TxnType", while voeTxnType, 33, has the key "Txn Types". The two
  // number the same transactions differently, so mixing them up gives wrong rows without an error.
  voeLinkedTxnType = 29,
  // The built-in entry for this table is empty because a report needs more than a code and a text:
  // its group, its type and several flags, which ReportRow holds.
  voeReport = 30,
  voeReportField = 31,
  voeReportDateMacro = 32,
  voeTxnType = 33,
  voeEntityType = 34,
  voeBillableStatus = 35,
  voeReportGroup = 36,
  voeReportCalendar = 37,
  voeReportRowColReturn = 38,
  voeReportColSortFields = 39,
  voeDataExtDataTypes = 40,
  voeClearedStatus = 41,
  voePayrollAccrualPeriod = 42,
  voePayrollPayFrequency = 43,
  voeReportAccountFilters = 44,
  voeReportBudgetCriterion = 45,
  voeReportBudgetSumColsByEnum = 46,
  voeReportBudgetSumRowsByEnum = 47,
  voeReportDetailLevelFilterEnum = 48,
  voeReportPostingStatusFilter = 49,
  voeCashFlowClassification = 50,
  voeSpecialAcountType = 51,
  voePayrollItemNonWage = 52,
  voeDataBaseTableName = 53,
  voeMenuConditions = 54,
  voeMenuNames = 55,
  // The highest table number. A new table takes the next one, and needs a matching entry at the
  // end of kTables and a higher count in the check there.
  voeFieldNames = 56,
};

enum voEnumObjectState : int {
  voObjectStateNew = 1,
  voObjectStateClean = 2,
  voObjectStateDirty = 3,
};

// The object types and table names are the catalogue's (RecordTypeRows.inc).
enum voEnumListObjectType : int {
// Keeps only the object part of each catalogue record and drops the table part and the rest. The
// part kept is itself a macro call, which expands to one enumerator or to nothing. PV_RECORD gets
// a different body for voEnumTableName below, so this definition must be gone by then.
#define PV_RECORD(table, object, ...) object
// Pastes the member name onto the prefix, so a row with member Customer and code 14 would become
// voObjectTypeCustomer = 14. The text and the optional tag fall into the variadic part and are
// ignored here. The rows of table 2 take their code from the same catalogue row, so enum and table
// cannot drift apart.
#define PV_OBJECT(member, code, ...) voObjectType##member = code,
// Expands to nothing, so a record written this way adds no enumerator. Naming the member again
// would define it twice in one enum and fail to compile.
#define PV_SHARED_OBJECT(member)
#define PV_NO_OBJECT
// Expands exactly like PV_OBJECT, so entries of both kinds become members of this enum.
#define PV_OBJECT_TYPE(member, code, ...) voObjectType##member = code,
#include "Pavimo60/catalogue/RecordTypeRows.inc"
};

// The list types are those of the Company's collections (RecordTypeRows.inc).
enum voEnumListType : int {
// Keeps only the list part of each collection entry; the property and the remaining arguments play
// no role in the enum.
#define PV_SLOT(property, list, ...) list
// The text is unused here, but table 3 reads it from the same entry together with the code.
#define PV_LIST(member, code, text) voList##member = code,
// Defines the member just as PV_LIST does, while the table's version of this macro expands to
// nothing. A valid voEnumListType value can therefore have no row in table 3, and a lookup by code
// has to allow for that.
#define PV_LIST_NO_ROW(member, code) voList##member = code,
#define PV_NO_LIST
#include "Pavimo60/catalogue/RecordTypeRows.inc"
};

// Starts at 0, and 0 has a row of its own, so a zero value means None and must not be treated as a
// missing code.
enum qbEnumJobStatus : int {
  qbJobStatusNone = 0,
  qbJobStatusPending = 1,
  qbJobStatusAwarded = 2,
  qbJobStatusInProgress = 3,
  qbJobStatusClosed = 4,
  qbJobStatusNotAwarded = 5,
};

enum qbEnumDeliveryMethod : int {
  // As with the job status, 0 is a real code with its own row here, whereas most of the enums
  // below begin at 1.
  qbDeliveryMethodNone = 0,
  qbDeliveryMethodPrint = 1,
  qbDeliveryMethodFax = 2,
  qbDeliveryMethodEmail = 3,
};

enum qbEnumItemType : int {
  qbItemService = 1,
  qbItemInventory = 2,
  qbItemNonInventory = 3,
  qbItemOtherCharge = 4,
  qbItemSubtotal = 5,
  qbItemGroup = 6,
  qbItemDiscount = 7,
  qbItemPayment = 8,
  qbItemSalesTax = 9,
  qbItemSalesTaxGroup = 10,
  qbItemAssembly = 11,
  qbItemFixedAsset = 12,
  // Has no row in table 6, whose codes end at 12, so there is no display text to find for it. It
  // also makes the member values unsuitable as a range for loops or array sizes.
  qbItemEmpty = 99,
};

enum qbEnumAccountType : int {
  qbAccountsPayable = 1,
  qbAccountsReceivable = 2,
  qbBank = 3,
  qbCostOfGoodsSold = 4,
  qbCreditCard = 5,
  qbEquity = 6,
  qbExpense = 7,
  qbFixedAsset = 8,
  qbIncome = 9,
  qbLongTermLiability = 10,
  qbOtherAsset = 11,
  qbOtherCurrentAsset = 12,
  qbOtherCurrentLiability = 13,
  qbOtherExpense = 14,
  qbOtherIncome = 15,
  qbNonPosting = 16,
};

// The row texts are "ActiveOnly", "InactiveOnly" and "All", so a value selects which records to
// include. Inactive is 2, not 0, so the value cannot be tested as a boolean.
enum qbEnumActiveStatus : int {
  qbStatusActive = 1,
  qbStatusInactive = 2,
  qbStatusAny = 3,
};

// Table 9 has no rows, so these codes have no display text among the built-in tables.
enum qbEnumTaxForm : int {
  qbTaxForm_1120 = 1,
  qbTaxForm_1120S = 2,
  qbTaxForm_1065 = 3,
  qbTaxForm_990 = 4,
  qbTaxForm_990PF = 5,
  qbTaxForm_990T = 6,
  qbTaxForm_1040 = 7,
  qbOther_None = 8,
};

// Counts January as 1, whereas tm_mon in the C library counts it as 0, so a month taken from there
// needs one added: tm_mon 11 is December, 12. The names carry no prefix and occupy short words
// such as May and March in the namespace.
enum qbEnumMonth : int {
  January = 1,
  February = 2,
  March = 3,
  April = 4,
  May = 5,
  June = 6,
  July = 7,
  August = 8,
  September = 9,
  October = 10,
  November = 11,
  December = 12,
};

enum qbEnumOperator : int {
  qbLessThan = 1,
  qbLessThanOrEqual = 2,
  qbEqual = 3,
  qbGreaterThan = 4,
  qbGreaterThanOrEqual = 5,
};

// These are the rows of table 14. The report date macros are a separate set, table 32, and codes
// must not be carried from one to the other.
enum qbEnumDateMacro : int {
  ThisWeekToDate = 1,
  ThisMonthToDate = 2,
  ThisFiscalQuarterToDate = 3,
  ThisFiscalYearToDate = 4,
  LastWeek = 5,
  LastMonth = 6,
  LastFiscalQuarter = 7,
  LastFiscalYear = 8,
};

// A numbering of its own: a credit memo is 2 here, 4 in qbEnumLinkedTxnType and 9 in
// qbEnumTxnType.
enum qbEnumTxnPaymentType : int {
  qbTxnPaymentInvoice = 1,
  qbTxnPaymentCreditMemo = 2,
  qbTxnPaymentJournalEntry = 3,
};

enum voEnumTxnLineType : int {
  voTxnLineExpense = 1,
  voTxnLineItem = 2,
  voTxnLineItemGroup = 3,
  voTxnLinePayment = 4,
};

enum qbEnumGenderType : int {
  Male = 1,
  Female = 2,
};

enum qbEnumEmployeeType : int {
  qbRegular = 1,
  qbOfficer = 2,
  qbStatutory = 3,
  qbOwner = 4,
};

enum qbEnumWageType : int {
  qbWageTypeHourlyRegular = 1,
  qbWageTypeHourlySick = 2,
  qbWageTypeHourlyVacation = 3,
  qbWageTypeSalaryRegular = 4,
  qbWageTypeSalarySick = 5,
  qbWageTypeSalaryVacation = 6,
  qbWageTypeBonus = 7,
  qbWageTypeCommission = 8,
  // Comes after bonus and commission, so the hourly types are 1, 2, 3 and 9. A test for the range
  // 1 to 3 would miss overtime.
  qbWageTypeHourlyOverTime = 9,
};

enum qbEnumMatchType : int {
  qbMatchStartsWith = 1,
  qbMatchContains = 2,
  qbMatchEndsWith = 3,
};

// All is 1 and paid is 2, so a nonzero value does not mean paid.
enum qbEnumPaidStatus : int {
  qbPaidStatusAll = 1,
  qbPaidStatusPaidOnly = 2,
  qbPaidStatusNotPaidOnly = 3,
};

enum voEnumWarning : int {
  voWarningItemHasExpenseAccount = 1,
  voWarningJournalEntryDebitCreditError = 2,
};

enum voEnumTxnState : int {
  voTxnStateActive = 1,
  voTxnStateVoided = 2,
  voTxnStateDeleted = 3,
};

enum voEnumCalculateChargesFrom : int {
  qbDueDate = 1,
  qbInvoiceOrBilledDate = 2,
};

enum voEnumAgingReportBasis : int {
  qbAgeFromDueDate = 1,
  qbAgeFromTxnDate = 2,
};

enum voEnumSummaryReportBasis : int {
  qbAccrual = 1,
  qbCash = 2,
};

// Not interchangeable with qbPayFrequencyType: monthly is 1 here and 5 there, quarterly 2 here and
// 6 there.
enum voEnumPaySalesTax : int {
  qbPayMonthly = 1,
  qbPayQuarterly = 2,
  qbPayAnnually = 3,
};

// The week starts with Monday as 1 and ends with Sunday as 7. The C library's tm_wday has Sunday
// as 0, so that one value must become 7, while 1 to 6 already agree.
enum voEnumDayOfWeek : int {
  Monday = 1,
  Tuesday = 2,
  Wednesday = 3,
  Thursday = 4,
  Friday = 5,
  Saturday = 6,
  Sunday = 7,
};

// Each type here also exists in qbEnumTxnType under another number, for example Invoice is 1 here
// and 13 there, so converting between the two needs a mapping, not a cast.
enum qbEnumLinkedTxnType : int {
  qbLinkedInvoice = 1,
  qbLinkedCharge = 2,
  qbLinkedCheck = 3,
  qbLinkedCreditMemo = 4,
  qbLinkedDeposit = 5,
  qbLinkedJournalEntry = 6,
  // The row text is "ReceivePayment"; the counterpart in qbEnumTxnType is qbTxnReceivePayment, 18.
  qbLinkedPayment = 7,
  qbLinkedEstimate = 8,
  qbLinkedBill = 9,
  qbLinkedBillPaymentCheck = 10,
  qbLinkedBillPaymentCreditCard = 11,
  qbLinkedCreditCardCharge = 12,
  qbLinkedCreditCardCredit = 13,
  qbLinkedInventoryAdjustment = 14,
  qbLinkedLiabilityAdjustment = 15,
  qbLinkedPurchaseOrder = 16,
  qbLinkedSalesReceipt = 17,
  qbLinkedSalesTaxPaymentCheck = 18,
  qbLinkedTimeTracking = 19,
  qbLinkedTransfer = 20,
  qbLinkedVendorCredit = 21,
  qbLinkedItemReceipt = 22,
  qbLinkedSalesOrder = 23,
  qbLinkedARRefundCreditCard = 24,
};

enum qbEnumTxnType : int {
  // Stands for no single transaction type, so code that needs one has to exclude it; the actual
  // types begin at 2.
  qbTxnAll = 1,
  qbTxnBill = 2,
  qbTxnBillPaymentCheck = 3,
  qbTxnBillPaymentCreditCard = 4,
  qbTxnCharge = 5,
  qbTxnCheck = 6,
  qbTxnCreditCardCharge = 7,
  qbTxnCreditCardCredit = 8,
  qbTxnCreditMemo = 9,
  qbTxnDeposit = 10,
  qbTxnEstimate = 11,
  qbTxnInventoryAdjustment = 12,
  qbTxnInvoice = 13,
  qbTxnItemReceipt = 14,
  qbTxnJournalEntry = 15,
  qbTxnLiabilityAdjustment = 16,
  qbTxnPurchaseOrder = 17,
  qbTxnReceivePayment = 18,
  qbTxnSalesOrder = 19,
  qbTxnSalesReceipt = 20,
  qbTxnSalesTaxPaymentCheck = 21,
  qbTxnTransfer = 22,
  qbTxnVendorCredit = 23,
  // Codes 2 to 23 follow the alphabetical order of their texts, and from here on they do not.
  // Clients store codes, so a new type takes the next free number instead of being sorted in.
  qbTxnTimeTracking = 24,
  qbTxnARRefundCreditCard = 25,
  // This and the three codes after it have no counterpart in qbEnumLinkedTxnType, so a mapping to
  // that enum must handle them separately.
  qbTxnBuildAssembly = 26,
  qbTxnPaycheck = 27,
  qbTxnPayrollLiabilityCheck = 28,
  qbTxnYTDAdjustment = 29,
};

// These are not object types: a customer is 1 here but 14 in the object-type table.
enum qbEnumEntityType : int {
  qbCustomer = 1,
  qbEmployee = 2,
  qbOtherName = 3,
  qbVendor = 4,
};

enum qbEnumBillableStatus : int {
  qbBillStatusBillable = 1,
  qbBillStatusNotBillable = 2,
  qbBillStatusHasBeenBilled = 3,
};

// ReportRow stores this code in an 8-bit signed field, which sets an upper limit of 127.
enum qbEnumReportGroups : int {
  qbRptGrpCompanyAndFinancial = 1,
  // The row text deliberately spells the word differently from this name, so the text must be read
  // from the table and not built from the member name.
  qbRptGrpCustomersAndReceivables = 2,
  qbRptGrpSales = 3,
  qbRptGrpJobsAndTime = 4,
  qbRptGrpVendorsAndPayables = 5,
  qbRptGrpPurchases = 6,
  qbRptGrpInventory = 7,
  qbRptGrpEmployeesAndPayroll = 8,
  qbRptGrpBanking = 9,
  qbRptGrpAccountantAndTaxes = 10,
  qbRptGrpBudgetsAndForecasts = 11,
  qbRptGrpList = 12,
  qbRptGrpCustom = 13,
};

enum qbEnumReportCalendar : int {
  qbReportCalendarFiscalYear = 1,
  qbReportCalendarCalendarYear = 2,
  qbReportCalendarTaxYear = 3,
};

// Only code 1 has a similar meaning in qbEnumActiveStatus; 2 is non-zero here and inactive there.
enum qbEnumReportReturnRowCol : int {
  qbReportReturnActiveOnly = 1,
  qbReportReturnNonZero = 2,
  qbReportReturnAll = 3,
};

enum qbEnumReportColSortFields : int {
  qbRptColSortAccount = 1,
  qbRptColSortBalanceSheet = 2,
  qbRptColSortClass = 3,
  qbRptColSortCustomer = 4,
  qbRptColSortCustomerType = 5,
  // The lower-case ending, shared with the month and year members, belongs to the name, and C++
  // names are case-sensitive.
  qbRptColSortday = 6,
  qbRptColSortEmployee = 7,
  qbRptColSortFourWeek = 8,
  qbRptColSortHalfMonth = 9,
  qbRptColSortIncomeStatement = 10,
  qbRptColSortItemDetail = 11,
  qbRptColSortItemType = 12,
  qbRptColSortmonth = 13,
  qbRptColSortPayee = 14,
  qbRptColSortPaymentMethod = 15,
  qbRptColSortPayrollItemDetail = 16,
  qbRptColSortPayrollYtdDetail = 17,
  qbRptColSortQuarter = 18,
  qbRptColSortSalesRep = 19,
  qbRptColSortSalesTaxCode = 20,
  qbRptColSortShipMethod = 21,
  qbRptColSortTerms = 22,
  qbRptColSortTotalOnly = 23,
  qbRptColSortTwoWeek = 24,
  qbRptColSortVendor = 25,
  qbRptColSortVendorType = 26,
  qbRptColSortWeek = 27,
  qbRptColSortyear = 28,
};

// The part of each name after qbDataExtType is exactly the text of its row in table 40.
enum qbEnumDataExtDataType : int {
  qbDataExtTypeINTTYPE = 1,
  qbDataExtTypeAMTTYPE = 2,
  qbDataExtTypePRICETYPE = 3,
  qbDataExtTypeQUANTYPE = 4,
  qbDataExtTypePERCENTTYPE = 5,
  qbDataExtTypeDATETIMETYPE = 6,
  qbDataExtTypeSTR255TYPE = 7,
  qbDataExtTypeSTR1024TYPE = 8,
};

enum qbClearedStatusType : int {
  qbClearedStatusCleared = 1,
  qbClearedStatusNotCleared = 2,
  qbClearedStatusPending = 3,
};

enum qbPayrollAccrualPeriodType : int {
  qbPayrollAccrualPeriodBeginningOfYear = 1,
  qbPayrollAccrualPeriodEveryPaycheck = 2,
  qbPayrollAccrualPeriodEveryHourOnPaycheck = 3,
};

enum qbPayFrequencyType : int {
  qbPayFrequencyDaily = 1,
  qbPayFrequencyWeekly = 2,
  qbPayFrequencyBiweekly = 3,
  qbPayFrequencySemimonthly = 4,
  qbPayFrequencyMonthly = 5,
  qbPayFrequencyQuarterly = 6,
  qbPayFrequencyYearly = 7,
};

// These select accounts for a report and are numbered apart from qbEnumAccountType: Bank is 9 here
// and 3 there. Several cover more than one account type, such as qbRptBankAndUF, so they have no
// single equivalent in that enum.
enum qbEnumReportAccountFilters : int {
  qbRptAccountsPayable = 1,
  qbRptAccountsReceivable = 2,
  qbRptAllowedFor1099 = 3,
  qbRptAPAndSalesTax = 4,
  qbRptAPOrCreditCard = 5,
  qbRptARAndAP = 6,
  qbRptAsset = 7,
  qbRptBalanceSheet = 8,
  qbRptBank = 9,
  qbRptBankAndARAndAPAndUF = 10,
  qbRptBankAndUF = 11,
  qbRptCostOfSales = 12,
  qbRptCreditCard = 13,
  qbRptCurrentAsset = 14,
  qbRptCurrentAssetAndExpense = 15,
  qbRptCurrentLiability = 16,
  qbRptEquity = 17,
  qbRptEquityAndIncomeAndExpense = 18,
  qbRptExpenseAndOtherExpense = 19,
  qbRptFixedAsset = 20,
  qbRptIncomeAndExpense = 21,
  qbRptIncomeAndOtherIncome = 22,
  qbRptLiability = 23,
  qbRptLiabilityAndEquity = 24,
  qbRptLongTermLiability = 25,
  qbRptNonPosting = 26,
  qbRptOrdinaryExpense = 27,
  qbRptOrdinaryIncome = 28,
  qbRptOrdinaryIncomeAndCOGS = 29,
  qbRptOrdinaryIncomeAndExpense = 30,
  qbRptOtherAsset = 31,
  qbRptOtherCurrentAsset = 32,
  qbRptOtherCurrentLiability = 33,
  qbRptOtherExpense = 34,
  qbRptOtherIncome = 35,
  qbRptOtherIncomeOrExpense = 36,
};

enum qbEnumReportBudgetCriterion : int {
  qbRptBudgetCriterionAccounts = 1,
  qbRptBudgetCriterionAccountsAndClasses = 2,
  qbRptBudgetCriterionAccountsAndCustomers = 3,
};

enum qbEnumReportBudgetSummarizeColsBy : int {
  qbRptBudgetColsByDate = 1,
  qbRptBudgetColsByClass = 2,
  qbRptBudgetColsByCustomer = 3,
};

// Codes 2 and 3 mean class and customer for both rows and columns, but 1 is account here and date
// in qbEnumReportBudgetSummarizeColsBy.
enum qbEnumReportBudgetSummarizeRowsBy : int {
  qbRptBudgetRowsByAccount = 1,
  qbRptBudgetRowsByClass = 2,
  qbRptBudgetRowsByCustomer = 3,
};

enum qbEnumReportDetailLevelFilter : int {
  qbReportDetailAll = 1,
  qbReportDetailSummaryOnly = 2,
  qbReportDetailAllExceptSummary = 3,
};

enum qbEnumReportPostingStatusFilter : int {
  qbReportPostingStatusEither = 1,
  // The row text for this code contains a space in the middle of the word, and clients match on it
  // as it stands.
  qbReportPostingStatusNonPosting = 2,
  qbReportPostingStatusPosting = 3,
};

enum qbEnumCashFlowClassification : int {
  // None is 1 and differs from qbCashFlowNotApplicable, 5; 0 is not a code of this enum.
  qbCashFlowNone = 1,
  qbCashFlowOperating = 2,
  qbCashFlowInvesting = 3,
  qbCashFlowFinancing = 4,
  qbCashFlowNotApplicable = 5,
};

// Codes 1, 2 and 4 happen to mean the same as in qbEnumAccountType, but the rest do not: 3 is Bank
// there and qbSpecialAccountTypeCondenseItemAdjustmentExpenses here. A few matching values are no
// reason to cast between the two.
enum qbEnumSpecialAccountType : int {
  qbSpecialAccountTypeAccountsPayable = 1,
  qbSpecialAccountTypeAccountsReceivable = 2,
  qbSpecialAccountTypeCondenseItemAdjustmentExpenses = 3,
  qbSpecialAccountTypeCostOfGoodsSold = 4,
  qbSpecialAccountTypeDirectDepositLiabilities = 5,
  qbSpecialAccountTypeEstimates = 6,
  qbSpecialAccountTypeInventoryAssets = 7,
  qbSpecialAccountTypeOpeningBalanceEquity = 8,
  qbSpecialAccountTypePayrollExpenses = 9,
  qbSpecialAccountTypePayrollLiabilities = 10,
  qbSpecialAccountTypePurchaseOrders = 11,
  qbSpecialAccountTypeRetainedEarnings = 12,
  qbSpecialAccountTypeSalesOrders = 13,
  qbSpecialAccountTypeSalesTaxPayable = 14,
  qbSpecialAccountTypeUncategorizedExpenses = 15,
  qbSpecialAccountTypeUncategorizedIncome = 16,
  qbSpecialAccountTypeUndepositedFunds = 17,
};

enum qbEnumNonWageType : int {
  qbNonWageAddition = 1,
  qbNonWageDeduction = 2,
  // The row text is just "Contribution", without the word Company.
  qbNonWageCompanyContribution = 3,
  qbNonWageTax = 4,
  qbNonWageDirectDeposit = 5,
};

enum voEnumTableName : int {
// Now picks the table part of the same catalogue records from which voEnumListObjectType took the
// object part.
#define PV_RECORD(table, object, ...) table
// The text and any tag are dropped, as for the object types, and table 53 gets its rows from the
// same entries, so the codes agree.
#define PV_TABLE(member, code, ...) voTableName##member = code,
#include "Pavimo60/catalogue/RecordTypeRows.inc"
};

// Consecutive numbers, not bit flags: combining qbMnuMultiUserMode, 1, and qbMnuHasCustomers, 2,
// with a bitwise or gives 3, which is qbMnuHasVendors. Several conditions have to be kept as
// separate values.
enum qbMnuConditions : int {
  qbMnuMultiUserMode = 1,
  qbMnuHasCustomers = 2,
  qbMnuHasVendors = 3,
  qbMnuInventoryEnabled = 4,
  qbMnuClassesEnabled = 5,
  qbMnuPayrollEnabled = 6,
  qbMnuTimeTrackingEnabled = 7,
  qbMnuPriceLevelsEnabled = 8,
  qbMnuAssemblyItemsEnabled = 9,
  qbMnuSalesOrdersEnabled = 10,
  qbMnuEstimatesEnabled = 11,
  qbMnuSalesTaxEnabled = 12,
  qbMnuIsAccountantCopy = 13,
  qbMnuAccountantCopyExists = 14,
};

enum qbMnuNames : int {
  qbMnuFile = 1,
  qbMnuCompany = 2,
  qbMnuCustomers = 3,
  qbMnuVendors = 4,
  qbMnuEmployees = 5,
  qbMnuBanking = 6,
};

// The codes have gaps, such as 101, 116 and 117, so a code is not a position in table 56: code 100
// is at index 14 there and code 200 at index 31. Rows have to be found by comparing codes.
enum voFields : int {
  voFldFullName = 1,
  voFldListId = 2,
  // The one field whose row sets its own tag, "SalesDesc"; the other rows of table 56 leave the
  // tag empty and so use the collection key.
  voFldItemSalesDesc = 3,
  voFldItemType = 4,
  voFldTxnId = 5,
  voFldIsActive = 6,
  voFldCustom1 = 7,
  voFldCustom2 = 8,
  voFldCustom3 = 9,
  voFldCustom4 = 10,
  voFldCustom5 = 11,
  voFldCustom6 = 12,
  voFldCustom7 = 13,
  voFldName = 14,
  // Has no row in table 56, which goes from 14 straight to 100, so a lookup by this code finds no
  // display text there.
  voFldEntityType = 15,
  voFldCustCompanyName = 100,
  voFldCustSalutation = 102,
  voFldCustFirstName = 103,
  voFldCustLastName = 104,
  voFldCustPhone = 105,
  voFldCustAltPhone = 106,
  voFldCustFax = 107,
  voFldCustEmail = 108,
  voFldCustContact = 109,
  voFldCustAltContact = 110,
  voFldCustType = 111,
  voFldCustTerms = 112,
  voFldCustSalesRep = 113,
  voFldCustBalance = 114,
  voFldCustTotalBalance = 115,
  voFldCustResaleNumber = 118,
  voFldCustAccountNumber = 119,
  // Like voFldEntityType, this code is defined without a row; the rows pass from 119 to 200.
  voFldCustBillToAddress = 120,
  voFldItemOnHand = 200,
  voFldItemOnSalesOrder = 201,
  voFldItemOnOrder = 202,
  voFldItemPrice = 203,
};

// Has no number in voEnumerationType; its rows come from DoneStatusRows instead of BuiltInTables.
enum qbEnumDoneStatus : int {
  qbDoneStatusAll = 1,
  qbDoneStatusDoneOnly = 2,
  qbDoneStatusNotDoneOnly = 3,
};

// The query family of a report of the catalogue.
enum qbEnumReportType : int {
  // These codes have no numbered table and so no display texts. ReportRow keeps them in an 8-bit
  // signed field, reportType, so new codes must not exceed 127.
  ReportTypeAging = 1,
  ReportTypeBudget = 2,
  ReportTypeCustomSummary = 3,
  ReportTypeCustomDetail = 4,
  ReportTypeGeneralSummary = 5,
  ReportTypeGeneralDetail = 6,
  ReportTypeJob = 7,
  ReportTypeTime = 8,
  ReportTypePayrollDetail = 9,
  ReportTypePayrollSummary = 10,
};

}  // namespace Pavimo60
