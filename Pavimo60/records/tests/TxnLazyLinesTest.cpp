// The one lazy line read, through every line getter of every type that has
// one: a record listed without its lines reads them at the first use of its
// getter, through the company's collection of its type, keeping its header;
// a second use asks nothing more.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "Pavimo60/checks/Check.h"
#include "Pavimo60/checks/CreditCardCharge.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/orders/SalesOrder.h"
#include "Pavimo60/payments/SalesTaxPaymentCheck.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/ItemReceipt.h"
#include "Pavimo60/purchases/PurchaseOrder.h"
#include "Pavimo60/purchases/VendorCredit.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/SalesReceipt.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"

namespace Pavimo60 {
namespace {

using platform::Variant;

// The lines a getter gives, as the type's caller reaches them.
using LinesOf = std::function<std::size_t(TxnRecord&)>;
// The three templates differ only in the getter they call. Calling the getter is what sets off the
// read, and the count is taken from what it returns. The cast is unchecked, so T must be the
// record type of the slot in the same table row.
template <class T>
LinesOf ItemLinesOf() {
  return [](TxnRecord& r) { return std::size_t(static_cast<T&>(r).ItemLines().Count()); };
}
template <class T>
LinesOf ExpenseLinesOf() {
  return [](TxnRecord& r) { return std::size_t(static_cast<T&>(r).ExpenseLines().Count()); };
}
// For the types whose lines are reached through Lines(), here journal entries and sales tax
// payment checks.
template <class T>
LinesOf LinesOfType() {
  return [](TxnRecord& r) { return std::size_t(static_cast<T&>(r).Lines().Count()); };
}

// The type is only a label for the trace; slot and lines decide what is tested.
struct LazyCase {
  const char* type;
  CollectionSlot slot;
  LinesOf lines;
};

class TxnLazyLinesTest : public testing::GeneratedCompanyTest {
 protected:
  int Scale() const override { return 40; }
};

TEST_F(TxnLazyLinesTest, EveryLineGetterReadsTheLinesOnceOnFirstUse) {
  // Bill has two rows because its item lines and expense lines have separate getters, and either
  // one must be able to start the read.
  const LazyCase cases[] = {
      {"Invoice", CollectionSlot::Invoices, ItemLinesOf<Invoice>()},
      {"SalesReceipt", CollectionSlot::SalesReceipts, ItemLinesOf<SalesReceipt>()},
      {"CreditMemo", CollectionSlot::CreditMemos, ItemLinesOf<CreditMemo>()},
      {"Estimate", CollectionSlot::Estimates, ItemLinesOf<Estimate>()},
      {"SalesOrder", CollectionSlot::SalesOrders, ItemLinesOf<SalesOrder>()},
      {"Bill items", CollectionSlot::Bills, ItemLinesOf<Bill>()},
      {"Bill expenses", CollectionSlot::Bills, ExpenseLinesOf<Bill>()},
      {"ItemReceipt", CollectionSlot::ItemReceipts, ItemLinesOf<ItemReceipt>()},
      {"VendorCredit", CollectionSlot::VendorCredits, ExpenseLinesOf<VendorCredit>()},
      {"PurchaseOrder", CollectionSlot::PurchaseOrders, ItemLinesOf<PurchaseOrder>()},
      {"Check", CollectionSlot::Checks, ExpenseLinesOf<Check>()},
      {"CreditCardCharge", CollectionSlot::CreditCardCharges, ExpenseLinesOf<CreditCardCharge>()},
      {"CreditCardCredit", CollectionSlot::CreditCardCredits, ExpenseLinesOf<CreditCardCredit>()},
      {"JournalEntry", CollectionSlot::JournalEntries, LinesOfType<JournalEntry>()},
      {"SalesTaxPaymentCheck", CollectionSlot::SalesTaxPaymentChecks, LinesOfType<SalesTaxPaymentCheck>()},
  };
  auto company = SessionState::Current().Company;
  ASSERT_TRUE(company);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Each row lists into a collection obtained for it, so the second Bill row does not depend on
    // records whose lines the first has already read.
    auto listed = std::dynamic_pointer_cast<TxnCollection>(Company::NewCollection(c.slot));
    ASSERT_TRUE(listed);
    // The false leaves the lines out of the listing, the state the rest of the row starts from.
    ASSERT_GT(listed->GetAll(false), 0);
    // The first record whose getter has lines to give.
    bool found = false;
    // Positions count from 1. A record without lines for this getter, such as a bill with expenses
    // only, is checked too, and the search goes on to the next.
    for (std::int32_t i = 1; i <= listed->Count() && !found; ++i) {
      auto record = listed->Member(Variant(i));
      ASSERT_TRUE(record->LinesNotLoaded());
      // Copied before the getter runs, so the comparison afterwards would notice a header replaced
      // by the read.
      const std::string id = record->TxnId();
      std::size_t lines = 0;
      const std::string sent = testing::SentBy(*qb_, [&] { lines = c.lines(*record); });
      EXPECT_NE(sent.find("QueryRq"), std::string::npos) << sent;
      // The read must ask for this one record by its ID.
      EXPECT_NE(sent.find("<TxnID>" + id + "</TxnID>"), std::string::npos) << sent;
      EXPECT_EQ(record->TxnId(), id);
      // Reading lines is not an edit: the record must stay clean.
      EXPECT_EQ(record->ObjectState(), voObjectStateClean);
      found = lines != 0;
      // Read once: a record that has its lines asks nothing more.
      std::size_t again = 0;
      // This matters most for a record that came back with 0 lines: an empty answer must also
      // count as loaded, or each use would query again.
      const std::string more = testing::SentBy(*qb_, [&] { again = c.lines(*record); });
      EXPECT_EQ(more.find("QueryRq"), std::string::npos) << more;
      // An equal count also rules out lines being added a second time.
      EXPECT_EQ(again, lines);
    }
    // Without this, a type whose records all gave 0 lines would pass without showing that lines
    // arrive.
    EXPECT_TRUE(found) << "no record of the type has lines through this getter";
  }
}

}  // namespace
}  // namespace Pavimo60
