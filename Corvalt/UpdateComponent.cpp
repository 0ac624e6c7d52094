/*
 * Checks table names against a fixed list and creates the update component from the class factory
 * by its registered name. No header of a concrete component is needed, so whether updates are
 * possible is settled at run time by what has been registered.
 */
#include "Corvalt/UpdateComponent.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Corvalt/CvErrors.h"
#include "platform/runtime/ClassFactory.h"

namespace Corvalt {

namespace {
// The size has to match the entries: a larger one would leave empty names at the end, and
// IsUpdateTableName would then accept an empty string.
constexpr std::array<std::string_view, 27> kUpdateTableNames = {
    "ACCOUNT",         "BILL",          "BILL PAYMENT",        "CHECK",         "CREDITCARD CHARGE",
    "CREDIT MEMO",     "CUSTOMER",      "DEPOSIT",             "EMPLOYEE",      "ESTIMATE",
    "INVENTORY ADJUSTMENT", "INVOICE",  "ITEM DISCOUNT",       "ITEM INVENTORY", "ITEM NON INVENTORY",
    "ITEM OTHER CHARGE", "ITEM SERVICE", "JOURNAL ENTRY",      "OTHER NAME",    "PURCHASE ORDER",
    "RECEIVE PAYMENT", "SALES ORDER",   "SALES RECEIPT",       "STATEMENT CHARGE", "TIME TRACKING",
    "VENDOR",          "VENDOR CREDIT"};
}  // namespace

// An exact comparison: the caller has to put the name in upper case first, as "Invoice" is not
// found.
bool IsUpdateTableName(const std::string& upper) {
  return std::find(kUpdateTableNames.begin(), kUpdateTableNames.end(), upper) != kUpdateTableNames.end();
}

std::shared_ptr<UpdateComponent> CreateUpdateComponent() {
  auto& factory = platform::ClassFactory::Instance();
  // Asked before creating, so that a missing component ends the task with a message a person
  // understands.
  if (!factory.IsRegistered(kUpdateComponentClass))
    platform::Raise(kCvUpdaterNotInstalled, "BackWorker",
                    "The QuickBooks update component is not installed, so database changes cannot be "
                    "written back into QuickBooks.");
  return factory.CreateAs<UpdateComponent>(kUpdateComponentClass);
}

}  // namespace Corvalt
