// The built-in enumeration tables and the report catalogue, as a thread sees
// them after the start-up: sizes, rows at both ends and at the places where
// positions and codes part, the conversions, and the catalogue's contract.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Pavimo60/enums/Enumerations.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/enums/rptDescriptor.h"

namespace Pavimo60 {
namespace {

using namespace modQBObjLib;

// Raised by the conversions that start from a code; kInvalidString belongs to those that start
// from a text or a tag.
constexpr platform::ErrNum kInvalidValue = platform::HResult(0x800403EFu);
constexpr platform::ErrNum kInvalidString = platform::HResult(0x800403F0u);

// Starts the library on the test's thread before each test body. Without that the thread has no
// tables and EnumTable raises an error.
class EnumTables : public ::testing::Test {
 protected:
  void SetUp() override { EnsureLibraryStarted(); }
};

// Expects `body` to raise `number` with Source "Pavimo" and `description`.
template <class F>
void ExpectPavimoError(F&& body, platform::ErrNum number, const char* description) {
  try {
    body();
    // Reached only when the body returned normally, since a raised error goes straight to the
    // handler.
    ADD_FAILURE() << "no error raised";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, number);
    EXPECT_EQ(e.Source, "Pavimo");
    EXPECT_EQ(e.Description, description);
  }
}
// Both conversions that start from a code must refuse the pair. The trace names code and table in
// the failure text, which would otherwise point only into the shared helper.
void ExpectBadValue(std::int32_t code, std::int32_t table) {
  SCOPED_TRACE("code " + std::to_string(code) + " table " + std::to_string(table));
  ExpectPavimoError([&] { EnumToText(code, table); }, kInvalidValue,
                    "An invalid enumeration value was supplied.");
  ExpectPavimoError([&] { EnumToXMLTag(code, table); }, kInvalidValue,
                    "An invalid enumeration value was supplied.");
}
void ExpectBadString(std::string_view text, std::int32_t table, bool asTag) {
  SCOPED_TRACE(std::string(asTag ? "tag " : "text ") + std::string(text) + " table " + std::to_string(table));
  // Only the branch chosen by asTag is evaluated, so a single lookup runs and the error can come
  // from no other.
  ExpectPavimoError([&] { asTag ? XMLTagToEnum(text, table) : TextToEnum(text, table); },
                    kInvalidString, "An invalid enumeration string was supplied.");
}

TEST_F(EnumTables, EveryTableHasItsKeyAndRowCount) {
  // Rows per table 1..56 as the tables give them (-1: the tables of record
  // types, held row by row below); table 30 holds the report descriptors.
  constexpr int kRows[56] = {3,  -1, -1, 6,  4, 12, 16, 3, 0, 12, 5,  0,  0,  8, 3,  4,  2,  4, 9,
                             3,  3,  2,  3,  2, 2,  2,  3, 7, 24, 89, 108, 25, 29, 4, 3, 13, 3, 3,
                             28, 8,  3,  3,  7, 36, 3,  3, 3, 3,  3,  5,  17, 5, -1, 14, 6, 35};
  auto all = ThreadEnumerations();
  // Stops the test when the size is wrong, because the loop below fetches positions 1 to 56 and a
  // missing one would raise.
  ASSERT_EQ(all->Count(), 56);
  for (int n = 1; n <= 56; ++n) {
    auto table = all->Item(n);
    // The -1 entries skip only the row count; those tables still go through the identity check and
    // the full walk below.
    if (kRows[n - 1] >= 0) {
      EXPECT_EQ(table->Count(), kRows[n - 1]) << "table " << n;
    }
    // Shared pointers are compared, so EnumTable(n) must hand out the very table the collection
    // holds at position n. A copy with equal rows would fail, and rows added to it would be lost
    // to other readers.
    EXPECT_EQ(table, EnumTable(n)) << "table " << n;
    // Reading every value builds the table; a duplicate key would raise here.
    int seen = 0;
    // Adds 1 for each value that is not null, so a null entry leaves the sum short of Count().
    for (const auto& v : *table) seen += v != nullptr;
    EXPECT_EQ(seen, table->Count());
  }

  // Unlike the keys of values, the keys of the tables keep their blanks, as in "Pay Periods". A
  // table's position in this collection is also its number.
  EXPECT_EQ(all->KeyAt(1), "ObjectState");
  EXPECT_EQ(all->KeyAt(28), "FirstDayOfWeek");
  EXPECT_EQ(all->KeyAt(29), "TxnType");
  EXPECT_EQ(all->KeyAt(30), "ReportTypes");
  EXPECT_EQ(all->KeyAt(38), "Report Row/Col Returns");
  EXPECT_EQ(all->KeyAt(43), "Pay Periods");
  EXPECT_EQ(all->KeyAt(52), "Payroll Items Non-Wage");
  EXPECT_EQ(all->KeyAt(56), "Field Names");
  // Positions run from 1 to 56, so 57 and 0 are the first misses on either side.
  EXPECT_THROW(all->Item(57), platform::ComponentError);
  EXPECT_THROW(all->Item(0), platform::ComponentError);
}

// Tables 2, 3 and 53 name the record types: every row, in its order, with
// its code, display text and tag as the tables of object types, lists and
// database table names give them.
TEST_F(EnumTables, ObjectListAndTableNameRowsOneByOne) {
  // One expected row. storedTag stays empty where the tag should be the text without its blanks,
  // and is filled only where the table stores a different one.
  struct Row {
    int code;
    const char* text;
    const char* storedTag = "";
  };
  // Listed in table order, which is not code order: Customer with code 14 comes before Class with
  // code 13. Sorting this list by code would break the position checks below.
  const std::vector<Row> objectTypes = {
      {1, "Account"}, {2, "SalesTaxCode"}, {3, "ItemService"}, {4, "ItemInventory"}, {5, "ItemNonInventory"},
      {6, "ItemOtherCharge"}, {7, "ItemSubtotal"}, {8, "ItemGroup"}, {9, "ItemDiscount"}, {10, "ItemPayment"},
      {11, "ItemSalesTax"}, {12, "ItemSalesTaxGroup"}, {14, "Customer"}, {13, "Class"}, {15, "PaymentMethod"},
      {16, "CustomerType"}, {17, "JobType"}, {18, "VendorType"}, {19, "ShipMethod"}, {20, "Vendor"},
      {21, "OtherName"}, {22, "JournalEntry"}, {23, "Bill"}, {24, "StandardTerms"}, {25, "DateDrivenTerms"},
      {26, "Employee"}, {27, "Check"}, {28, "SalesRep"}, {29, "PurchaseOrder"}, {30, "CustomerMsg"},
      {31, "ToDo"}, {32, "VendorCredit"}, {33, "CreditCardCharge"}, {34, "CreditCardCredit"},
      {35, "TimeTracking"}, {36, "Invoice"}, {37, "PayrollItemWage"}, {38, "SalesReceipt"}, {39, "CreditMemo"},
      {40, "Estimate"}, {41, "ReceivePayment"}, {42, "BillPayment", "BillPaymentCheck"},
      {43, "ReceivePaymentToDeposit"}, {44, "Deposit"}, {45, "Item"}, {46, "DataExtDef"}, {47, "DataExt"},
      {48, "Charge"}, {49, "ItemInventoryAssembly"}, {50, "InventoryAdjustment"}, {51, "SalesTaxPaymentCheck"},
      {52, "SalesOrder"}, {53, "Currency"}, {54, "TaxCodes"}, {55, "Template"}, {56, "Company"},
      {57, "Entity"}, {58, "Terms"}, {59, "ItemReceipt"}, {60, "PayrollItemNonWage"}, {61, "ItemFixedAsset"},
      {62, "UIExtensionSubscription"}, {63, "UIEventSubscription"}, {64, "PriceLevel"},
      {65, "DataEventSubscription"}, {66, "ARRefundCreditCard"}, {67, "Vehicle"}, {68, "VehicleMileage"},
      {69, "BuildAssembly"}, {70, "UnitOfMeasureSet"}, {71, "BillingRate"},};
  // Codes 12 and 25 do not occur, and the last two rows have the codes 54 and 26. From the twelfth
  // row on, position and code therefore differ: position 12 is code 13, and position 24 is code
  // 54.
  const std::vector<Row> listTypes = {
      {1, "Account"}, {2, "Sales Tax Code"}, {3, "Vendor"}, {4, "Item"}, {5, "Customer"}, {6, "Customer Type"},
      {7, "Job Type"}, {8, "Vendor Type"}, {9, "Ship Method"}, {10, "Class"}, {11, "Payment Method"},
      {13, "Entity"}, {14, "Journal Entry"}, {15, "Terms"}, {16, "Sales Rep"}, {17, "Other Name"},
      {18, "Bill"}, {19, "Employee"}, {20, "Customer Message"}, {21, "ToDo"}, {22, "Payroll Item Wage"},
      {23, "Template"}, {24, "Payroll Item Non Wage"}, {54, "Tax Codes"}, {26, "Currencies"},};
  // Close to the object types but not interchangeable with them: code 43 is Deposit here and
  // ReceivePaymentToDeposit there, and code 30 reads CustomerMessage here and CustomerMsg there. A
  // code has a meaning only together with its table.
  const std::vector<Row> tableNames = {
      {1, "Account"}, {2, "SalesTaxCode"}, {3, "ItemService"}, {4, "ItemInventory"}, {5, "ItemNonInventory"},
      {6, "ItemOtherCharge"}, {7, "ItemSubtotal"}, {8, "ItemGroup"}, {9, "ItemDiscount"}, {10, "ItemPayment"},
      {11, "ItemSalesTax"}, {12, "ItemSalesTaxGroup"}, {14, "Customer"}, {13, "Class"}, {15, "PaymentMethod"},
      {16, "CustomerType"}, {17, "JobType"}, {18, "VendorType"}, {19, "ShipMethod"}, {20, "Vendor"},
      {21, "OtherName"}, {22, "JournalEntry"}, {23, "Bill"}, {24, "StandardTerms"}, {25, "DateDrivenTerms"},
      {26, "Employee"}, {27, "Check"}, {28, "SalesRep"}, {29, "PurchaseOrder"}, {30, "CustomerMessage"},
      {31, "ToDo"}, {32, "VendorCredit"}, {33, "CreditCardCharge"}, {34, "CreditCardCredit"},
      {35, "TimeTracking"}, {36, "Invoice"}, {37, "PayrollItemWage"}, {38, "SalesReceipt"}, {39, "CreditMemo"},
      {40, "Estimate"}, {41, "ReceivePayment"}, {42, "BillPayment"}, {43, "Deposit"}, {44, "Items"},
      {45, "Entity"}, {46, "Terms"}, {47, "Charge"}, {48, "ItemInventoryAssembly"},
      {49, "InventoryAdjustment"}, {50, "ReceivePaymentToDeposit"}, {51, "SalesTaxPaymentCheck"},
      {52, "SalesOrder"}, {53, "PayrollItemNonWage"}, {54, "ItemFixedAsset"}, {55, "ItemReceipt"},
      {56, "Template"}, {57, "PriceLevel"}, {58, "BillPaymentCheck"}, {59, "BillPaymentCreditCard"},
      {60, "ARRefundCreditCard"}, {61, "BuildAssembly"}, {62, "Vehicle"}, {63, "VehicleMileage"},
      {64, "CustomFieldDefinitions", "DataExtDef"}, {65, "Currency"}, {66, "UnitOfMeasureSet"},
      {67, "Company"}, {68, "BillingRate"}, {69, "Transaction"}, {70, "InventorySite"}, {71, "ItemSites"},
      {72, "TransferInventory"},};
  // The pairs carry pointers, so the row lists are not copied into the loop's initializer list.
  for (auto [table, want] : {std::pair{voeObjectType, &objectTypes}, std::pair{voeListType, &listTypes},
                             std::pair{voeDataBaseTableName, &tableNames}}) {
    auto t = EnumTable(table);
    // Must stop the test on a mismatch: with a shorter table the loop would ask for positions that
    // do not exist.
    ASSERT_EQ(t->Count(), int(want->size())) << "table " << table;
    for (std::size_t i = 0; i < want->size(); ++i) {
      const Row& r = (*want)[i];
      SCOPED_TRACE("table " + std::to_string(table) + " position " + std::to_string(i + 1));
      // The list counts from 0 and the table from 1.
      auto v = t->Item(int(i + 1));
      EXPECT_EQ(v->Code(), r.code);
      EXPECT_EQ(v->Description(), r.text);
      std::string key = r.text;
      // The key is worked out here without calling MakeCollectionKey, so a mistake in the
      // library's own rule would show up as a difference.
      std::erase(key, ' ');
      // "Sales Tax Code" has no stored tag and must give "SalesTaxCode"; object type 42 must give
      // its stored "BillPaymentCheck" and not "BillPayment".
      EXPECT_EQ(v->XMLTag(), *r.storedTag ? std::string(r.storedTag) : key);
    }
  }
}

TEST_F(EnumTables, RowsAtBothEndsAndWherePositionsAndCodesPart) {
  struct Case {
    int table, position, code;
    const char* text;
  };
  // The first and last row of each table that has rows, plus rows around the places where code and
  // position separate. In table 31 position 17 has code 17, position 18 has code 104 and position
  // 19 has code 18. Tables 9, 12 and 13 are absent because they are empty.
  const Case cases[] = {
      {1, 1, 1, "New"}, {1, 3, 3, "Dirty"},
      {2, 1, 1, "Account"}, {2, 13, 14, "Customer"}, {2, 14, 13, "Class"}, {2, 42, 42, "BillPayment"},
      {2, 71, 71, "BillingRate"},
      {3, 1, 1, "Account"}, {3, 11, 11, "Payment Method"}, {3, 12, 13, "Entity"},
      {3, 23, 24, "Payroll Item Non Wage"}, {3, 24, 54, "Tax Codes"}, {3, 25, 26, "Currencies"},
      {4, 1, 0, "None"}, {4, 2, 1, "Pending"}, {4, 6, 5, "Not Awarded"},
      {5, 1, 0, ""}, {5, 4, 3, "Email"},
      {6, 1, 1, "Service"}, {6, 12, 12, "Fixed Asset"},
      {7, 1, 1, "Accounts Payable"}, {7, 16, 16, "Non Posting"},
      {8, 1, 1, "ActiveOnly"}, {8, 3, 3, "All"},
      {10, 1, 1, "January"}, {10, 12, 12, "December"},
      {11, 1, 1, "LessThan"}, {11, 5, 5, "GreaterThanEqual"},
      {14, 1, 1, "This Week To Date"}, {14, 8, 8, "Last Fiscal Year"},
      {15, 1, 1, "Invoice"}, {15, 3, 3, "JournalEntry"},
      {16, 1, 1, "Expense"}, {16, 4, 4, "Payment"},
      {17, 1, 1, "Male"}, {17, 2, 2, "Female"},
      {18, 1, 1, "Regular"}, {18, 4, 4, "Owner"},
      {19, 1, 1, "Hourly Regular"}, {19, 9, 9, "Hourly Overtime"},
      {20, 1, 1, "Starts With"}, {20, 3, 3, "Ends With"},
      {21, 1, 1, "All"}, {21, 3, 3, "Not Paid Only"},
      {22, 1, 1, "This item is associated with an expense account"},
      {22, 2, 2, "This JournalEntryLine is out of order. All DebitLines must come first, followed by all CreditLines."},
      {23, 1, 1, "Active"}, {23, 3, 3, "Deleted"},
      {24, 1, 1, "DueDate"}, {24, 2, 2, "InvoiceOrBilledDate"},
      {25, 1, 1, "AgeFromDueDate"}, {25, 2, 2, "AgeFromTransactionDate"},
      {26, 1, 1, "Accrual"}, {26, 2, 2, "Cash"},
      {27, 1, 1, "Monthly"}, {27, 3, 3, "Annually"},
      {28, 1, 1, "Monday"}, {28, 7, 7, "Sunday"},
      {29, 1, 1, "Invoice"}, {29, 24, 24, "ARRefundCreditCard"},
      {30, 1, 1, "1099 Detail"}, {30, 17, 17, "Open Purchase Orders"}, {30, 89, 89, "Transaction Summary"},
      {31, 1, 1, "Account"}, {31, 17, 17, "Debit"}, {31, 18, 104, "Delivery Date"}, {31, 19, 18, "Due Date"},
      {31, 27, 26, "Last Modified By"}, {31, 28, 108, "Latest Or Prior State"}, {31, 38, 117, "Name Zip"},
      {31, 55, 126, "Sales Tax Code"}, {31, 66, 200, "Tax Line"}, {31, 70, 56, "Fld Txn Line"},
      {31, 75, 61, "Wage Base Tips"}, {31, 76, 62, "Cleared Status"}, {31, 108, 94, "Unit Of Measure Unit"},
      {32, 1, 1, "All"}, {32, 25, 25, "Custom"},
      {33, 1, 1, "All"}, {33, 29, 29, "YTD Adjustment"},
      {34, 1, 1, "Customer"}, {34, 4, 4, "Vendor"},
      {35, 1, 1, "Billable"}, {35, 3, 3, "HasBeenBilled"},
      {36, 1, 1, "Company & Financial"}, {36, 2, 2, "Customers & Recievables"}, {36, 13, 13, "Custom"},
      {37, 1, 1, "Fiscal Year"}, {37, 3, 3, "Tax Year"},
      {38, 1, 1, "Active Only"}, {38, 3, 3, "All"},
      {39, 1, 1, "Account"}, {39, 17, 17, "Payroll Ytd Detail"}, {39, 28, 28, "Year"},
      {40, 1, 1, "INTTYPE"}, {40, 8, 8, "STR1024TYPE"},
      {41, 1, 1, "Cleared"}, {41, 3, 3, "Pending"},
      {42, 1, 1, "Beginning Of Year"}, {42, 3, 3, "Every Hour On Paycheck"},
      {43, 1, 1, "Daily"}, {43, 7, 7, "Yearly"},
      {44, 1, 1, "Accounts Payable"}, {44, 10, 10, "Bank And AR And AP And UF"}, {44, 36, 36, "Other Income Or Expense"},
      {45, 1, 1, "Accounts"}, {45, 3, 3, "AccountsAndCustomers"},
      {46, 1, 1, "Date"}, {46, 3, 3, "Customer"},
      {47, 1, 1, "Account"}, {47, 3, 3, "Customer"},
      {48, 1, 1, "All"}, {48, 3, 3, "All Except Summary"},
      {49, 1, 1, "Either"}, {49, 2, 2, "NonP osting"}, {49, 3, 3, "Posting"},
      {50, 1, 1, "None"}, {50, 5, 5, "Not Applicable"},
      {51, 1, 1, "AccountsPayable"}, {51, 17, 17, "UndepositedFunds"},
      {52, 1, 1, "Addition"}, {52, 3, 3, "Contribution"}, {52, 5, 5, "Direct Deposit"},
      {53, 1, 1, "Account"}, {53, 13, 14, "Customer"}, {53, 14, 13, "Class"}, {53, 44, 44, "Items"},
      {53, 64, 64, "CustomFieldDefinitions"}, {53, 72, 72, "TransferInventory"},
      {54, 1, 1, "MultiUserMode"}, {54, 14, 14, "AccountantCopyExists"},
      {55, 1, 1, "File"}, {55, 6, 6, "Banking"},
      {56, 1, 1, "Full Name"}, {56, 3, 3, "Sales Description"}, {56, 14, 14, "Name"},
      {56, 15, 100, "Company Name"}, {56, 16, 102, "Salutation"}, {56, 31, 119, "Account Number"},
      {56, 32, 200, "On Hand"}, {56, 35, 203, "Price"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("table " + std::to_string(c.table) + " position " + std::to_string(c.position));
    auto v = EnumTable(c.table)->Item(c.position);
    EXPECT_EQ(v->Code(), c.code);
    EXPECT_EQ(v->Description(), c.text);
    // The lookup by code must reach the same object as the lookup by position: in table 31 code
    // 104 and position 18 are one value. This would fail if an earlier row had the same code,
    // because ItemByCode returns the first match.
    EXPECT_EQ(EnumTable(c.table)->ItemByCode(std::int16_t(c.code)).get(), v.get());
  }
  // A for-each walk meets the rows in table order, not code order.
  std::vector<int> codes;
  for (const auto& v : *EnumTable(voeObjectType)) codes.push_back(v->Code());
  // The vector counts from 0, so codes[12] is position 13, which is Customer with code 14, and
  // codes[13] is Class with code 13.
  EXPECT_EQ(codes[12], 14);
  EXPECT_EQ(codes[13], 13);

  // This table has no number of its own. The loop below checks that it is none of the tables in
  // the thread's collection, so it can be reached only through DoneStatusTable().
  auto done = DoneStatusTable();
  EXPECT_EQ(done->Count(), 3);
  EXPECT_EQ(done->ItemByCode(2)->Description(), "DoneOnly");
  EXPECT_EQ(done->Item(3)->Description(), "NotDoneOnly");
  for (const auto& table : *ThreadEnumerations()) EXPECT_NE(table, done);
}

TEST_F(EnumTables, ConversionsBetweenCodesTextsAndTags) {
  // Round trips: code -> text, code -> tag, text -> code, tag -> code.
  struct Case {
    // One row that must convert in all four directions. Its text and tag must each be unique in
    // the table, or the way back could end at another code.
    int table, code;
    const char* text;
    const char* tag;
  };
  // A tag may be stored, as "BillPaymentCheck" is, or be the key, as "BalanceSheetStandard" is.
  // "NonP osting" has its blank inside a word, and removing it still gives "NonPosting". Delivery
  // method 0 has an empty text and an empty tag, and both must lead back to 0 and not raise an
  // error.
  const Case cases[] = {
      {voeObjectType, 42, "BillPayment", "BillPaymentCheck"},  // stored tag
      {voeObjectType, 13, "Class", "Class"},
      {voeObjectType, 30, "CustomerMsg", "CustomerMsg"},
      {voeDataBaseTableName, 64, "CustomFieldDefinitions", "DataExtDef"},  // stored tag
      {voeFieldNames, 3, "Sales Description", "SalesDesc"},               // stored tag
      {voeFieldNames, 112, "Customer Terms", "CustomerTerms"},
      {voeReport, 17, "Open Purchase Orders", "OpenPOs"},  // descriptor's own tag
      {voeReport, 39, "Balance Sheet Standard", "BalanceSheetStandard"},  // no tag: the key
      {voeReport, 1, "1099 Detail", "1099Detail"},
      {voeReport, 88, "Transaction Detail", "CustomTxnDetail"},
      {voeAccountType, 2, "Accounts Receivable", "AccountsReceivable"},
      {voeAccountType, 4, "Cost Of Goods Sold", "CostOfGoodsSold"},
      {voeListType, 54, "Tax Codes", "TaxCodes"},
      {voeDeliveryMethod, 0, "", ""},
      {voeReportPostingStatusFilter, 2, "NonP osting", "NonPosting"},
      {voeReportGroup, 2, "Customers & Recievables", "Customers&Recievables"},
      {voeReportAccountFilters, 10, "Bank And AR And AP And UF", "BankAndARAndAPAndUF"},
      {voeTxnType, 3, "Bill Payment Check", "BillPaymentCheck"},
      {voeTxnType, 25, "AR Refund Credit Card", "ARRefundCreditCard"},
      {voeLinkedTxnType, 3, "Check", "Check"},
      {voePayrollItemNonWage, 5, "Direct Deposit", "DirectDeposit"},
      {voeMonth, 12, "December", "December"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("table " + std::to_string(c.table) + " code " + std::to_string(c.code));
    EXPECT_EQ(EnumToText(c.code, c.table), c.text);
    EXPECT_EQ(EnumToXMLTag(c.code, c.table), c.tag);
    EXPECT_EQ(TextToEnum(c.text, c.table), c.code);
    EXPECT_EQ(XMLTagToEnum(c.tag, c.table), c.code);
  }

  // Texts go through the key (spaces and case ignored); tags match exactly.
  struct Lookup {
    // One lookup in one direction. asTag selects the exact comparison with the tag; otherwise the
    // text is first reduced to its key.
    int table;
    const char* text;
    bool asTag;
    int code;  // -1: no row
  };
  // "BillPayment" finds object type 42 as a text but not as a tag, because the stored tag takes
  // the place of the key. Equal texts may have different codes in different tables: "This Week To
  // Date" is 4 among the report date macros and 1 among the date macros. Numbers 0 and 57 lie just
  // outside the tables.
  const Lookup lookups[] = {
      {voeAccountType, "AccountsReceivable", false, 2},
      {voeAccountType, "accountsreceivable", false, 2},
      {voeAccountType, "accountsreceivable", true, -1},
      {voeAccountType, "Accounts Receivable", true, -1},
      {voeObjectType, "Bill Payment", false, 42},
      {voeObjectType, "BillPayment", true, -1},
      {voeReport, "OpenPurchaseOrders", true, -1},  // has the stored tag OpenPOs
      {voeReport, "balancesheetstandard", false, 39},
      {voeListType, "PayrollItemNonWage", false, 24},
      {voeReportPostingStatusFilter, "Non Posting", false, 2},
      {voeReportGroup, "Customers & Receivables", false, -1},
      {voeReportDateMacro, "This Week To Date", false, 4},
      {voeDateMacro, "This Week To Date", false, 1},
      {voeDateMacro, "LastFiscalYear", false, 8},
      {voeReportDateMacro, "Last Fiscal Year", false, -1},
      {voeLinkedTxnType, "Invoice", false, 1},
      {voeTxnType, "Invoice", false, 13},
      {voeReportField, "SSNOrTaxID", false, 52},
      {voeReportField, "Last Modified By", false, 26},
      {voeDataExtDataTypes, "str255type", false, 7},
      {voeDeliveryMethod, "", false, 0},
      {voeDeliveryMethod, " ", false, 0},  // a blank reduces to the empty key
      {voeAccountType, "Bank\t", false, -1},  // a tab is not a blank
      {0, "Bank", false, -1},
      {57, "Bank", true, -1},
  };
  for (const auto& l : lookups) {
    // No code expected in this list is negative, so -1 is free to mark a text that must raise an
    // error.
    if (l.code < 0) {
      ExpectBadString(l.text, l.table, l.asTag);
    } else {
      SCOPED_TRACE(l.text);
      EXPECT_EQ(l.asTag ? XMLTagToEnum(l.text, l.table) : TextToEnum(l.text, l.table), l.code);
    }
  }

  // Codes without a row, outside 16 bits, in an empty table or a table that is not there.
  const std::pair<int, int> badCodes[] = {
      {55, voeListType},  {56, voeListType},    {99, voeItemType},     {107, voeReportField},
      {15, voeFieldNames}, {120, voeFieldNames}, {0, voeMonth},         {13, voeMonth},
      {1, voeTaxForm},    {1, voeField},        {0, voeFileOpenMode},  {70000, voeAccountType},
      {-70000, voeAccountType}, {90, voeReport}, {1, 0},               {1, 57}};
  // Cut to 16 bits, 70000 would become 4464 and -70000 would become -4464. Such codes must raise
  // the same error as a code that merely has no row, and not an overflow.
  for (auto [code, table] : badCodes) ExpectBadValue(code, table);
}

// Walks the whole catalogue once, collecting tags and the report numbers behind each flag, and
// then compares the collections. Comparing whole sets finds a flag on the wrong report as well as
// one that is missing.
TEST_F(EnumTables, ReportCatalogue) {
  auto catalogue = EnumTable(voeReport);
  ASSERT_EQ(catalogue->Count(), 89);
  std::set<std::string> tags;
  std::set<int> needAccount, needEntity, noCalendar, noDate, custom;
  int storedTags = 0;
  for (int n = 1; n <= 89; ++n) {
    auto d = std::dynamic_pointer_cast<rptDescriptor>(catalogue->Item(n));
    // Every row must really be a descriptor, since the checks below read report fields that a
    // plain value does not have.
    ASSERT_TRUE(d) << n;
    // In this table code and position agree, so n can serve as either in the sets below.
    EXPECT_EQ(d->Code(), n);
    EXPECT_NE(d->ReportGroup(), qbRptGrpList);
    // Taken through the conversion and not from the descriptor, so reports without a stored tag
    // contribute their key.
    tags.insert(EnumToXMLTag(n, voeReport));
    // Adds 1 for each report whose own tag is not empty. The total of 12 leaves 77 reports that
    // rely on the key.
    storedTags += !d->XMLTag().empty();
    if (d->NeedAccount()) needAccount.insert(n);
    if (d->NeedEntity()) needEntity.insert(n);
    if (d->NoCalendarAllowed()) noCalendar.insert(n);
    if (d->NoDateAllowed()) noDate.insert(n);
    if (d->ReportGroup() == qbRptGrpCustom) custom.insert(n);
  }
  // A set drops duplicates, so 89 entries mean that no two reports share a tag. The way back from
  // tag to code depends on that.
  EXPECT_EQ(tags.size(), 89u);
  EXPECT_EQ(storedTags, 12);
  EXPECT_EQ(needAccount, (std::set<int>{15}));
  EXPECT_EQ(needEntity, (std::set<int>{63, 65}));
  // Report 48 is the only one in both this set and the next: it refuses a calendar and a date,
  // while 44, 45 and 47 refuse only the calendar.
  EXPECT_EQ(noCalendar, (std::set<int>{44, 45, 47, 48}));
  EXPECT_EQ(noDate, (std::set<int>{48}));
  EXPECT_EQ(custom, (std::set<int>{88, 89}));

  // The descriptor's own XMLTag has no fallback; the conversions add it.
  auto bs = std::dynamic_pointer_cast<rptDescriptor>(catalogue->Item("Balance Sheet Standard"));
  ASSERT_TRUE(bs);
  EXPECT_EQ(bs->Code(), 39);
  // Nothing is stored for this report, so the descriptor answers with an empty tag, and the name
  // used in requests has to come from the key checked next.
  EXPECT_EQ(bs->XMLTag(), "");
  EXPECT_EQ(bs->CollectionKey(), "BalanceSheetStandard");
  EXPECT_EQ(bs->ReportType(), ReportTypeGeneralSummary);
  EXPECT_EQ(bs->ReportGroup(), qbRptGrpCompanyAndFinancial);
  EXPECT_FALSE(bs->HasTxns());

  // The cast needs no check of its own, because the loop above has already stopped the test if any
  // row was not a descriptor.
  auto ap = std::dynamic_pointer_cast<rptDescriptor>(catalogue->ItemByCode(33));
  EXPECT_EQ(ap->XMLTag(), "APAgingDetail");
  EXPECT_EQ(ap->ReportType(), ReportTypeAging);
  EXPECT_EQ(ap->ReportGroup(), qbRptGrpVendorsAndPayables);
  EXPECT_TRUE(ap->HasTxns());
  EXPECT_EQ(std::dynamic_pointer_cast<rptDescriptor>(catalogue->Item(88))->ReportType(),
            ReportTypeCustomDetail);

  // A stored tag the text could not produce: "Open Purchase Orders" would reduce to
  // "OpenPurchaseOrders".
  EXPECT_EQ(EnumToXMLTag(17, 30), "OpenPOs");
  EXPECT_EQ(EnumToXMLTag(26, 30), "TxnDetailByAccount");
  EXPECT_EQ(EnumToXMLTag(89, 30), "CustomSummary");
  EXPECT_EQ(EnumToXMLTag(52, 30), "ProfitAndLossStandard");
  EXPECT_EQ(EnumToText(61, 30), "Trial Balance");
}

}  // namespace
}  // namespace Pavimo60
