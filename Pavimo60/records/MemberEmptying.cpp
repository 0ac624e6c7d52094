#include "Pavimo60/records/MemberEmptying.h"

#include "platform/runtime/Text.h"

namespace Pavimo60::schema {

namespace {

using S = CollectionSlot;

constexpr CollectionEmptying kRows[] = {
    {S::SalesOrders, "SalesOrder", kTxnFill},
    {S::Customers, "Customer", kWholeListFirst},
    {S::Accounts, "Account", kLoadReplaces},
    {S::Classes, "Class", kWholeListFirst},
    {S::SalesTaxCodes, "SalesTaxCode", kWholeListFirst},
    {S::Items, "Items", kWholeListFirst},
    {S::PaymentMethods, "PaymentMethod", kWholeListFirst},
    {S::CustomerTypes, "CustomerType", kWholeListFirst},
    {S::JournalEntries, "JournalEntry", kTxnFill},
    {S::Vendors, "Vendor", kWholeListFirst},
    {S::OtherNames, "OtherName", kWholeListFirst},
    {S::Bills, "Bill", kTxnFill},
    {S::Terms, "Terms", kWholeListFirst},
    {S::Employees, "Employee", kWholeListFirst},
    {S::Checks, "Check", kTxnFill},
    {S::SalesReps, "SalesRep", kWholeListFirst},
    {S::PurchaseOrders, "PurchaseOrder", kTxnFill},
    {S::CustomerMessages, "CustomerMsg", kWholeListFirst},
    {S::ToDoList, "ToDo", kWholeListFirst},
    {S::VendorCredits, "VendorCredit", kTxnFill},
    {S::CreditCardCharges, "CreditCardCharge", kTxnFill},
    {S::CreditCardCredits, "CreditCardCredit", kTxnFill},
    {S::Invoices, "Invoice", kTxnFill},
    {S::TimeTrackings, "TimeTracking", kTxnFill},
    {S::ShipMethods, "ShipMethod", kWholeListFirst},
    {S::JobTypes, "JobType", kWholeListFirst},
    {S::VendorTypes, "VendorType", kWholeListFirst},
    {S::SalesReceipts, "SalesReceipt", kTxnFill},
    {S::CreditMemos, "CreditMemo", kTxnFill},
    {S::Estimates, "Estimate", kTxnFill},
    {S::Entities, "Entity", kWholeListFirst},
    {S::PayrollItemWages, "PayrollItemWage", kWholeListFirst},
    {S::ReceivePayments, "ReceivePayment", kTxnFill},
    {S::BillPayments, "BillPaymentCheck", kTxnFillBadListRaises},
    {S::UndepositedFunds, "ReceivePaymentToDeposit", kTxnFill},
    {S::Deposits, "Deposit", kTxnFill},
    {S::CustomFields, "DataExtDef", kLoadReplaces},
    {S::ApplicationFields, "DataExtDef", kLoadReplaces},
    {S::StatementCharges, "Charge", kTxnFill},
    {S::InventoryAdjustments, "InventoryAdjustment", kTxnFill},
    {S::SalesTaxPaymentChecks, "SalesTaxPaymentCheck", kTxnFill},
    {S::Templates, "Template", kWholeListFirst},
    {S::ItemReceipts, "ItemReceipt", kTxnFill},
    {S::PayrollItemNonWages, "PayrollItemNonWage", kWholeListFirst},
    {S::TaxCodes, "TaxCode", kWholeListFirst},
    {S::PriceLevels, "PriceLevel", kWholeListFirst},
    {S::AssemblyBuilds, "BuildAssembly", kTxnFill},
    {S::UnitOfMeasureSets, "UnitOfMeasureSet", kWholeListFirst},
    {S::CurrencyTypes, "Currency", kWholeListFirst},
};

}  // namespace

std::span<const CollectionEmptying> CollectionEmptyings() { return kRows; }

const EmptyingRule& EmptyingFor(std::string_view table) {
  for (const auto& row : kRows)
    if (platform::IEquals(row.table, table)) return row.rule;
  return kLoadReplaces;
}

}  // namespace Pavimo60::schema
