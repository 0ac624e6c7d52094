// The time-tracking, charge and inventory-adjustment tables by name with a
// database path, as the loader calls each: the rows of the company file, and
// a query QuickBooks refuses writes nothing and keeps its status. The date
// queries of the types without lines by position.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/adjustments_builds_time_and_charges/tests/TimeChargesTestSupport.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using namespace testing;

class TablesByNameTest : public TimeChargesTest {};

TEST_F(TablesByNameTest, EachTableByDateAndARefusalWritesNothing) {
  // Each table's step makes the same call twice, once refused and once answered, and reads the row
  // counts straight from the file after each. The expected count comes from the simulator's dump,
  // so no figure of the generated company is fixed here.
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto conn = writertest::OpenFile(db);
  struct Table {
    Company::Slot slot;
    const char* type;
    const char* table;
    const char* lines;  // its line table, if any
    bool useModifiedDate;  // the loader passes it
  };
  const Table tables[] = {
      {Company::Slot::TimeTrackings, "TimeTracking", "timetracking", nullptr, true},
      {Company::Slot::StatementCharges, "Charge", "charge", nullptr, true},
      {Company::Slot::InventoryAdjustments, "InventoryAdjustment", "inventoryadjustment",
       "inventoryadjustmentlinedetail", false},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.type);
    auto collection = std::dynamic_pointer_cast<TxnCollection>(company_->Collection(t.slot));
    ASSERT_TRUE(collection);
    // Wrapped as a plain platform::Object, so the calls below find GetByDateSpan by its name at
    // run time and not through the C++ type.
    auto target = Variant(std::shared_ptr<platform::Object>(collection));
    std::vector<platform::NamedArg> named{{"FromDate", Variant(platform::OleDate::FromParts(2000, 1, 1))},
                                          {"ToDate", Variant(platform::OleDate::FromParts(2100, 1, 1))},
                                          {"smdbpath", Variant(db)}};
    // Only the time and charge steps name UseModifiedDate; the adjustment step leaves it out and
    // runs on the three arguments above.
    if (t.useModifiedDate) named.push_back({"UseModifiedDate", Variant(false)});
    const platform::DispatchArgs args({}, named);
    // The refusal is used up by one request. That is why the second call, with the very same
    // arguments, gets through.
    StatusAtNextRequest(3260, "No permission");
    platform::CallByName(target, "GetByDateSpan", args);
    EXPECT_EQ(FirstError(*collection->Errors()), 3260);
    EXPECT_EQ(writertest::Count(*conn, t.table), 0);
    platform::CallByName(target, "GetByDateSpan", args);
    // A count of 0 also shows that the 3260 of the refused call does not linger into the next one.
    EXPECT_EQ(collection->Errors()->Count(), 0);
    const std::string dump = Dump(t.type);
    // The leading "<" makes each record count once: "<ChargeRet>" matches the opening tag, while
    // "</ChargeRet>" has a slash in between.
    const auto stored = Occurrences(dump, std::string("<") + t.type + "Ret>");
    // Without a stored record the comparison below would hold as 0 == 0 and prove nothing.
    ASSERT_GT(stored, 0u);
    EXPECT_EQ(std::size_t(writertest::Count(*conn, t.table)), stored);
    if (t.lines) {
      EXPECT_EQ(std::size_t(writertest::Count(*conn, t.lines)), Occurrences(dump, "<InventoryAdjustmentLineRet>"));
    }
    // With smdbpath given, the records go to the file and the collection itself stays empty.
    EXPECT_EQ(collection->Count(), 0);
  }
}

// Assembly builds and time entries read their date queries by position
// without IncludeLineItems, the macro query with UseModifiedDate second; the
// reference queries do not exist.
TEST_F(TablesByNameTest, BuildsAndTimeEntriesTakeTheirDateQueriesByPositionWithoutLineItems) {
  const Variant from(platform::OleDate::FromParts(2000, 1, 1)), to(platform::OleDate::FromParts(2100, 1, 1));
  struct Call {
    const char* member;
    std::vector<Variant> args;
    const char* sent;
  };
  // In the date span the third argument picks the filter and the fourth is the limit, so true and
  // 2 send ModifiedDateRangeFilter with MaxReturned 2. The macro has the flag second and the limit
  // third: 8, false, 3 sends TxnDateRangeFilter with LastFiscalYear and MaxReturned 3.
  const Call calls[] = {
      {"GetByDateSpan", {from, to, Variant(true), Variant(2)}, "<ModifiedDateRangeFilter><FromModifiedDate>"},
      {"GetByDateSpan", {from, to, Variant(false), Variant(2)}, "<TxnDateRangeFilter><FromTxnDate>"},
      {"GetByDateMacro", {Variant(8), Variant(true), Variant(3)},
       "<MaxReturned>3</MaxReturned><ModifiedDateRangeFilter><DateMacro>LastFiscalYear</DateMacro>"},
      {"GetByDateMacro", {Variant(8), Variant(false), Variant(3)},
       "<MaxReturned>3</MaxReturned><TxnDateRangeFilter><DateMacro>LastFiscalYear</DateMacro>"},
  };
  for (Company::Slot slot : {Company::Slot::AssemblyBuilds, Company::Slot::TimeTrackings}) {
    auto collection = std::dynamic_pointer_cast<TxnCollection>(company_->Collection(slot));
    ASSERT_TRUE(collection);
    auto target = Variant(std::shared_ptr<platform::Object>(collection));
    for (const Call& c : calls) {
      SCOPED_TRACE(std::string(collection->Profile().className) + "." + c.member + " " + c.sent);
      std::string log = Sent([&] { platform::CallByName(target, c.member, platform::DispatchArgs(c.args)); });
      EXPECT_TRUE(Has(log, c.sent)) << log;
      // The span rows expect only the filter text, so their limit is tested here; the macro rows
      // already hold MaxReturned in the text they expect.
      if (std::string(c.member) == "GetByDateSpan") {
        EXPECT_TRUE(Has(log, "<MaxReturned>2</MaxReturned>")) << log;
      }
      EXPECT_FALSE(Has(log, "IncludeLineItems")) << log;
    }
    // The single argument is only a filler: what is expected is the error for an object that lacks
    // the member.
    for (const char* absent : {"GetByRefNumber", "GetByRefNumberMatch", "GetBySingleAccount"})
      EXPECT_EQ(Raised([&] { platform::CallByName(target, absent, platform::DispatchArgs({Variant(true)})); }),
                platform::vb::kObjectDoesntSupport)
          << absent;
  }
}

}  // namespace
}  // namespace Pavimo60
