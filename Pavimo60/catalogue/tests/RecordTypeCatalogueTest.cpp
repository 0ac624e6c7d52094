// The catalogue of record types held against the tables it was written from:
// the database library's table catalogue, the loader's table dispatch, the
// query requests and the deleted-record types, each given here as its own
// table of expected rows (not derived from the catalogue), so a slip in
// either shows as a difference.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/DeletedItems.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/enums/EnumTableData.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/orders/SalesOrder.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/PurchaseOrder.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {
namespace {

// The catalogue: # | Name | TableName (* made from the name) | EnumValue | ObjectType | Version |
// Flags | ParentName | Other | ChildTables.
constexpr const char* kCatalogue = R"(
| 1 | Applied To Txn Detail | appliedtotxndetail * | 0 | 0 | -1 | - | Multiple | - | - |
| 2 | Linked Txn Detail | linkedtxndetail * | 0 | 0 | -1 | T | Multiple | - | - |
| 3 | Txn Item Line Detail | txnitemlinedetail * | 0 | 0 | -1 | T | Multiple | - | - |
| 4 | Txn Item Group Line Detail | txnitemgrouplinedetail * | 0 | 0 | -1 | T | Multiple | - | - |
| 5 | Txn Expense Line Detail | txnexpenselinedetail * | 0 | 0 | -1 | T | Multiple | - | - |
| 6 | Sales or Purchase Detail | salesorpurchasedetail * | 0 | 0 | -1 | T | Multiple | - | - |
| 7 | Sales and Purchase Detail | salesandpurchasedetail * | 0 | 0 | -1 | T | Multiple | - | - |
| 8 | Account | account * | 1 Account | 1 Account | 1.0 | X | - | online 2.0 | - |
| 9 | Bill | bill * | 23 Bill | 23 Bill | 1.0 | TLKX | - | online 2.0 | Linked Txn Detail; Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail |
| 10 | Bill Payment | billpayment * | 42 BillPayment | 42 BillPayment | 2.0 | ATLXC | - | - | - |
| 11 | Bill Payment Check | billpaymentcheck * | 58 BillPaymentCheck | 42 BillPayment | 2.0 | TLX | Bill Payment | - | Applied To Txn Detail |
| 12 | Bill Payment Credit Card | billpaymentcreditcard * | 59 BillPaymentCreditCard | 42 BillPayment | 2.0 | TLX | Bill Payment | - | Applied To Txn Detail |
| 13 | Charge | charge | 47 Charge | 48 StatementCharge | 2.0 | TKX | - | - | - |
| 14 | Check | check | 27 Check | 27 Check | 1.0 | TLX | - | online 2.0 | Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail |
| 15 | Class | class * | 13 Class | 13 Class | 1.0 | - | - | online 2.0 | - |
| 16 | Credit Card Charge | creditcardcharge * | 33 CreditCardCharge | 33 CreditCardCharge | 1.0 | TLX | - | online 2.0 | Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail |
| 17 | Credit Card Credit | creditcardcredit * | 34 CreditCardCredit | 34 CreditCardCredit | 1.0 | TLX | - | online 2.0 | Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail |
| 18 | Credit Memo | creditmemo * | 39 CreditMemo | 39 CreditMemo | 1.0 | TLKX | - | online 2.0 | Credit Memo Line Detail; Credit Memo Line Group Detail; Linked Txn Detail |
| 19 | Customer Message | customermsg | 30 CustomerMessage | 30 CustomerMessage | 1.0 | - | - | - | - |
| 20 | Customer Type | customertype * | 16 CustomerType | 16 CustomerType | 1.0 | - | - | - | - |
| 21 | Terms | terms * | 46 Terms | 58 Term | 1.0 | AC | - | - | Date Driven Terms; Standard Terms |
| 22 | Date Driven Terms | datedriventerms * | 25 DateDrivenTerms | 25 DateDrivenTerms | 1.0 | A | Terms | - | - |
| 23 | Standard Terms | standardterms * | 24 StandardTerms | 24 StandardTerms | 1.0 | A | Terms | online 2.0 | - |
| 24 | Deposit | deposit * | 43 Deposit | 44 Deposit | 2.0 | TLX | - | - | Deposit Line Detail; Cash Back Info Detail |
| 25 | Entity | entity * | 45 Entity | 57 Entity | 1.0 | AC | - | online 2.0 | Customer; Employee; Other Name; Vendor |
| 26 | Employee | employee * | 26 Employee | 26 Employee | 1.0 | AX | Entity | online 2.0 | Employee Payroll Info Detail; Earnings Detail; Vacation Hours Detail; Sick Hours Detail |
| 27 | Customer | customer * | 14 Customer | 14 Customer | 1.0 | AX | Entity | online 2.0 | - |
| 28 | Other Name | othername * | 21 OtherName | 21 OtherName | 1.0 | AX | Entity | - | - |
| 29 | Vendor | vendor * | 20 Vendor | 20 Vendor | 1.0 | AX | Entity | online 2.0 | - |
| 30 | Estimate | estimate * | 40 Estimate | 40 Estimate | 1.0 | TLKX | - | - | Estimate Line Detail; Estimate Line Group Detail; Linked Txn Detail |
| 31 | Inventory Adjustment | inventoryadjustment * | 49 InventoryAdjustment | 50 InventoryAdjustment | 2.0 | TLX | - | - | Inventory Adjustment Line Detail |
| 32 | Invoice | invoice * | 36 Invoice | 36 Invoice | 1.0 | TLKX | - | online 2.0 | Invoice Line Detail; Invoice Line Group Detail; Linked Txn Detail |
| 33 | Items | Items | 44 Item | 45 Item | 1.0 | AXC | - | online 2.0 | Item Discount; Item Fixed Asset; Item Group; Item Inventory; Item Inventory Assembly; Item Non Inventory; Item Other Charge; Item Payment; Item Sales Tax; Item Sales Tax Group; Item Service; Item Subtotal |
| 34 | Item Discount | itemdiscount * | 9 ItemDiscount | 9 ItemDiscount | 1.0 | X | Items | - | - |
| 35 | Item Fixed Asset | itemfixedasset * | 54 ItemFixedAsset | 61 ItemFixedAssset | 3.0 | X | Items | - | - |
| 36 | Item Group | itemgroup * | 8 ItemGroup | 8 ItemGroup | 1.0 | X | Items | - | Item Group Line Detail |
| 37 | Item Inventory | iteminventory * | 4 ItemInventory | 4 ItemInventory | 1.0 | X | Items | - | - |
| 38 | Item Inventory Assembly | iteminventoryassembly * | 48 ItemAssembly | 49 ItemAssembly | 2.0 | X | Items | - | Item Inventory Assembly Line Detail |
| 39 | Item Non Inventory | itemnoninventory * | 5 ItemNonInventory | 5 ItemNonInventory | 1.0 | X | Items | - | Sales or Purchase Detail; Sales and Purchase Detail |
| 40 | Item Other Charge | itemothercharge * | 6 ItemOtherCharge | 6 ItemOtherCharge | 1.0 | X | Items | - | Sales or Purchase Detail; Sales and Purchase Detail |
| 41 | Item Payment | itempayment * | 10 ItemPayment | 10 ItemPayment | 1.0 | X | Items | - | - |
| 42 | Item Sales Tax | itemsalestax * | 11 ItemSalesTax | 11 ItemSalesTax | 1.0 | X | Items | US only | - |
| 43 | Item Sales Tax Group | itemsalestaxgroup * | 12 ItemSalesTaxGroup | 12 ItemSalesTaxGroup | 1.0 | X | Items | US only | Item Sales Tax Group Line Detail |
| 44 | Item Service | itemservice * | 3 ItemService | 3 ItemService | 1.0 | X | Items | online 2.0 | Sales or Purchase Detail; Sales and Purchase Detail |
| 45 | Item Subtotal | itemsubtotal * | 7 ItemSubtotal | 7 ItemSubtotal | 1.0 | X | Items | - | - |
| 46 | Item Receipt | itemreceipt * | 55 ItemReceipt | 59 ItemReceipt | 3.0 | TLKX | - | - | Linked Txn Detail; Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail |
| 47 | Job Type | jobtype * | 17 JobType | 17 JobType | 1.0 | - | - | - | - |
| 48 | Journal Entry | journalentry * | 22 JournalEntry | 22 JournalEntry | 1.0 | TLX | - | online 2.0 | Journal Credit Line Detail; Journal Debit Line Detail |
| 49 | Payment Method | paymentmethod * | 15 PaymentMethod | 15 PaymentMethod | 1.0 | - | - | online 2.0 | - |
| 50 | Payroll Item Wage | payrollitemwage * | 37 PayrollItemWage | 37 PayrollItemWage | 1.0 | - | - | - | - |
| 51 | Payroll Item Non Wage | payrollitemnonwage * | 53 PayrollItemNonWage | 60 PayrollItemNonWage | 3.0 | - | - | - | - |
| 52 | Purchase Order | purchaseorder * | 29 PurchaseOrder | 29 PurchaseOrder | 1.0 | TLKX | - | - | Purchase Order Line Detail; Purchase Order Line Group Detail; Linked Txn Detail |
| 53 | Receive Payment | receivepayment * | 41 ReceivePayment | 41 ReceivePayment | 2.0 | TLX | - | online 2.0 | Applied To Txn Detail |
| 54 | Receive Payment to Deposit | receivepaymenttodeposit * | 50 ReceivePaymentToDeposit | 43 UndepositedFund | 2.0 | - | - | - | - |
| 55 | Sales Order | salesorder * | 52 SalesOrder | 52 SalesOrder | 2.1 | TLKX | - | Premier | Sales Order Line Detail; Sales Order Line Group Detail; Linked Txn Detail |
| 56 | Sales Receipt | salesreceipt * | 38 SalesReceipt | 38 SalesReceipt | 1.0 | TLX | - | online 2.0 | Sales Receipt Line Detail; Sales Receipt Line Group Detail |
| 57 | Sales Rep | salesrep * | 28 SalesRep | 28 SalesRep | 1.0 | - | - | - | - |
| 58 | Sales Tax Code | salestaxcode * | 2 SalesTaxCode | 2 SalesTaxCode | 1.0 | - | - | US only | - |
| 59 | Sales Tax Payment Check | salestaxpaymentcheck * | 51 SalesTaxPaymentChecks | 51 SalesTaxPaymentCheck | 3.0 | TLX | - | US only | Sales Tax Payment Check Line Detail |
| 60 | Ship Method | shipmethod * | 19 ShipMethod | 19 ShipMethod | 1.0 | - | - | - | - |
| 61 | Template | template * | 56 Template | 55 Template | 3.0 | - | - | - | - |
| 62 | Time Tracking | timetracking * | 35 TimeTracking | 35 TimeTracking | 1.0 | T | - | online 2.0 | - |
| 63 | To Do | todo * | 31 ToDo | 31 ToDo | 1.0 | - | - | - | - |
| 64 | Vendor Credit | vendorcredit * | 32 VendorCredit | 32 VendorCredit | 1.0 | TLK | - | - | Linked Txn Detail; Txn Item Line Detail; Txn Item Group Line Detail; Txn Expense Line Detail |
| 65 | Vendor Type | vendortype * | 18 VendorType | 18 VendorType | 1.0 | - | - | - | - |
| 66 | AR Refund Credit Card | arrefundcreditcard | 60 ARRefundCreditCard | 66 ArRefundCreditCard | 5.0 | TLX | - | - | - |
| 67 | Build Assembly | buildassembly | 61 BuildAssembly | 69 BuildAssembly | 5.0 | TX | - | - | ComponentItemLine |
| 68 | Price Level | pricelevel | 57 PriceLevel | 64 PriceLevel | 4.0 | - | - | - | Price Level Per Item |
| 69 | Vehicle | vehicle | 62 Vehicle | 67 Vehicle | 6.0 | - | - | - | - |
| 70 | Vehicle Mileage | vehiclemileage | 63 VehicleMileage | 68 VehicleMileage | 6.0 | T | - | - | - |
| 71 | Custom Field Definitions | dataextdef | 64 CustomFieldDefinitions | 0 | 2.0 | X | - | - | - |
| 72 | Currency | currency | 65 Currency | 53 Currency | 8.0 | - | - | - | - |
| 73 | Company | company | 67 Company | 56 Company | 1.0 | - | - | - | - |
| 74 | Transaction | transaction * | 69 Transaction | 0 | 4.0 | T | - | - | - |
| 75 | Unit Of Measure Set | unitofmeasureset | 66 UnitOfMeasure | 70 UnitOfMeasure | 7.0 | - | - | - | Related Unit Detail; Default Unit Detail |
| 76 | Billing Rate | billingrate | 68 BillingRate | 71 BillingRate | 6.0 | L | - | - | Billing Rate Per Item Detail |
| 77 | Inventory Site | inventorysite | 70 InventorySite | 0 | 10.0 | - | - | - | - |
| 78 | Item Sites | itemsites | 71 ItemSites | 0 | 10.0 | - | - | - | - |
| 79 | Transfer Inventory | transferinventory | 72 TransferInventory | 0 | 10.0 | TL | - | - | Transfer Inventory Line Detail |
)";

// Rows reached only through their parent: parent | Name | TableName | Version | Flags | ParentName.
constexpr const char* kChildOnly = R"(
| Credit Memo | Credit Memo Line Detail | creditmemolinedetail * | 0.0 | T | Credit Memo |
| Credit Memo | Credit Memo Line Group Detail | creditmemolinegroupdetail * | 0.0 | T | Credit Memo |
| Deposit | Deposit Line Detail | depositlinedetail * | 0.0 | T | - |
| Deposit | Cash Back Info Detail | cashbackinfodetail * | 0.0 | T | - |
| Employee | Employee Payroll Info Detail | employeepayrollinfodetail * | 0.0 | - | - |
| Employee | Earnings Detail | earningsdetail * | 0.0 | - | - |
| Employee | Vacation Hours Detail | vacationhoursdetail * | 0.0 | - | - |
| Employee | Sick Hours Detail | sickhoursdetail * | 0.0 | - | - |
| Estimate | Estimate Line Detail | estimatelinedetail * | -1 | T | Estimate |
| Estimate | Estimate Line Group Detail | estimatelinegroupdetail * | -1 | T | Estimate |
| Inventory Adjustment | Inventory Adjustment Line Detail | inventoryadjustmentlinedetail * | -1 | T | - |
| Invoice | Invoice Line Detail | invoicelinedetail * | -1 | T | Invoice |
| Invoice | Invoice Line Group Detail | invoicelinegroupdetail * | -1 | T | Invoice |
| Item Group | Item Group Line Detail | itemgrouplinedetail * | 0.0 | - | - |
| Item Inventory Assembly | Item Inventory Assembly Line Detail | iteminventoryassemblylinedetail * | 0.0 | X | Item Inventory Assembly |
| Item Sales Tax Group | Item Sales Tax Group Line Detail | itemsalestaxgrouplinedetail * | 0.0 | X | Item Sales Tax Group |
| Journal Entry | Journal Credit Line Detail | journalcreditlinedetail * | 0.0 | K | - |
| Journal Entry | Journal Debit Line Detail | journaldebitlinedetail * | 0.0 | K | - |
| Purchase Order | Purchase Order Line Detail | purchaseorderlinedetail * | 0.0 | T | Purchase Order |
| Purchase Order | Purchase Order Line Group Detail | purchaseorderlinegroupdetail * | 0.0 | T | Purchase Order |
| Sales Order | Sales Order Line Detail | salesorderlinedetail * | 0.0 | T | Sales Order |
| Sales Order | Sales Order Line Group Detail | salesorderlinegroupdetail * | 0.0 | T | Sales Order |
| Sales Receipt | Sales Receipt Line Detail | salesreceiptlinedetail * | 0.0 | T | Sales Receipt |
| Sales Receipt | Sales Receipt Line Group Detail | salesreceiptlinegroupdetail * | 0.0 | T | Sales Receipt |
| Sales Tax Payment Check | Sales Tax Payment Check Line Detail | salestaxpaymentchecklinedetail * | 0.0 | K | - |
| Build Assembly | ComponentItemLine | componentitemlinedetail | 5.0 | T | - |
| Price Level | Price Level Per Item | pricelevelperitemdetail | 64.0 | - | - |
| Unit Of Measure Set | Related Unit Detail | relatedunitdetail * | 7.0 | - | - |
| Unit Of Measure Set | Default Unit Detail | defaultunitdetail * | 7.0 | - | - |
| Billing Rate | Billing Rate Per Item Detail | billingrateperitemdetail | 6.0 | - | - |
| Transfer Inventory | Transfer Inventory Line Detail | transferinventorylinedetail * | 10.0 | - | - |
)";

// The loader's tables: number | table names | collection | kind | custom fields.
constexpr const char* kLoaderTables = R"(
| 1 | Account | `Accounts` | empty | yes |
| 2 | SalesTaxCode | `SalesTaxCodes` | empty | no |
| 3 | ItemService | `Items` | AGGREGATE | yes |
| 4 | ItemInventory | `Items` | AGGREGATE | yes |
| 5 | ItemNonInventory | `Items` | AGGREGATE | yes |
| 6 | ItemOtherCharge | `Items` | AGGREGATE | yes |
| 7 | ItemSubtotal | `Items` | AGGREGATE | yes |
| 8 | ItemGroup | `Items` | AGGREGATE | yes |
| 9 | ItemDiscount | `Items` | AGGREGATE | yes |
| 10 | ItemPayment | `Items` | AGGREGATE | yes |
| 11 | ItemSalesTax | `Items` | AGGREGATE | yes |
| 12 | ItemSalesTaxGroup | `Items` | AGGREGATE | yes |
| 13 | Class | `Classes` | empty | no |
| 14 | Customer | `Customers` | empty | yes |
| 15 | PaymentMethod | `PaymentMethods` | empty | no |
| 16 | CustomerType | `CustomerTypes` | empty | no |
| 17 | JobType | `JobTypes` | empty | no |
| 18 | VendorType | `VendorTypes` | empty | no |
| 19 | ShipMethod | `ShipMethods` | empty | no |
| 20 | Vendor | `Vendors` | empty | yes |
| 21 | OtherName | `OtherNames` | empty | yes |
| 22 | JournalEntry | `JournalEntries` | TXN | yes |
| 23 | Bill | `Bills` | TXN | yes |
| 24 | StandardTerms | `Terms` | AGGREGATE | no |
| 25 | DateDrivenTerms | `Terms` | AGGREGATE | no |
| 26 | Employee | `Employees` | empty | yes |
| 27 | Check | `Checks` | TXN | yes |
| 28 | SalesRep | `SalesReps` | empty | no |
| 29 | PurchaseOrder | `PurchaseOrders` | TXN | yes |
| 30 | CustomerMessage, CustomerMsg | `CustomerMessages` | empty | no |
| 31 | ToDo | `ToDoList` | empty | no |
| 32 | VendorCredit | `VendorCredits` | TXN | yes |
| 33 | CreditCardCharge | `CreditCardCharges` | TXN | yes |
| 34 | CreditCardCredit | `CreditCardCredits` | TXN | yes |
| 35 | TimeTracking | `TimeTrackings` | TXN | no |
| 36 | Invoice | `Invoices` | TXN | yes |
| 37 | PayrollItemWage | `PayrollItemWages` | empty | no |
| 38 | SalesReceipt | `SalesReceipts` | TXN | yes |
| 39 | CreditMemo | `CreditMemos` | TXN | yes |
| 40 | Estimate | `Estimates` | TXN | yes |
| 41 | ReceivePayment | `ReceivePayments` | TXN | no |
| 42 | BillPayment (also BillPaymentCheck and BillPaymentCreditCard) | `BillPayments` | TXN | no |
| 43 | Deposit | `Deposits` | TXN | no |
| 44 | Item, Items | `Items` | AGGREGATE | yes |
| 45 | Entity | `Entities` | AGGREGATE | no |
| 46 | Terms | `Terms` | AGGREGATE | no |
| 47 | Charge | `StatementCharges` | TXN | yes |
| 48 | ItemAssembly, ItemInventoryAssembly | `Items` | AGGREGATE | yes |
| 49 | InventoryAdjustment | `InventoryAdjustments` | empty | yes |
| 50 | ReceivePaymentToDeposit | `UndepositedFunds` | empty | no |
| 51 | SalesTaxPaymentCheck | `SalesTaxPaymentChecks` | TXN | yes |
| 52 | SalesOrder | `SalesOrders` | TXN | yes |
| 53 | PayrollItemNonWage | `PayrollItemNonWages` | empty | no |
| 54 | ItemFixedAsset | `Items` | AGGREGATE | yes |
| 55 | ItemReceipt | `ItemReceipts` | TXN | yes |
| 56 | Template | `Templates` | empty | no |
| 57 | PriceLevel | new `PriceLevels` | empty | no |
)";

// The deleted-record type of a table: table names | code.
constexpr const char* kDeletedTypes = R"(
| account | 1 Account |
| salestaxcode | 2 SalesTaxCode |
| itemservice | 3 ItemService |
| iteminventory | 4 ItemInventory |
| itemnoninventory | 5 ItemNonInventory |
| itemothercharge | 6 ItemOtherCharge |
| itemsubtotal | 7 ItemSubtotal |
| itemgroup | 8 ItemGroup |
| itemdiscount | 9 ItemDiscount |
| itempayment | 10 ItemPayment |
| itemsalestax | 11 ItemSalesTax |
| itemsalestaxgroup | 12 ItemSalesTaxGroup |
| class | 13 Class |
| customer | 14 Customer |
| paymentmethod | 15 PaymentMethod |
| customertype | 16 CustomerType |
| jobtype | 17 JobType |
| vendortype | 18 VendorType |
| shipmethod | 19 ShipMethod |
| vendor | 20 Vendor |
| othername | 21 OtherName |
| journalentry | 22 JournalEntry |
| bill | 23 Bill |
| standardterms | 24 StandardTerms |
| datedriventerms | 25 DateDrivenTerms |
| employee | 26 Employee |
| "check", "[check]", "`check`" | 27 Check |
| salesrep | 28 SalesRep |
| purchaseorder | 29 PurchaseOrder |
| customermessage, customermsg | 30 CustomerMessage |
| todo | 31 ToDo |
| vendorcredit | 32 VendorCredit |
| creditcardcharge | 33 CreditCardCharge |
| creditcardcredit | 34 CreditCardCredit |
| timetracking | 35 TimeTracking |
| invoice | 36 Invoice |
| payrollitemwage | 37 PayrollItemWage |
| salesreceipt | 38 SalesReceipt |
| creditmemo | 39 CreditMemo |
| estimate | 40 Estimate |
| receivepayment | 41 ReceivePayment |
| billpaymentcheck, billpaymentcreditcard | 42 BillPayment |
| receivepaymenttodeposit | 43 UndepositedFund |
| deposit | 44 Deposit |
| item | 45 Item |
| dataextensiondefinition | 46 DataExtensionDefinition |
| dataextension | 47 DataExtension |
| charge | 48 StatementCharge |
| itemassembly, iteminventoryassembly | 49 ItemAssembly |
| inventoryadjustment | 50 InventoryAdjustment |
| salestaxpaymentcheck | 51 SalesTaxPaymentCheck |
| salesorder | 52 SalesOrder |
| pricelevel | 64 PriceLevel |
)";

// The query request of each table value.
constexpr const char* kRequests =
    "1 AccountQueryRq, 2 SalesTaxCodeQueryRq, 3 ItemServiceQueryRq, 4 ItemInventoryQueryRq, "
    "5 ItemNonInventoryQueryRq, 6 ItemOtherChargeQueryRq, 7 ItemSubtotalQueryRq, 8 ItemGroupQueryRq, "
    "9 ItemDiscountQueryRq, 10 ItemPaymentQueryRq, 11 ItemSalesTaxQueryRq, 12 ItemSalesTaxGroupQueryRq, "
    "13 ClassQueryRq, 14 CustomerQueryRq, 15 PaymentMethodQueryRq, 16 CustomerTypeQueryRq, 17 JobTypeQueryRq, "
    "18 VendorTypeQueryRq, 19 ShipMethodQueryRq, 20 VendorQueryRq, 21 OtherNameQueryRq, 22 JournalEntryQueryRq, "
    "23 BillQueryRq, 24 StandardTermsQueryRq, 25 DateDrivenTermsQueryRq, 26 EmployeeQueryRq, 27 CheckQueryRq, "
    "28 SalesRepQueryRq, 29 PurchaseOrderQueryRq, 30 CustomerMsgQueryRq, 31 ToDoQueryRq, 32 VendorCreditQueryRq, "
    "33 CreditCardChargeQueryRq, 34 CreditCardCreditQueryRq, 35 TimeTrackingQueryRq, 36 InvoiceQueryRq, "
    "37 PayrollItemWageQueryRq, 38 SalesReceiptQueryRq, 39 CreditMemoQueryRq, 40 EstimateQueryRq, "
    "41 ReceivePaymentQueryRq, 43 DepositQueryRq, 44 ItemQueryRq, 45 EntityQueryRq, 46 TermsQueryRq, "
    "47 ChargeQueryRq, 48 ItemInventoryAssemblyQueryRq, 49 InventoryAdjustmentQueryRq, "
    "50 ReceivePaymentToDepositQueryRq, 51 SalesTaxPaymentCheckQueryRq, 52 SalesOrderQueryRq, "
    "53 PayrollItemNonWageQueryRq, 54 ItemFixedAssetQueryRq, 55 ItemReceiptQueryRq, 56 TemplateQueryRq, "
    "57 PriceLevelQueryRq, 58 BillPaymentCheckQueryRq, 59 BillPaymentCreditCardQueryRq, "
    "60 ARRefundCreditCardQueryRq, 61 BuildAssemblyQueryRq, 62 VehicleQueryRq, 63 VehicleMileageQueryRq, "
    "64 DataExtDefQueryRq, 65 CurrencyQueryRq, 66 UnitOfMeasureSetQueryRq, 67 CompanyQueryRq, "
    "68 BillingRateQueryRq, 69 TransactionQueryRq, 70 InventorySiteQueryRq, 71 ItemSitesQueryRq, "
    "72 TransferInventoryQueryRq";

using Cells = std::vector<std::string>;

// Turns one of the tables above into rows of trimmed cells. "| 1 | Account | `Accounts` | empty |
// yes |" gives five cells, the first "1" and the third still in its backticks. Cells are found by
// position alone, so a column added to a table moves every index the tests read after it.
std::vector<Cells> Rows(const char* table) {
  std::vector<Cells> out;
  for (const auto& line : platform::Split(table, "\n")) {
    auto l = platform::Trim(line);
    // The size is tested first because front() on an empty string is undefined. This also drops
    // the blank line that each raw string begins with, since its text opens with a line break.
    if (l.size() < 2 || l.front() != '|') continue;
    Cells cells;
    // The first and last characters are cut off before the split, so the outer bars do not count
    // as separators and the first cell has index 0. A row must therefore end with its bar, or the
    // last character of its last cell is lost.
    for (const auto& c : platform::Split(l.substr(1, l.size() - 2), "|")) cells.emplace_back(platform::Trim(c));
    out.push_back(std::move(cells));
  }
  return out;
}

// Reads the number in front of a cell's label: "58 BillPaymentCheck" gives 58 and a bare "0" gives
// 0. The label is there for the reader and is not compared, so the number alone decides.
int LeadingNumber(const std::string& cell) { return int(platform::ParseInt(platform::Split(cell, " ")[0]).value()); }
std::int32_t Version(const std::string& cell) {
  // Versions are held times 10,000, so "2.1" becomes 21000 and "-1" becomes -10000. The conversion
  // to an integer cuts toward zero and a product may fall just short of a whole number, so a half
  // is added away from zero first, downward for a negative cell.
  return std::int32_t(platform::ParseDouble(cell).value() * 10000 + (cell[0] == '-' ? -0.5 : 0.5));
}
// A lone dash stands for "nothing" in the tables, while the catalogue holds the empty text; this
// brings the two together before a comparison.
std::string Dash(const std::string& cell) { return cell == "-" ? std::string() : cell; }
// Gives the table name a row should have. A cell ending in a star means the name follows from the
// display name, so "Sales Order" yields "salesorder", and the text before the star is not looked
// at.
std::string TableName(const std::string& cell, const std::string& name) {
  // Without the star the cell is taken as written, letter case included. "Customer Message" keeps
  // its shorter "customermsg" this way, and "Items" keeps its capital letter.
  if (!cell.ends_with(" *")) return cell;
  std::string made;
  // The whole name is lowered first and then loses its blanks and nothing else, so any other
  // character in a display name would stay in the table name.
  for (char c : platform::ToLower(name))
    if (c != ' ') made += c;
  return made;
}
// The letters of `flags` among "ATLKXC" that a row's bits carry.
std::string Letters(std::uint64_t flags) {
  // The result comes out in the order of the list below, not in the order the expected table
  // writes its letters, which is why callers pass both sides through Sorted.
  std::string out;
  // Six flags have a letter. A row's other flags leave no trace in the result, so a change to one
  // of them passes the letter comparison and has to be caught by the tests that ask for that flag
  // by name.
  const std::pair<char, std::uint64_t> kLetters[] = {{'A', kAggregateRow}, {'T', kTxnRequests}, {'L', kLineItems},
                                                     {'K', kLinkedTxns}, {'X', kQueryCustomFields}, {'C', kSelectChildren}};
  for (auto [c, bit] : kLetters)
    if (flags & bit) out += c;
  return out;
}
// Makes two sets of letters comparable whatever order they were written in: "TLKX" becomes "KLTX".
std::string Sorted(std::string s) {
  // The dash goes before the sort, so a row without flags compares as empty text and not as a dash
  // against nothing.
  s = Dash(s);
  std::sort(s.begin(), s.end());
  return s;
}

// Compares the two lists place by place, so this holds the order of the catalogue as well as its
// contents: a new row needs its expected row at the same place.
TEST(RecordTypeCatalogue, HoldsTheTableCatalogue) {
  auto expected = Rows(kCatalogue);
  auto rows = RecordTypes();
  // The sizes must agree before the loop, because expected is indexed with the catalogue's
  // positions. The assertion ends the test here when they differ, and no index runs past the end.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& e = expected[i];
    const auto& r = rows[i];
    // Adds the display name to each failure below, which would otherwise show two values without
    // saying which row they belong to.
    SCOPED_TRACE(e[1]);
    // One side is a C string and the other a std::string, so the texts are compared and not their
    // addresses. The name is matched with its blanks and capitals.
    EXPECT_EQ(r.name, e[1]);
    EXPECT_EQ(r.tableName, TableName(e[2], e[1]));
    // The table value and the object type are separate numberings and are checked apart: Deposit
    // is 43 in the first and 44 in the second, while Undeposited Fund takes 43 as an object type.
    EXPECT_EQ(r.number, LeadingNumber(e[3]));
    EXPECT_EQ(r.objectType, LeadingNumber(e[4]));
    // The shared detail tables carry -1 here, which becomes -10000. By the field's rule a version
    // of 0 or below makes a row never selectable.
    EXPECT_EQ(r.minVersion, Version(e[5]));
    EXPECT_EQ(Sorted(Letters(r.flags)), Sorted(e[6]));
    EXPECT_EQ(r.parentName, Dash(e[7]));
    // One column carries three facts, each read by its own test: "US only", "Premier" or "online
    // 2.0". A cell with other text, the dash included, expects both flags unset and the online
    // version 0.
    EXPECT_EQ(r.Has(kUSOnly), e[8] == "US only");
    EXPECT_EQ(r.Has(kPremier), e[8] == "Premier");
    EXPECT_EQ(r.onlineVersion, e[8] == "online 2.0" ? 20000 : 0);
    // The child list is compared as one text, so the order of the names and the "; " between them
    // count too. ChildrenOf returns its rows in that order, as the last test of this file checks.
    EXPECT_EQ(r.children, Dash(e[9]));
  }

  // The detail tables are checked the same way against their own list. They have no table value or
  // object type to compare; what ties them to a row is the parent's display name in the first
  // cell.
  auto children = Rows(kChildOnly);
  auto details = DetailTables();
  ASSERT_EQ(details.size(), children.size());
  for (std::size_t i = 0; i < details.size(); ++i) {
    const auto& e = children[i];
    const auto& d = details[i];
    SCOPED_TRACE(e[1]);
    EXPECT_EQ(d.parent, e[0]);
    EXPECT_EQ(d.name, e[1]);
    EXPECT_EQ(d.tableName, TableName(e[2], e[1]));
    // The version goes through the same scaling: "0.0" gives 0, "-1" gives -10000 and "10.0" gives
    // 100000.
    EXPECT_EQ(d.version, Version(e[3]));
    EXPECT_EQ(Sorted(Letters(d.flags)), Sorted(e[4]));
    // The parent that leads to a detail table and the parent name it carries are two fields and
    // may differ. Deposit Line Detail is reached through Deposit, yet its parent name is empty.
    EXPECT_EQ(d.parentName, Dash(e[5]));
  }
}

// Works in both directions: each expected row must be found in the catalogue with these facts, and
// afterwards the catalogue is searched for rows that claim to be the loader's without standing in
// the list.
TEST(RecordTypeCatalogue, HoldsTheLoadersTables) {
  auto expected = Rows(kLoaderTables);
  for (const auto& e : expected) {
    SCOPED_TRACE(e[1]);
    const int number = LeadingNumber(e[0]);
    const auto* r = FindRecordType(number);
    // An assertion and not an expectation, since the lines below read through the pointer.
    ASSERT_NE(r, nullptr);
    // The names the loader knows the table by, and no other.
    std::set<std::string> names;
    // The remark in brackets is cut off first, then the names are separated: "BillPayment (also
    // ...)" leaves one name and "Item, Items" gives two. The two bill payment kinds in that remark
    // are rows of their own and must not lead to this one.
    for (const auto& n : platform::Split(platform::Split(e[1], " (")[0], ", ")) {
      names.insert(platform::ToLower(n));
      // Compares addresses, so each name has to lead to the very row the number led to, not to one
      // that looks like it. The upper-case form after it holds the lookup to ignoring letter case.
      EXPECT_EQ(FindRecordType(n), r) << n;
      EXPECT_EQ(FindRecordType(platform::ToUpper(n)), r) << n;
    }
    // The other direction: the row's key, table name and further spellings must all stand in the
    // expected names. For number 48 the key is ItemInventoryAssembly, and ItemAssembly is known to
    // the row as well.
    EXPECT_TRUE(names.count(platform::ToLower(r->Key())));
    EXPECT_TRUE(names.count(platform::ToLower(r->tableName)));
    for (const auto& s : platform::Split(r->spellings, "; ")) {
      // A row without further spellings may yield one empty piece from the split, and that is not
      // a name to look for.
      if (s.empty()) continue;
      EXPECT_TRUE(names.count(platform::ToLower(s))) << s;
    }

    // Strips the markup from the cell, so "new `PriceLevels`" becomes PriceLevels. The word "new"
    // is not lost to the test; it is read again below for the fresh-collection flag.
    std::string collection = platform::ReplaceAll(platform::ReplaceAll(e[2], "new ", ""), "`", "");
    EXPECT_EQ(Company::PropertyName(r->collection), collection);
    // The cell "empty" stands for the loader's empty kind text and falls through to Plain, as
    // would any other word, so a misspelt "TXN" in the table shows up as a failed kind.
    const LoaderKind kind = e[3] == "TXN" ? LoaderKind::Txn : e[3] == "AGGREGATE" ? LoaderKind::Aggregate : LoaderKind::Plain;
    EXPECT_EQ(r->loaderKind, kind);
    // This is the switch on the collection, not the flag for what the queries ask. The two differ:
    // vendor credits say "yes" here but have no X among their letters in the table catalogue, and
    // received payments are the other way round.
    EXPECT_EQ(r->Has(kCollectionCustomFields), e[4] == "yes");
    EXPECT_TRUE(r->Has(kLoaderNamed));
    EXPECT_EQ(r->Has(kFreshCollection), e[2].starts_with("new "));
  }
  // No other row is the loader's, and none other has a fresh collection.
  std::set<int> listed, loaders;
  // Collects the expected numbers so that the comparison after the loop works on whole sets. A
  // flag set on a row outside the list is then reported as well as one missing inside it.
  for (const auto& e : expected) listed.insert(LeadingNumber(e[0]));
  int fresh = 0;
  for (const auto& r : RecordTypes()) {
    // Numbers 58 and 59, the two bill payment kinds, stay out of this set: they are loaded as
    // table 42, and the expected list ends at 57.
    if (r.Has(kLoaderNamed)) loaders.insert(r.number);
    fresh += r.Has(kFreshCollection);
  }
  EXPECT_EQ(loaders, listed);
  // Together with the check inside the first loop, a count of one means that the price levels
  // alone load through a collection made for them.
  EXPECT_EQ(fresh, 1);
  // Both kinds of bill payment are tables of their own, loaded through the
  // bill payments' collection.
  for (const char* n : {"BillPaymentCheck", "BillPaymentCreditCard"}) {
    // The lookup is asserted first because the next line reads through its result.
    ASSERT_NE(FindRecordType(n), nullptr);
    EXPECT_EQ(FindRecordType(n)->collection, CollectionSlot::BillPayments);
  }

  // How the loader fills a full load, and which tables a refresh reads whole.
  auto numbersWith = [](std::uint32_t flag) {
    // Gathers table values rather than names. A row numbered 0 that carried the flag would add a 0
    // to the set, so a flag set by mistake on a shared detail table shows too.
    std::set<int> out;
    for (const auto& r : RecordTypes())
      if (r.Has(flag)) out.insert(r.number);
    return out;
  };
  // Every loader table whose query QuickBooks can iterate: the transactions
  // but the payments waiting for a deposit, the names, and the items (the
  // tables beyond the loader's come through the database library, which
  // reads every table in blocks).
  EXPECT_EQ(numbersWith(kLoadInBlocks),
            (std::set<int>{3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 20, 21, 22, 23, 26, 27, 29, 32, 33, 34, 35, 36, 38,
                           39, 40, 41, 42, 43, 44, 47, 48, 49, 51, 52, 54, 55, 58, 59}));
  // Inventory parts, non-inventory parts, the items' own row and assemblies. The other item tables
  // are read in blocks as well but do not carry this flag.
  EXPECT_EQ(numbersWith(kLoadAsItems), (std::set<int>{4, 5, 44, 48}));
  EXPECT_EQ(numbersWith(kRefreshInFull), (std::set<int>{50, 56, 71}));
  // The same tables that have a K among their letters in the table catalogue, here by number. The
  // journal's detail tables have that letter too, but they are detail tables and are not among the
  // rows searched.
  EXPECT_EQ(numbersWith(kLinkedTxns), (std::set<int>{23, 29, 32, 36, 39, 40, 47, 52, 55}));
}

// Checks the request of each numbered table and then that no other row has one. The numbers run
// from 1 to 72 with 42 left out, because the bill payments' group has no request of its own.
TEST(RecordTypeCatalogue, HoldsTheQueryRequests) {
  std::set<int> seen;
  for (const auto& item : platform::Split(kRequests, ", ")) {
    auto parts = platform::Split(item, " ");
    const int number = int(platform::ParseInt(parts[0]).value());
    // Remembered for the second loop, which expects an empty request from each row whose number is
    // not in this set.
    seen.insert(number);
    ASSERT_NE(FindRecordType(number), nullptr) << number;
    EXPECT_EQ(FindRecordType(number)->request, parts[1]);
  }
  // The group of the bill payments and the detail tables send none of their own.
  for (const auto& r : RecordTypes()) {
    if (seen.count(r.number)) continue;
    // Compares the characters of two C strings. EXPECT_EQ would compare their addresses, which
    // says nothing about the text.
    EXPECT_STREQ(r.request, "") << r.name;
  }
}

// Holds the type that each table's deletions are asked for by, first through the program's own
// lookup by table name and then through the sets of tables each kind of sweep takes in.
TEST(RecordTypeCatalogue, HoldsTheDeletedRecordTypes) {
  EnsureLibraryStarted();
  for (const auto& e : Rows(kDeletedTypes)) {
    // Passes over heading and ruler rows, which have no code in their second cell. LeadingNumber
    // needs a number there.
    if (e[0] == "table names" || e[0].starts_with("---")) continue;
    // These codes follow the object-type numbering and not the table values: "deposit" must give
    // 44 although its table value is 43.
    const int code = LeadingNumber(e[1]);
    // Each name is taken as a copy because the next line changes it. A cell may list several names
    // for one code, as customermessage and customermsg do for 30.
    for (auto name : platform::Split(e[0], ", ")) {
      // Removes the double quotes that set off the ways of writing the check table, and keeps
      // brackets and backticks. So check, [check] and `check` are all looked up as they stand, and
      // all must give 27.
      name = platform::ReplaceAll(name, "\"", "");
      EXPECT_EQ(modAccess::TableToDeletedType(name), code) << name;
    }
  }
  // The tables outside that list are swept with their own object types.
  const std::pair<const char*, int> kOwn[] = {
      {"payrollitemnonwage", 60}, {"itemfixedasset", 61}, {"itemreceipt", 59}, {"currency", 53},
      {"template", 55}, {"vehicle", 67}, {"unitofmeasureset", 70}, {"billingrate", 71}, {"entity", 57},
      {"transaction", kAllTransactionTypes}};
  // Non-wage payroll items show why the numberings must not be mixed: their table value is 53,
  // which as an object type means Currency, so their sweep has to use 60. The transaction table
  // has object type 0 and takes the combined code instead.
  for (auto [name, code] : kOwn) EXPECT_EQ(modAccess::TableToDeletedType(name), code) << name;
  // The item sites have object type 0. Handing that 0 on would not be harmless, because a sweep
  // given 0 asks for every kind, so the lookup must raise an error instead.
  EXPECT_THROW(modAccess::TableToDeletedType("itemsites"), platform::ComponentError);

  // The types a sweep without a type asks for: every list and transaction
  // type below, by the names QuickBooks takes; the combined transaction
  // table's sweep adds the types only the transaction query returns.
  using Set = std::set<std::string>;
  // These are the names sent to QuickBooks, not the catalogue's keys. The groups for items, terms
  // and names are absent and their member tables stand here in their place.
  const Set kEveryList = {
      "Account", "Customer", "Employee", "OtherName", "Vendor", "StandardTerms", "DateDrivenTerms", "Class",
      "SalesRep", "CustomerType", "VendorType", "JobType", "CustomerMsg", "PaymentMethod", "ShipMethod",
      "SalesTaxCode", "ToDo", "ItemService", "ItemNonInventory", "ItemOtherCharge", "ItemInventory",
      "ItemInventoryAssembly", "ItemSubtotal", "ItemDiscount", "ItemPayment", "ItemSalesTax",
      "ItemSalesTaxGroup", "ItemGroup"};
  const Set kEveryTxn = {"Bill", "BillPaymentCheck", "BillPaymentCreditCard", "Charge", "Check",
                         "CreditCardCharge", "CreditCardCredit", "CreditMemo", "Deposit", "Estimate", "Invoice",
                         "InventoryAdjustment", "JournalEntry", "PurchaseOrder", "ReceivePayment", "SalesReceipt",
                         "TimeTracking", "VendorCredit"};
  const Set kCombinedOnly = {"ARRefundCreditCard", "BuildAssembly", "ItemReceipt", "SalesOrder",
                             "SalesTaxPaymentCheck", "VehicleMileage", "TransferInventory"};
  // Four sets filled in one pass over the rows and compared whole, so a missing table and a
  // surplus one both show by name.
  Set lists, txns, combined, billPayments;
  for (const auto& r : RecordTypes()) {
    // List names are made from the deleted-record type, since that is how a sweep names them: type
    // 30 must come out as CustomerMsg, whereas the row's key is CustomerMessage.
    if (r.Has(kDeletedWithEvery) && r.kind == RecordKind::List)
      lists.insert(modQBObjLib::EnumToXMLTag(r.deletedType, voeObjectType));
    // Transactions are gathered by key, because their type cannot always tell them apart: both
    // bill payment kinds carry 42 but must appear as two names.
    if (r.Has(kDeletedWithEvery) && r.kind == RecordKind::Txn) txns.insert(std::string(r.Key()));
    if (r.Has(kDeletedWithCombined)) combined.insert(std::string(r.Key()));
    // Key and deleted type are joined into one text, so one comparison proves both that these two
    // tables load through their group and that each is swept as type 42.
    if (r.Has(kLoadThroughGroup)) billPayments.insert(std::string(r.Key()) + " " + std::to_string(r.deletedType));
  }
  EXPECT_EQ(lists, kEveryList);
  EXPECT_EQ(txns, kEveryTxn);
  EXPECT_EQ(combined, kCombinedOnly);
  EXPECT_EQ(billPayments, (Set{"BillPaymentCheck 42", "BillPaymentCreditCard 42"}));
  // The two flags exclude each other: a table is either part of the sweep without a type or waits
  // for the combined transaction table's sweep.
  for (const auto& r : RecordTypes())
    EXPECT_FALSE(r.Has(kDeletedWithEvery) && r.Has(kDeletedWithCombined)) << r.name;
}

// The copies of the catalogue's facts that still stand elsewhere agree with
// it: the table-name enumeration, the transaction profiles the dynamic
// refresh fetches through, and the columns the block loader derives its
// routines from (held here against the loader's own table of old).
TEST(RecordTypeCatalogue, TheRemainingCopiesAgreeWithIt) {
  // Enumeration 53 names every numbered table by its key (letter case aside,
  // as the lookups take names), and nothing else.
  std::span<const detail::EnumRow> tableNames;
  // Looks for the enumeration by its title and keeps its rows. If the title were not found the
  // span would stay empty, and the assertion below stops the test before its loops could pass over
  // nothing.
  for (const auto& t : detail::BuiltInTables())
    if (t.key == "Database Table Name") tableNames = t.rows;
  ASSERT_FALSE(tableNames.empty());
  std::set<int> named;
  for (const auto& e : tableNames) {
    SCOPED_TRACE(std::string(e.text));
    // An entry of the enumeration with no row in the catalogue ends the test at the assertion
    // below, so the enumeration cannot hold a surplus number.
    const RecordType* r = FindRecordType(e.code);
    ASSERT_NE(r, nullptr);
    // Letter case must be ignored: the display name "Receive Payment to Deposit" gives a key with
    // a small "to" in its middle.
    EXPECT_TRUE(platform::IEquals(r->Key(), e.text)) << r->Key();
    named.insert(e.code);
  }
  // The way back: each row with a table value must have been named by the enumeration. Rows
  // numbered 0 are the shared detail tables, which have no entry there.
  for (const auto& r : RecordTypes())
    if (r.number > 0) {
      EXPECT_EQ(named.count(r.number), 1u) << r.name;
    }

  // The profiles of the types the dynamic refresh fetches again.
  const std::pair<const char*, const schema::TxnProfile*> kProfiles[] = {
      {"Invoice", &Invoices::kProfile},
      {"Bill", &Bills::kProfile},
      {"SalesOrder", &SalesOrders::kProfile},
      {"PurchaseOrder", &PurchaseOrders::kProfile}};
  for (auto [name, p] : kProfiles) {
    SCOPED_TRACE(name);
    const RecordType* r = FindRecordType(name);
    ASSERT_NE(r, nullptr);
    // The target is what a collection made from this profile queries and writes with. Its request,
    // table and object type are compared with the row found by name, so a profile tied to another
    // row fails on all three.
    const schema::TxnTarget target = schema::TargetOf(*p);
    EXPECT_STREQ(target.request, r->request);
    // Here the table is the row's key with its capitals, compared exactly; the lower-case database
    // name would not pass.
    EXPECT_EQ(std::string_view(target.table), r->Key());
    EXPECT_EQ(int(target.objectType), r->objectType);
  }
  // A profile naming no row of the catalogue makes no collection.
  EXPECT_THROW(schema::TargetOf({.className = "Stray", .row = "NoSuchRecord", .newMember = nullptr}), platform::ComponentError);

  // The block loads that have a listing way before the iterator: table,
  // request, line switches, listing type and whether the ID listing serves.
  struct Routine {
    const char* table;
    const char* request;
    bool lineItems, linkedTxns;
    // The value in the ID listing's transaction-type enumeration, a numbering of its own: an
    // invoice is 13 here and 36 as a table value.
    int txnType;
    // Whether the IDs may be listed and the records then fetched by them. Three of the eight
    // tables allow it: invoices, purchase orders and bills.
    bool listable;
  };
  const Routine kRoutines[] = {
      {"invoice", "InvoiceQueryRq", true, true, 13, true},
      {"salesorder", "SalesOrderQueryRq", true, true, 19, false},
      {"estimate", "EstimateQueryRq", true, true, 11, false},
      {"purchaseorder", "PurchaseOrderQueryRq", true, true, 17, true},
      {"bill", "BillQueryRq", true, true, 2, true},
      {"creditmemo", "CreditMemoQueryRq", true, true, 9, false},
      {"deposit", "DepositQueryRq", true, false, 10, false},
      {"timetracking", "TimeTrackingQueryRq", false, false, 24, false},
  };
  std::set<std::string> listed;
  for (const auto& r : RecordTypes())
    if (r.txnListType) listed.insert(r.tableName);
  // The table and the catalogue must agree on how many rows have a listing type. As the loop below
  // finds each listed table and checks its type, no further row can carry one.
  EXPECT_EQ(listed.size(), std::size(kRoutines));
  for (const auto& e : kRoutines) {
    SCOPED_TRACE(e.table);
    const RecordType* r = FindRecordType(e.table);
    ASSERT_NE(r, nullptr);
    // Having a listing way does not take the place of block loading: each of these tables must
    // also be read in iterator blocks.
    EXPECT_TRUE(r->Has(kLoadInBlocks));
    EXPECT_STREQ(r->request, e.request);
    EXPECT_EQ(r->Has(kLineItems), e.lineItems);
    // Deposits are the case that separates the two line switches: their queries ask for line items
    // but not for linked transactions. Time tracking asks for neither.
    EXPECT_EQ(r->Has(kLinkedTxns), e.linkedTxns);
    EXPECT_EQ(r->txnListType, e.txnType);
    EXPECT_EQ(r->Has(kListable), e.listable);
  }
  // The whole item tables and their requests.
  std::set<std::string> whole;
  // Joins key and request, so one comparison holds both which tables load as items and what each
  // of them sends.
  for (const auto& r : RecordTypes())
    if (r.Has(kLoadAsItems)) whole.insert(std::string(r.Key()) + " " + r.request);
  EXPECT_EQ(whole, (std::set<std::string>{"Items ItemQueryRq", "ItemInventory ItemInventoryQueryRq",
                                          "ItemNonInventory ItemNonInventoryQueryRq",
                                          "ItemInventoryAssembly ItemInventoryAssemblyQueryRq"}));
}

// The loader's name branches, each held as the hand table it was written as:
// the member types its item and terms loads pass, the version an item type
// needs, and the tables its dispatch and block loads single out by name.
TEST(RecordTypeCatalogue, HoldsTheLoadersNameBranches) {
  // Item types by the names the range and span loads take, with the loader
  // switch a type needs (2003: qbXML 2.0, 2004: qbXML 3.0).
  struct Member {
    const char* name;
    // The value in the items collection's own member-type numbering, which differs from the object
    // type: a service item is 1 here and 3 as an object type.
    int type;
    // The year of the loader switch, or 0 when the type needs none. kNeedsVersion turns it into
    // the version the catalogue holds.
    int needs;
  };
  const Member kItemTypes[] = {
      {"ITEMSERVICE", 1, 0},         {"ITEMINVENTORY", 2, 0},   {"ITEMNONINVENTORY", 3, 0},
      {"ITEMOTHERCHARGE", 4, 0},     {"ITEMSUBTOTAL", 5, 0},    {"ITEMGROUP", 6, 0},
      {"ITEMDISCOUNT", 7, 0},        {"ITEMPAYMENT", 8, 0},     {"ITEMSALESTAX", 9, 0},
      {"ITEMSALESTAXGROUP", 10, 0},  {"ITEMASSEMBLY", 11, 2003}, {"ITEMFIXEDASSET", 12, 2004},
  };
  // Year 0 means the base version 1.0, held as 10000. So an assembly, marked 2003, must need
  // 20000, and a fixed asset, marked 2004, must need 30000.
  const std::map<int, std::int32_t> kNeedsVersion = {{0, 10000}, {2003, 20000}, {2004, 30000}};
  for (const auto& e : kItemTypes) {
    SCOPED_TRACE(e.name);
    // The names are in capitals and one of them, ITEMASSEMBLY, is neither the row's key nor its
    // table name, so this lookup relies on the further spellings and on ignoring letter case.
    const RecordType* r = FindRecordType(e.name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->collection, CollectionSlot::Items);
    EXPECT_EQ(r->memberType, e.type);
    // at() throws for a year the map does not know, whereas operator[] would add it with version 0
    // and cannot be used on a constant map anyway.
    EXPECT_EQ(r->minVersion, kNeedsVersion.at(e.needs));
  }
  // The terms loads: the group asks for every kind (0), the others for theirs.
  const std::pair<const char*, int> kTermsTypes[] = {{"TERMS", 0}, {"DATEDRIVENTERMS", 2}, {"STANDARDTERMS", 1}};
  for (auto [name, type] : kTermsTypes) {
    ASSERT_NE(FindRecordType(name), nullptr) << name;
    EXPECT_EQ(FindRecordType(name)->collection, CollectionSlot::Terms) << name;
    // Type 0 belongs to the group itself. MemberRow relies on this: asked for 0 it answers with
    // the group's index row.
    EXPECT_EQ(FindRecordType(name)->memberType, type) << name;
  }
  int members = 0;
  for (const auto& r : RecordTypes()) members += r.memberType != 0;
  // Twelve item types and two kinds of terms make 14. The terms group is listed above as well but
  // has type 0 and does not add to the count.
  EXPECT_EQ(members, int(std::size(kItemTypes)) + 2) << "no other row carries a member type";

  // Takes any condition on a row and returns the keys that meet it, in capitals, so the expected
  // sets can use the loader's way of writing names.
  auto keysWhere = [](auto keep) {
    std::set<std::string> out;
    for (const auto& r : RecordTypes())
      if (keep(r)) out.insert(platform::ToUpper(r.Key()));
    return out;
  };
  using Set = std::set<std::string>;
  // The short form for a single flag. Its parameter is 32 bits wide, and the flags asked for in
  // this test lie within those bits, the highest being kLoadThroughDatabase at bit 24.
  auto with = [&](std::uint32_t flag) { return keysWhere([flag](const RecordType& r) { return r.Has(flag); }); };
  // Loaded as their group's table.
  EXPECT_EQ(with(kLoadThroughGroup), (Set{"BILLPAYMENTCHECK", "BILLPAYMENTCREDITCARD"}));
  std::vector<std::string> kinds;
  // Collected into a vector and not a set, because the order in which a group's tables are loaded
  // is part of what is checked.
  for (const RecordType* r : LoadedThrough(*FindRecordType("BillPayment"))) kinds.push_back(std::string(r->Key()));
  EXPECT_EQ(kinds, (std::vector<std::string>{"BillPaymentCheck", "BillPaymentCreditCard"}));
  // Being a group is not enough. The items have member tables just as the bill payments do, but
  // those members lack kLoadThroughGroup, so the result is empty.
  EXPECT_TRUE(LoadedThrough(*FindRecordType("Items")).empty()) << "the item tables load by themselves";
  // The names go to the database library whole.
  EXPECT_EQ(with(kLoadThroughDatabase), (Set{"ENTITY"}));
  // The one list loaded by name range outside the items.
  EXPECT_EQ(with(kNameRangeQuery), (Set{"CUSTOMER"}));
  // Purchase orders fall back to their listing; invoices pace theirs.
  EXPECT_EQ(with(kIteratorFallback), (Set{"PURCHASEORDER"}));
  // Both sets hold a single table, and a different one each: the fallback after a failed iterator
  // load and the timed listing are independent of each other.
  EXPECT_EQ(with(kPacedListing), (Set{"INVOICE"}));
  // The date-span loads of transactions that take no line switch.
  EXPECT_EQ(keysWhere([](const RecordType& r) { return r.loaderKind == LoaderKind::Txn && !r.Has(kLineItems); }),
            (Set{"CHARGE", "TIMETRACKING"}));
  // Read whole whatever the load: the undeposited payments (a transaction
  // table) and the templates (a list); the item sites lie beyond the
  // loader's tables.
  EXPECT_EQ(with(kRefreshInFull), (Set{"RECEIVEPAYMENTTODEPOSIT", "TEMPLATE", "ITEMSITES"}));
  // The record kind and the loader's kind are separate facts. The loader's table gives these
  // payments the empty kind, yet their records are transactions, and that decides how their
  // deletions are asked for.
  EXPECT_EQ(FindRecordType("ReceivePaymentToDeposit")->kind, RecordKind::Txn);
  EXPECT_EQ(FindRecordType("Template")->kind, RecordKind::List);
  // The lists whose queries take no status filter.
  EXPECT_EQ(with(kNoActiveStatus),
            (Set{"RECEIVEPAYMENTTODEPOSIT", "TEMPLATE", "COMPANY", "BILLINGRATE", "CUSTOMFIELDDEFINITIONS"}));
  // The block loads that ask for no custom fields.
  EXPECT_EQ(keysWhere([](const RecordType& r) { return r.Has(kLoadInBlocks) && !r.Has(kQueryCustomFields); }),
            (Set{"TIMETRACKING", "VENDORCREDIT"}));

  // Every table with a request of its own is read in blocks of 100 but the
  // company, which QuickBooks answers whole.
  for (const auto& r : RecordTypes()) {
    SCOPED_TRACE(r.name);
    // An empty request is told by its first character being the terminator. It covers the shared
    // detail tables and the bill payments' group; the company has a request and is named
    // separately because QuickBooks has no iterator for it.
    const bool whole = !*r.request || std::string_view(r.tableName) == "company";
    // The 100 is written out instead of using kBlockRecords, so a change to that constant fails
    // here and has to be made knowingly.
    EXPECT_EQ(r.BlockSize(), whole ? 0 : 100);
  }
}

// Every collection of the Company asks for its records by a request and
// hands the writer a table that are one catalogue row's, with that row's
// object type: the collections' profiles are held to the catalogue.
TEST(RecordTypeCatalogue, EveryCollectionsProfileIsOneOfItsRows) {
  // The loop below makes a collection for each slot of the enumeration and asks it what it would
  // send and write, so a collection added to RecordTypeRows.inc is covered without a change here.
  EnsureLibraryStarted();
  int checked = 0;
  for (int i = 0; i < int(CollectionSlot::Count_); ++i) {
    const auto slot = CollectionSlot(i);
    SCOPED_TRACE(std::string(Company::PropertyName(slot)));
    auto made = Company::NewCollection(slot);
    // A slot for which no collection is made is passed over and not counted; the lower bound at
    // the end keeps such skips from emptying the test.
    if (!made) continue;
    std::string request, table;
    int objectType = 0;
    // Transaction and list collections give their target through different members, so the kind is
    // found by casting. Each branch fills the same three values, and one comparison then serves
    // both.
    if (auto txns = std::dynamic_pointer_cast<TxnCollection>(made)) {
      request = txns->Target().request;
      table = txns->Target().table;
      objectType = int(txns->Target().objectType);
    } else if (auto list = std::dynamic_pointer_cast<ListCollection>(made)) {
      request = list->DefaultTarget().request;
      table = list->DefaultTarget().table;
      // For a list the object type is asked of the collection itself and not taken from its
      // default target, unlike the transactions above.
      objectType = int(list->ObjectType());
    } else {
      // A collection that is neither kind has no target to compare, so it is left out of the count
      // as well.
      continue;
    }
    // The tax codes of the non-US editions fill no table.
    if (slot == CollectionSlot::TaxCodes) continue;
    const RecordType* row = nullptr;
    std::set<int> objectTypes;  // the terms' collection takes its default member's
    for (const auto& r : RecordTypes()) {
      // Several rows may share a slot, as the item tables do. The request picks out one of them,
      // while the object types of all are kept for the looser check below.
      if (r.collection != slot) continue;
      if (request == r.request) row = &r;
      objectTypes.insert(r.objectType);
    }
    if (!row) {
      // Records the failure and goes on to the next slot, so one bad profile does not hide the
      // others; the continue also keeps the null row from being read below.
      ADD_FAILURE() << request << " is no request of the collection's rows";
      continue;
    }
    // Either name of the row will do, letter case aside. Customer messages need this:
    // "CustomerMsg" matches their table name but not their key, CustomerMessage.
    EXPECT_TRUE(platform::IEquals(table, row->Key()) || platform::IEquals(table, row->tableName)) << table;
    // The type must be among those of the slot's rows, not that of the matched row. For the terms
    // that allows 58, 25 or 24.
    EXPECT_EQ(objectTypes.count(objectType), 1u) << request << " " << objectType;
    ++checked;
  }
  // Guards against a test that passes because nearly everything was skipped, for example if both
  // casts stopped matching.
  EXPECT_GT(checked, 40);
}

TEST(RecordTypeCatalogue, LooksUpByNumberAndByAnyName) {
  // Seven shared detail tables carry the number 0, so a plain search would return the first of
  // them. Zero has to mean that there is no such table.
  EXPECT_EQ(FindRecordType(0), nullptr);
  EXPECT_EQ(FindRecordType(99), nullptr);
  EXPECT_EQ(FindRecordType("no such table"), nullptr);
  EXPECT_EQ(FindRecordType("Sales Order"), nullptr) << "found by its key, not its display name";
  ASSERT_NE(FindRecordType("salesORDER"), nullptr);
  EXPECT_EQ(FindRecordType("salesORDER")->number, 52);
  EXPECT_EQ(FindRecordType("SalesOrder")->Key(), "SalesOrder");
  // The lookup ignores letter case but the key keeps that of the display name, "Receive Payment to
  // Deposit", with the blanks removed and nothing else changed.
  EXPECT_EQ(FindRecordType("ReceivePaymentToDeposit")->Key(), "ReceivePaymenttoDeposit");
  // Every name of every row finds that row and no other.
  for (const auto& r : RecordTypes()) {
    // Comparing with the address of this very row catches a name claimed twice: the lookup can
    // return one row for a name, so the other would fail here.
    EXPECT_EQ(FindRecordType(r.Key()), &r) << r.name;
    EXPECT_EQ(FindRecordType(r.tableName), &r) << r.name;
    // Rows numbered 0 are left out, because the lookup gives none for that number, as checked
    // above.
    if (r.number) {
      EXPECT_EQ(FindRecordType(r.number), &r) << r.name;
    }
  }
  // Deletions of a list are asked for as list deletions.
  EXPECT_TRUE(IsListDeletedType(1));
  EXPECT_TRUE(IsListDeletedType(37)) << "wage payroll items are a list";
  // An invoice, 36, is a transaction; its neighbour 37, the wage payroll item, is a list. The
  // type's number alone therefore says nothing about the kind.
  EXPECT_FALSE(IsListDeletedType(36));
  EXPECT_FALSE(IsListDeletedType(43)) << "payments waiting for a deposit are transactions";
  // The combined code stands for all transactions together and belongs to no list row.
  EXPECT_FALSE(IsListDeletedType(kAllTransactionTypes));

  // The kinds of item, by object type; the items' own type is none of them.
  for (std::int32_t t = -1; t <= 80; ++t) {
    // Types 3 to 12 run from service to sales tax group, 49 is the assembly and 61 the fixed
    // asset. The items' own 45 lies in the tested range and must give false, as must -1 and 0
    // below the first type.
    const bool kind = (t >= 3 && t <= 12) || t == 49 || t == 61;
    EXPECT_EQ(IsItemKindObjectType(t), kind) << t;
  }

  // Groups: the index tables list their members; the bill payments' group is
  // no index table.
  const RecordType* service = FindRecordType("itemservice");
  ASSERT_NE(ParentOf(*service), nullptr);
  EXPECT_STREQ(ParentOf(*service)->tableName, "Items");
  EXPECT_TRUE(ParentOf(*service)->Has(kIndexTable));
  // The bill payments' row is a group with members too, but it does not list their records, so a
  // parent row must not be taken for an index table without asking for the flag.
  EXPECT_FALSE(ParentOf(*FindRecordType("billpaymentcheck"))->Has(kIndexTable));
  // Its parent name is "Multiple", which marks a table shared by several owners and names no row.
  // Invoice below has an empty parent name; both give null.
  EXPECT_EQ(ParentOf(*FindRecordType("appliedtotxndetail")), nullptr);
  EXPECT_EQ(ParentOf(*FindRecordType("invoice")), nullptr);
  std::vector<std::string> names;
  // The children are stored as display names and come back as rows, so "Other Name" in the list
  // leads to the table othername.
  for (const RecordType* m : ChildrenOf(*FindRecordType("entity"))) names.push_back(m->tableName);
  EXPECT_EQ(names, (std::vector<std::string>{"customer", "employee", "othername", "vendor"}));
  // The vector is used again, so the names of the first group have to go before the items are
  // gathered.
  names.clear();
  for (const RecordType* m : ChildrenOf(*FindRecordType("Items"))) names.push_back(m->tableName);
  EXPECT_EQ(names, (std::vector<std::string>{"itemdiscount", "itemfixedasset", "itemgroup", "iteminventory",
                                             "iteminventoryassembly", "itemnoninventory", "itemothercharge",
                                             "itempayment", "itemsalestax", "itemsalestaxgroup", "itemservice",
                                             "itemsubtotal"}));
  // Invoice lists three children, but two of them, the line and line group tables, stand among the
  // detail tables. Linked Txn Detail is the one that is a catalogue row, so names without a row
  // are left out and do not come back as null.
  EXPECT_EQ(ChildrenOf(*FindRecordType("invoice")).size(), 1u) << "its own line tables are detail tables";
}

}  // namespace
}  // namespace Pavimo60
