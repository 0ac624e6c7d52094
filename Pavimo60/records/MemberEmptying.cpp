#include "Pavimo60/records/MemberEmptying.h"

#include <iterator>

namespace Pavimo60::schema {

namespace {

using S = CollectionSlot;

constexpr CollectionEmptying kRows[] = {
    {S::SalesOrders, kTxnFill},
    {S::Customers, kWholeListFirst},
    {S::Accounts, kLoadReplaces},
    {S::Classes, kWholeListFirst},
    {S::SalesTaxCodes, kWholeListFirst},
    {S::Items, kWholeListFirst},
    {S::PaymentMethods, kWholeListFirst},
    {S::CustomerTypes, kWholeListFirst},
    {S::JournalEntries, kTxnFill},
    {S::Vendors, kWholeListFirst},
    {S::OtherNames, kWholeListFirst},
    {S::Bills, kTxnFill},
    {S::Terms, kWholeListFirst},
    {S::Employees, kWholeListFirst},
    {S::Checks, kTxnFill},
    {S::SalesReps, kWholeListFirst},
    {S::PurchaseOrders, kTxnFill},
    {S::CustomerMessages, kWholeListFirst},
    {S::ToDoList, kWholeListFirst},
    {S::VendorCredits, kTxnFill},
    {S::CreditCardCharges, kTxnFill},
    {S::CreditCardCredits, kTxnFill},
    {S::Invoices, kTxnFill},
    {S::TimeTrackings, kTxnFill},
    {S::ShipMethods, kWholeListFirst},
    {S::JobTypes, kWholeListFirst},
    {S::VendorTypes, kWholeListFirst},
    {S::SalesReceipts, kTxnFill},
    {S::CreditMemos, kTxnFill},
    {S::Estimates, kTxnFill},
    {S::Entities, kWholeListFirst},
    {S::PayrollItemWages, kWholeListFirst},
    {S::ReceivePayments, kTxnFill},
    {S::BillPayments, kTxnFillBadListRaises},
    {S::UndepositedFunds, kTxnFill},
    {S::Deposits, kTxnFill},
    {S::CustomFields, kLoadReplaces},
    {S::ApplicationFields, kLoadReplaces},
    {S::StatementCharges, kTxnFill},
    {S::InventoryAdjustments, kTxnFill},
    {S::SalesTaxPaymentChecks, kTxnFill},
    {S::Templates, kWholeListFirst},
    {S::ItemReceipts, kTxnFill},
    {S::PayrollItemNonWages, kWholeListFirst},
    {S::TaxCodes, kWholeListFirst},
    {S::PriceLevels, kWholeListFirst},
    {S::AssemblyBuilds, kTxnFill},
    {S::UnitOfMeasureSets, kWholeListFirst},
    {S::CurrencyTypes, kWholeListFirst},
};

}  // namespace

std::span<const CollectionEmptying> CollectionEmptyings() { return kRows; }

// The rows stand in the order of the slots, one each.
static_assert(std::size(kRows) == std::size_t(CollectionSlot::Count_));

const EmptyingRule& EmptyingFor(CollectionSlot collection) {
  const auto i = std::size_t(collection);
  if (collection == CollectionSlot::None || i >= std::size(kRows) || kRows[i].collection != collection)
    return kLoadReplaces;
  return kRows[i].rule;
}

}  // namespace Pavimo60::schema
