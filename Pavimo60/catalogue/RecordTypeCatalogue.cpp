#include "Pavimo60/catalogue/RecordTypeCatalogue.h"

#include <array>
#include <string>
#include <unordered_map>

#include "platform/runtime/Text.h"

namespace Pavimo60 {

namespace {

using S = CollectionSlot;
using K = RecordKind;
using L = LoaderKind;

// Flags from their letters (see RecordFlag).
constexpr std::uint32_t F(const char* letters) {
  std::uint32_t f = 0;
  for (const char* c = letters; *c; ++c) switch (*c) {
      case 'A': f |= kAggregateRow; break;
      case 'T': f |= kTxnRequests; break;
      case 'L': f |= kLineItems; break;
      case 'K': f |= kLinkedTxns; break;
      case 'X': f |= kQueryCustomFields; break;
      case 'C': f |= kSelectChildren; break;
      case 'F': f |= kCollectionCustomFields; break;
      case 'B': f |= kLoadInBlocks; break;
      case 'I': f |= kLoadAsItems; break;
      case 'R': f |= kRefreshInFull; break;
      case 'U': f |= kUSOnly; break;
      case 'P': f |= kPremier; break;
      case 'N': f |= kIndexTable; break;
      case 'M': f |= kListable; break;
      case 'G': f |= kLoadThroughGroup; break;
      case 'Q': f |= kNameRangeQuery; break;
      case 'W': f |= kIteratorFallback; break;
      case 'V': f |= kPacedListing; break;
      case 'O': f |= kWholeAnswer; break;
      case 'D': f |= kDeletedWithEvery; break;
      case 'E': f |= kDeletedWithCombined; break;
      case 'Y': f |= kRefetchWhenApplied; break;
      case 'Z': f |= kRefetchWhenLinked; break;
      case 'S': f |= kNoActiveStatus; break;
      case 'H': f |= kLoadThroughDatabase; break;
      case 'J': f |= kLoaderNamed; break;
      case 't': f |= kLibraryTxnType; break;
      case 'f': f |= kFreshCollection; break;
      case 'a': f |= kSavesAppFieldsOnly; break;
      case 'n': f |= kCommitLeavesValues; break;
      case 'e': f |= kNamesNotFollowed; break;
      default: throw "unknown flag letter";  // a compile error in a constant expression
    }
  return f;
}

// A qbXML version as the catalogue keeps it (times 10,000).
constexpr std::int32_t V(double v) { return std::int32_t(v * 10000 + (v < 0 ? -0.5 : 0.5)); }

constexpr std::int16_t kAllTransactions = -1;  // the deleted-items query's "every transaction type"

// The custom-field owner kinds (object types).
constexpr std::int16_t kCustomers = 14, kVendors = 20, kEmployees = 26, kItems = 45;

constexpr const char* kTxnLines = "Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail";
constexpr const char* kLinkedAndTxnLines =
    "Linked Txn Detail; Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail";
constexpr const char* kItemLines = "Sales or Purchase Detail; Sales and Purchase Detail";

// number, name, table, spellings, object type, request, collection, kind, loader kind, version, online
// version, flags, deleted-record type, custom-field owner, parent, children, and for the tables loaded in
// blocks the transaction type of their ID listing, and for the members of the item and terms groups
// their member type; last the QuickBooks year and the name of the main program's notice.
constexpr RecordType kRows[] = {
    {0, "Applied To Txn Detail", "appliedtotxndetail", "", 0, "", S::None, K::Detail, L::Plain, V(-1), 0, F(""), 0, 0, "Multiple", ""},
    {0, "Linked Txn Detail", "linkedtxndetail", "", 0, "", S::None, K::Detail, L::Plain, V(-1), 0, F("T"), 0, 0, "Multiple", ""},
    {0, "Txn Item Line Detail", "txnitemlinedetail", "", 0, "", S::None, K::Detail, L::Plain, V(-1), 0, F("Te"), 0, 0, "Multiple", ""},
    {0, "Txn Item Group Line Detail", "txnitemgrouplinedetail", "", 0, "", S::None, K::Detail, L::Plain, V(-1), 0, F("T"), 0, 0, "Multiple", ""},
    {0, "Txn Expense Line Detail", "txnexpenselinedetail", "", 0, "", S::None, K::Detail, L::Plain, V(-1), 0, F("T"), 0, 0, "Multiple", ""},
    {0, "Sales or Purchase Detail", "salesorpurchasedetail", "", 0, "", S::None, K::Detail, L::Plain, V(-1), 0, F("T"), 0, 0, "Multiple", ""},
    {0, "Sales and Purchase Detail", "salesandpurchasedetail", "", 0, "", S::None, K::Detail, L::Plain, V(-1), 0, F("T"), 0, 0, "Multiple", ""},
    {1, "Account", "account", "", 1, "AccountQueryRq", S::Accounts, K::List, L::Plain, V(1), V(2), F("XFDJ"), 1, 0, "", ""},
    {23, "Bill", "bill", "", 23, "BillQueryRq", S::Bills, K::Txn, L::Txn, V(1), V(2), F("TLKXFBMDYJta"), 23, 0, "", kLinkedAndTxnLines, 2},
    // The group of the two bill payment tables: never a request of its own.
    {42, "Bill Payment", "billpayment", "", 42, "", S::BillPayments, K::Txn, L::Txn, V(2), 0, F("ATLXCBJtan"), 42, 0, "", "", 0, 0, 2003, "BillPayment (Check and Credit Card)"},
    {58, "Bill Payment Check", "billpaymentcheck", "", 42, "BillPaymentCheckQueryRq", S::BillPayments, K::Txn, L::Plain, V(2), 0, F("TLXGBDtan"), 42, 0, "Bill Payment", "Applied To Txn Detail", 0, 0, 2003, "BillPayment Check"},
    {59, "Bill Payment Credit Card", "billpaymentcreditcard", "", 42, "BillPaymentCreditCardQueryRq", S::BillPayments, K::Txn, L::Plain, V(2), 0, F("TLXGBDtan"), 42, 0, "Bill Payment", "Applied To Txn Detail", 0, 0, 2003, "BillPayment CreditCard"},
    {47, "Charge", "charge", "", 48, "ChargeQueryRq", S::StatementCharges, K::Txn, L::Txn, V(2), 0, F("TKXFBDJtan"), 48, 0, "", ""},
    {27, "Check", "check", "", 27, "CheckQueryRq", S::Checks, K::Txn, L::Txn, V(1), V(2), F("TLXFBDJta"), 27, 0, "", kTxnLines},
    {13, "Class", "class", "", 13, "ClassQueryRq", S::Classes, K::List, L::Plain, V(1), V(2), F("DJ"), 13, 0, "", ""},
    {33, "Credit Card Charge", "creditcardcharge", "", 33, "CreditCardChargeQueryRq", S::CreditCardCharges, K::Txn, L::Txn, V(1), V(2), F("TLXFBDJta"), 33, 0, "", kTxnLines},
    {34, "Credit Card Credit", "creditcardcredit", "", 34, "CreditCardCreditQueryRq", S::CreditCardCredits, K::Txn, L::Txn, V(1), V(2), F("TLXFBDJta"), 34, 0, "", kTxnLines},
    {39, "Credit Memo", "creditmemo", "", 39, "CreditMemoQueryRq", S::CreditMemos, K::Txn, L::Txn, V(1), V(2), F("TLKXFBDJta"), 39, kCustomers, "", "Credit Memo Line Detail; Credit Memo Line Group Detail; Linked Txn Detail", 9},
    {30, "Customer Message", "customermsg", "", 30, "CustomerMsgQueryRq", S::CustomerMessages, K::List, L::Plain, V(1), 0, F("DJ"), 30, 0, "", ""},
    {16, "Customer Type", "customertype", "", 16, "CustomerTypeQueryRq", S::CustomerTypes, K::List, L::Plain, V(1), 0, F("DJ"), 16, 0, "", ""},
    {46, "Terms", "terms", "", 58, "TermsQueryRq", S::Terms, K::List, L::Aggregate, V(1), 0, F("ACNJ"), 58, 0, "", "Date Driven Terms; Standard Terms"},
    {25, "Date Driven Terms", "datedriventerms", "", 25, "DateDrivenTermsQueryRq", S::Terms, K::List, L::Aggregate, V(1), 0, F("ADJ"), 25, 0, "Terms", "", 0, 2},
    {24, "Standard Terms", "standardterms", "", 24, "StandardTermsQueryRq", S::Terms, K::List, L::Aggregate, V(1), V(2), F("ADJ"), 24, 0, "Terms", "", 0, 1},
    {43, "Deposit", "deposit", "", 44, "DepositQueryRq", S::Deposits, K::Txn, L::Txn, V(2), 0, F("TLXBDJta"), 44, 0, "", "Deposit Line Detail; Cash Back Info Detail", 10, 0, 2003, "Deposit"},
    {45, "Entity", "entity", "", 57, "EntityQueryRq", S::Entities, K::List, L::Aggregate, V(1), V(2), F("ACNHJ"), 57, 0, "", "Customer; Employee; Other Name; Vendor"},
    {26, "Employee", "employee", "", 26, "EmployeeQueryRq", S::Employees, K::List, L::Plain, V(1), V(2), F("AXFBDJ"), 26, kEmployees, "Entity", "Employee Payroll Info Detail; Earnings Detail; Vacation Hours Detail; Sick Hours Detail"},
    {14, "Customer", "customer", "", 14, "CustomerQueryRq", S::Customers, K::List, L::Plain, V(1), V(2), F("AXFQBDJ"), 14, kCustomers, "Entity", ""},
    {21, "Other Name", "othername", "", 21, "OtherNameQueryRq", S::OtherNames, K::List, L::Plain, V(1), 0, F("AXFBDJ"), 21, 0, "Entity", ""},
    {20, "Vendor", "vendor", "", 20, "VendorQueryRq", S::Vendors, K::List, L::Plain, V(1), V(2), F("AXFBDJ"), 20, kVendors, "Entity", ""},
    {40, "Estimate", "estimate", "", 40, "EstimateQueryRq", S::Estimates, K::Txn, L::Txn, V(1), 0, F("TLKXFBDJt"), 40, kCustomers, "", "Estimate Line Detail; Estimate Line Group Detail; Linked Txn Detail", 11},
    // Queried by the loader as a plain list, although it holds transactions.
    {49, "Inventory Adjustment", "inventoryadjustment", "", 50, "InventoryAdjustmentQueryRq", S::InventoryAdjustments, K::Txn, L::Plain, V(2), 0, F("TLXFBDJtan"), 50, 0, "", "Inventory Adjustment Line Detail"},
    {36, "Invoice", "invoice", "", 36, "InvoiceQueryRq", S::Invoices, K::Txn, L::Txn, V(1), V(2), F("TLKXFBMVDYJt"), 36, kCustomers, "", "Invoice Line Detail; Invoice Line Group Detail; Linked Txn Detail", 13},
    {44, "Items", "Items", "Item", 45, "ItemQueryRq", S::Items, K::List, L::Aggregate, V(1), V(2), F("AXCFINBJ"), 45, kItems, "", "Item Discount; Item Fixed Asset; Item Group; Item Inventory; Item Inventory Assembly; Item Non Inventory; Item Other Charge; Item Payment; Item Sales Tax; Item Sales Tax Group; Item Service; Item Subtotal"},
    {9, "Item Discount", "itemdiscount", "", 9, "ItemDiscountQueryRq", S::Items, K::List, L::Aggregate, V(1), 0, F("XFBDJ"), 9, kItems, "Items", "", 0, 7},
    {54, "Item Fixed Asset", "itemfixedasset", "", 61, "ItemFixedAssetQueryRq", S::Items, K::List, L::Aggregate, V(3), 0, F("XFBJ"), 61, kItems, "Items", "", 0, 12, 2004, "ItemfixedAsset"},
    {8, "Item Group", "itemgroup", "", 8, "ItemGroupQueryRq", S::Items, K::List, L::Aggregate, V(1), 0, F("XFBDJ"), 8, kItems, "Items", "Item Group Line Detail", 0, 6},
    {4, "Item Inventory", "iteminventory", "", 4, "ItemInventoryQueryRq", S::Items, K::List, L::Aggregate, V(1), 0, F("XFIBDJ"), 4, kItems, "Items", "", 0, 2},
    {48, "Item Inventory Assembly", "iteminventoryassembly", "ItemAssembly", 49, "ItemInventoryAssemblyQueryRq", S::Items, K::List, L::Aggregate, V(2), 0, F("XFIBDJ"), 49, kItems, "Items", "Item Inventory Assembly Line Detail", 0, 11, 2003, "Item Inventory Assembly"},
    {5, "Item Non Inventory", "itemnoninventory", "", 5, "ItemNonInventoryQueryRq", S::Items, K::List, L::Aggregate, V(1), 0, F("XFIBDJ"), 5, kItems, "Items", kItemLines, 0, 3},
    {6, "Item Other Charge", "itemothercharge", "", 6, "ItemOtherChargeQueryRq", S::Items, K::List, L::Aggregate, V(1), 0, F("XFBDJ"), 6, kItems, "Items", kItemLines, 0, 4},
    {10, "Item Payment", "itempayment", "", 10, "ItemPaymentQueryRq", S::Items, K::List, L::Aggregate, V(1), 0, F("XFBDJa"), 10, kItems, "Items", "", 0, 8},
    {11, "Item Sales Tax", "itemsalestax", "", 11, "ItemSalesTaxQueryRq", S::Items, K::List, L::Aggregate, V(1), 0, F("XFUBDJa"), 11, kItems, "Items", "", 0, 9},
    {12, "Item Sales Tax Group", "itemsalestaxgroup", "", 12, "ItemSalesTaxGroupQueryRq", S::Items, K::List, L::Aggregate, V(1), 0, F("XFUBDJa"), 12, kItems, "Items", "Item Sales Tax Group Line Detail", 0, 10},
    {3, "Item Service", "itemservice", "", 3, "ItemServiceQueryRq", S::Items, K::List, L::Aggregate, V(1), V(2), F("XFBDJ"), 3, kItems, "Items", kItemLines, 0, 1},
    {7, "Item Subtotal", "itemsubtotal", "", 7, "ItemSubtotalQueryRq", S::Items, K::List, L::Aggregate, V(1), 0, F("XFBDJa"), 7, kItems, "Items", "", 0, 5},
    {55, "Item Receipt", "itemreceipt", "", 59, "ItemReceiptQueryRq", S::ItemReceipts, K::Txn, L::Txn, V(3), 0, F("TLKXFBEJae"), 59, 0, "", kLinkedAndTxnLines, 0, 0, 2004, "ItemReceipt"},
    {17, "Job Type", "jobtype", "", 17, "JobTypeQueryRq", S::JobTypes, K::List, L::Plain, V(1), 0, F("DJ"), 17, 0, "", ""},
    {22, "Journal Entry", "journalentry", "", 22, "JournalEntryQueryRq", S::JournalEntries, K::Txn, L::Txn, V(1), V(2), F("TLXFBDJta"), 22, 0, "", "Journal Credit Line Detail; Journal Debit Line Detail"},
    {15, "Payment Method", "paymentmethod", "", 15, "PaymentMethodQueryRq", S::PaymentMethods, K::List, L::Plain, V(1), V(2), F("DJ"), 15, 0, "", ""},
    {37, "Payroll Item Wage", "payrollitemwage", "", 37, "PayrollItemWageQueryRq", S::PayrollItemWages, K::List, L::Plain, V(1), 0, F("J"), 37, 0, "", ""},
    {53, "Payroll Item Non Wage", "payrollitemnonwage", "", 60, "PayrollItemNonWageQueryRq", S::PayrollItemNonWages, K::List, L::Plain, V(3), 0, F("J"), 60, 0, "", ""},
    {29, "Purchase Order", "purchaseorder", "", 29, "PurchaseOrderQueryRq", S::PurchaseOrders, K::Txn, L::Txn, V(1), 0, F("TLKXFBMWDZJte"), 29, kVendors, "", "Purchase Order Line Detail; Purchase Order Line Group Detail; Linked Txn Detail", 17},
    {41, "Receive Payment", "receivepayment", "", 41, "ReceivePaymentQueryRq", S::ReceivePayments, K::Txn, L::Txn, V(2), V(2), F("TLXBDJta"), 41, 0, "", "Applied To Txn Detail"},
    // Payments waiting for a deposit: transactions, asked for without the
    // transaction handling and always read whole.
    {50, "Receive Payment to Deposit", "receivepaymenttodeposit", "", 43, "ReceivePaymentToDepositQueryRq", S::UndepositedFunds, K::Txn, L::Plain, V(2), 0, F("RSJ"), 43, 0, "", "", 0, 0, 2003, "ReceivePayment to Deposit"},
    {52, "Sales Order", "salesorder", "", 52, "SalesOrderQueryRq", S::SalesOrders, K::Txn, L::Txn, V(2.1), 0, F("TLKXFBPEZJt"), 52, kCustomers, "", "Sales Order Line Detail; Sales Order Line Group Detail; Linked Txn Detail", 19, 0, 2003, "Sales Orders"},
    {38, "Sales Receipt", "salesreceipt", "", 38, "SalesReceiptQueryRq", S::SalesReceipts, K::Txn, L::Txn, V(1), V(2), F("TLXFBDJtae"), 38, kCustomers, "", "Sales Receipt Line Detail; Sales Receipt Line Group Detail"},
    {28, "Sales Rep", "salesrep", "", 28, "SalesRepQueryRq", S::SalesReps, K::List, L::Plain, V(1), 0, F("DJ"), 28, 0, "", ""},
    {2, "Sales Tax Code", "salestaxcode", "", 2, "SalesTaxCodeQueryRq", S::SalesTaxCodes, K::List, L::Plain, V(1), 0, F("UDJ"), 2, 0, "", ""},
    {51, "Sales Tax Payment Check", "salestaxpaymentcheck", "", 51, "SalesTaxPaymentCheckQueryRq", S::SalesTaxPaymentChecks, K::Txn, L::Txn, V(3), 0, F("TLXFUBEJta"), 51, 0, "", "Sales Tax Payment Check Line Detail", 0, 0, 2003, "SalesTax Payment Check"},
    {19, "Ship Method", "shipmethod", "", 19, "ShipMethodQueryRq", S::ShipMethods, K::List, L::Plain, V(1), 0, F("DJ"), 19, 0, "", ""},
    {56, "Template", "template", "", 55, "TemplateQueryRq", S::Templates, K::List, L::Plain, V(3), 0, F("RSJ"), 55, 0, "", "", 0, 0, 2004, "Template"},
    {35, "Time Tracking", "timetracking", "", 35, "TimeTrackingQueryRq", S::TimeTrackings, K::Txn, L::Txn, V(1), V(2), F("TBDJn"), 35, 0, "", "", 24},
    {31, "To Do", "todo", "", 31, "ToDoQueryRq", S::ToDoList, K::List, L::Plain, V(1), 0, F("DJ"), 31, 0, "", ""},
    {32, "Vendor Credit", "vendorcredit", "", 32, "VendorCreditQueryRq", S::VendorCredits, K::Txn, L::Txn, V(1), 0, F("TLKFBDJa"), 32, 0, "", kLinkedAndTxnLines},
    {18, "Vendor Type", "vendortype", "", 18, "VendorTypeQueryRq", S::VendorTypes, K::List, L::Plain, V(1), 0, F("DJ"), 18, 0, "", ""},
    {60, "AR Refund Credit Card", "arrefundcreditcard", "", 66, "ARRefundCreditCardQueryRq", S::None, K::Txn, L::Plain, V(5), 0, F("TLXE"), 66, 0, "", ""},
    {61, "Build Assembly", "buildassembly", "", 69, "BuildAssemblyQueryRq", S::AssemblyBuilds, K::Txn, L::Plain, V(5), 0, F("TXEn"), 69, 0, "", "ComponentItemLine"},
    {57, "Price Level", "pricelevel", "", 64, "PriceLevelQueryRq", S::PriceLevels, K::List, L::Plain, V(4), 0, F("Jf"), 64, 0, "", "Price Level Per Item"},
    {62, "Vehicle", "vehicle", "", 67, "VehicleQueryRq", S::None, K::List, L::Plain, V(6), 0, F(""), 67, 0, "", ""},
    {63, "Vehicle Mileage", "vehiclemileage", "", 68, "VehicleMileageQueryRq", S::None, K::Txn, L::Plain, V(6), 0, F("TE"), 68, 0, "", ""},
    {64, "Custom Field Definitions", "dataextdef", "DataExtensionDefinition", 0, "DataExtDefQueryRq", S::CustomFields, K::List, L::Plain, V(2), 0, F("XS"), 46, 0, "", ""},
    {65, "Currency", "currency", "", 53, "CurrencyQueryRq", S::CurrencyTypes, K::List, L::Plain, V(8), 0, F(""), 53, 0, "", ""},
    {67, "Company", "company", "", 56, "CompanyQueryRq", S::None, K::List, L::Plain, V(1), 0, F("OS"), 56, 0, "", ""},
    // Every transaction type in one table: its deletions are those of every type.
    {69, "Transaction", "transaction", "", 0, "TransactionQueryRq", S::None, K::Txn, L::Plain, V(4), 0, F("T"), kAllTransactions, 0, "", ""},
    {66, "Unit Of Measure Set", "unitofmeasureset", "", 70, "UnitOfMeasureSetQueryRq", S::UnitOfMeasureSets, K::List, L::Plain, V(7), 0, F(""), 70, 0, "", "Related Unit Detail; Default Unit Detail"},
    {68, "Billing Rate", "billingrate", "", 71, "BillingRateQueryRq", S::None, K::List, L::Plain, V(6), 0, F("LS"), 71, 0, "", "Billing Rate Per Item Detail"},
    {70, "Inventory Site", "inventorysite", "", 0, "InventorySiteQueryRq", S::None, K::List, L::Plain, V(10), 0, F(""), 0, 0, "", ""},
    {71, "Item Sites", "itemsites", "", 0, "ItemSitesQueryRq", S::None, K::List, L::Plain, V(10), 0, F("R"), 0, 0, "", ""},
    // Inventory transfers have no object type of their own: their deletions
    // are asked for with the combined transaction table's types.
    {72, "Transfer Inventory", "transferinventory", "", 0, "TransferInventoryQueryRq", S::None, K::Txn, L::Plain, V(10), 0, F("TLE"), kAllTransactions, 0, "", "Transfer Inventory Line Detail"},
};

constexpr DetailTable kDetails[] = {
    {"Credit Memo", "Credit Memo Line Detail", "creditmemolinedetail", V(0), F("T"), "Credit Memo"},
    {"Credit Memo", "Credit Memo Line Group Detail", "creditmemolinegroupdetail", V(0), F("T"), "Credit Memo"},
    {"Deposit", "Deposit Line Detail", "depositlinedetail", V(0), F("T"), ""},
    {"Deposit", "Cash Back Info Detail", "cashbackinfodetail", V(0), F("T"), ""},
    {"Employee", "Employee Payroll Info Detail", "employeepayrollinfodetail", V(0), F(""), ""},
    {"Employee", "Earnings Detail", "earningsdetail", V(0), F(""), ""},
    {"Employee", "Vacation Hours Detail", "vacationhoursdetail", V(0), F(""), ""},
    {"Employee", "Sick Hours Detail", "sickhoursdetail", V(0), F(""), ""},
    {"Estimate", "Estimate Line Detail", "estimatelinedetail", V(-1), F("T"), "Estimate"},
    {"Estimate", "Estimate Line Group Detail", "estimatelinegroupdetail", V(-1), F("T"), "Estimate"},
    {"Inventory Adjustment", "Inventory Adjustment Line Detail", "inventoryadjustmentlinedetail", V(-1), F("T"), ""},
    {"Invoice", "Invoice Line Detail", "invoicelinedetail", V(-1), F("T"), "Invoice"},
    {"Invoice", "Invoice Line Group Detail", "invoicelinegroupdetail", V(-1), F("T"), "Invoice"},
    {"Item Group", "Item Group Line Detail", "itemgrouplinedetail", V(0), F(""), ""},
    {"Item Inventory Assembly", "Item Inventory Assembly Line Detail", "iteminventoryassemblylinedetail", V(0), F("X"), "Item Inventory Assembly"},
    {"Item Sales Tax Group", "Item Sales Tax Group Line Detail", "itemsalestaxgrouplinedetail", V(0), F("X"), "Item Sales Tax Group"},
    {"Journal Entry", "Journal Credit Line Detail", "journalcreditlinedetail", V(0), F("K"), ""},
    {"Journal Entry", "Journal Debit Line Detail", "journaldebitlinedetail", V(0), F("K"), ""},
    {"Purchase Order", "Purchase Order Line Detail", "purchaseorderlinedetail", V(0), F("Te"), "Purchase Order"},
    {"Purchase Order", "Purchase Order Line Group Detail", "purchaseorderlinegroupdetail", V(0), F("T"), "Purchase Order"},
    {"Sales Order", "Sales Order Line Detail", "salesorderlinedetail", V(0), F("T"), "Sales Order"},
    {"Sales Order", "Sales Order Line Group Detail", "salesorderlinegroupdetail", V(0), F("T"), "Sales Order"},
    {"Sales Receipt", "Sales Receipt Line Detail", "salesreceiptlinedetail", V(0), F("T"), "Sales Receipt"},
    {"Sales Receipt", "Sales Receipt Line Group Detail", "salesreceiptlinegroupdetail", V(0), F("T"), "Sales Receipt"},
    {"Sales Tax Payment Check", "Sales Tax Payment Check Line Detail", "salestaxpaymentchecklinedetail", V(0), F("K"), ""},
    {"Build Assembly", "ComponentItemLine", "componentitemlinedetail", V(5), F("T"), ""},
    {"Price Level", "Price Level Per Item", "pricelevelperitemdetail", V(64), F(""), ""},
    {"Unit Of Measure Set", "Related Unit Detail", "relatedunitdetail", V(7), F(""), ""},
    {"Unit Of Measure Set", "Default Unit Detail", "defaultunitdetail", V(7), F(""), ""},
    {"Billing Rate", "Billing Rate Per Item Detail", "billingrateperitemdetail", V(6), F(""), ""},
    {"Transfer Inventory", "Transfer Inventory Line Detail", "transferinventorylinedetail", V(10), F(""), ""},
};

constexpr std::size_t kRowCount = std::size(kRows);

std::string WithoutSpaces(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != ' ') out += c;
  return out;
}

// The lookups, built once: keys without spaces, and every name in lower case.
struct Index {
  std::array<std::string, kRowCount> keys;
  std::array<const RecordType*, 128> byNumber{};
  std::unordered_map<std::string, const RecordType*> byName;

  Index() {
    for (std::size_t i = 0; i < kRowCount; ++i) {
      const RecordType& r = kRows[i];
      keys[i] = WithoutSpaces(r.name);
      if (r.number > 0 && std::size_t(r.number) < byNumber.size() && !byNumber[std::size_t(r.number)])
        byNumber[std::size_t(r.number)] = &r;
      byName.emplace(platform::ToLower(keys[i]), &r);
      byName.emplace(platform::ToLower(r.tableName), &r);
      for (const auto& s : platform::Split(r.spellings, "; "))
        if (!s.empty()) byName.emplace(platform::ToLower(s), &r);
    }
  }
};

const Index& TheIndex() {
  static const Index index;
  return index;
}

}  // namespace

std::string_view RecordType::Key() const {
  const auto* first = std::begin(kRows);
  if (this < first || this >= std::end(kRows)) return name;
  return TheIndex().keys[std::size_t(this - first)];
}

std::string_view RecordType::RequestTable() const {
  std::string_view r = request;
  constexpr std::string_view kQuery = "QueryRq";
  if (r.ends_with(kQuery)) r.remove_suffix(kQuery.size());
  return r;
}

std::span<const RecordType> RecordTypes() { return kRows; }
std::span<const DetailTable> DetailTables() { return kDetails; }

const RecordType* FindRecordType(std::int32_t number) {
  const auto& byNumber = TheIndex().byNumber;
  if (number <= 0 || std::size_t(number) >= byNumber.size()) return nullptr;
  return byNumber[std::size_t(number)];
}

const RecordType* FindRecordType(std::string_view name) {
  const auto& byName = TheIndex().byName;
  auto it = byName.find(platform::ToLower(name));
  return it == byName.end() ? nullptr : it->second;
}

const RecordType* ParentOf(const RecordType& type) {
  if (!*type.parentName || type.kind == RecordKind::Detail) return nullptr;
  return FindRecordType(std::string_view(WithoutSpaces(type.parentName)));
}

std::vector<const RecordType*> ChildrenOf(const RecordType& type) {
  std::vector<const RecordType*> out;
  for (const auto& child : platform::Split(type.children, "; "))
    if (const RecordType* r = child.empty() ? nullptr : FindRecordType(std::string_view(WithoutSpaces(child))))
      out.push_back(r);
  return out;
}

std::vector<const RecordType*> LoadedThrough(const RecordType& group) {
  std::vector<const RecordType*> out;
  for (const auto& r : kRows)
    if (r.Has(kLoadThroughGroup) && ParentOf(r) == &group) out.push_back(&r);
  return out;
}

const char* RequestOf(std::string_view name) {
  const RecordType* r = FindRecordType(name);
  return r ? r->request : "";
}

const RecordType* MemberRow(CollectionSlot collection, std::int32_t memberType) {
  for (const auto& r : kRows)
    if (r.collection == collection && r.memberType == memberType && (memberType != 0 || r.Has(kIndexTable)))
      return &r;
  return nullptr;
}

namespace {
// Whether a row of that object type answers `test`; false for 0 and below.
template <class Test>
bool AnyRowOfObjectType(std::int32_t objectType, Test test) {
  if (objectType <= 0) return false;
  for (const auto& r : kRows)
    if (r.objectType == objectType && test(r)) return true;
  return false;
}
}  // namespace

bool ObjectTypeHas(std::int32_t objectType, std::uint32_t flag) {
  return AnyRowOfObjectType(objectType, [flag](const RecordType& r) { return r.Has(flag); });
}

bool WrittenTableHas(std::string_view owner, std::uint32_t flag) {
  const std::string detail = std::string(owner) + "detail";
  for (const auto& r : kRows)
    if (platform::IEquals(r.tableName, r.kind == RecordKind::Detail ? std::string_view(detail) : owner))
      return r.Has(flag);
  for (const auto& d : kDetails)
    if (platform::IEquals(d.tableName, detail)) return (d.flags & flag) != 0;
  return false;
}

bool IsListObjectType(std::int32_t objectType) {
  return AnyRowOfObjectType(objectType, [](const RecordType& r) { return r.kind == RecordKind::List; });
}

bool IsItemKindObjectType(std::int32_t objectType) {
  return AnyRowOfObjectType(objectType, [](const RecordType& r) {
    return r.collection == CollectionSlot::Items && r.memberType != 0;
  });
}

bool IsListDeletedType(std::int32_t objectType) {
  if (objectType <= 0) return false;
  for (const auto& r : kRows)
    if (r.kind == RecordKind::List && r.deletedType == objectType) return true;
  return false;
}

}  // namespace Pavimo60
