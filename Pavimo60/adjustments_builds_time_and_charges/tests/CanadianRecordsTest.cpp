// The Canadian edition's records of time entries, charges and inventory
// adjustments: the same elements as the US ones, so each is read whole and a
// new one of each goes out as on a US file. Builds it keeps none of.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/adjustments_builds_time_and_charges/AssemblyBuild.h"
#include "Pavimo60/adjustments_builds_time_and_charges/InventoryAdjustment.h"
#include "Pavimo60/adjustments_builds_time_and_charges/StatementCharge.h"
#include "Pavimo60/adjustments_builds_time_and_charges/TimeTracking.h"
#include "Pavimo60/adjustments_builds_time_and_charges/tests/TimeChargesTestSupport.h"
#include "Pavimo60/session/SessionState.h"

namespace Pavimo60 {
namespace {

using namespace testing;

class CanadianRecordsTest : public TimeChargesTest {
 protected:
  std::string Country() const override { return "CA"; }
};

TEST_F(CanadianRecordsTest, EachTypeReadsWholeAndCommitsAsOnAUSFile) {
  ASSERT_TRUE(SessionState::Current().IsNonUSEdition);
  struct Type {
    const char* name;
    std::function<std::int32_t()> getAll;
  };
  const Type types[] = {
      {"TimeTracking", [&] { return company_->TimeTrackings()->GetAll(); }},
      {"Charge", [&] { return company_->StatementCharges()->GetAll(); }},
      {"InventoryAdjustment", [&] { return company_->InventoryAdjustments()->GetAll(); }},
  };
  for (const auto& t : types) {
    SCOPED_TRACE(t.name);
    const auto stored = Occurrences(Dump(t.name), std::string("<") + t.name + "Ret>");
    EXPECT_EQ(std::size_t(t.getAll()), stored);
  }
  for (const auto& m : *company_->TimeTrackings()) EXPECT_GE(static_cast<TimeTracking&>(*m).Hours(), 1);

  platform::OleDate date;
  company_->TimeTrackings()->Add(1, 15, "Ed Worker", &date, "Abel", "Consulting");
  company_->StatementCharges()->Add("", "Abel", "", "Hourly");
  company_->InventoryAdjustments()->Add("Cost of Goods Sold")->Lines().Add("Widget", 2);
  EXPECT_EQ(company_->TimeTrackings()->Commit(), 0);
  EXPECT_EQ(company_->StatementCharges()->Commit(), 0);
  EXPECT_EQ(company_->InventoryAdjustments()->Commit(), 0);
  // A build is not available in the Canadian edition: its commit fails.
  company_->AssemblyBuilds()->Add("Kit", date, "", "", 1);
  EXPECT_THROW(company_->AssemblyBuilds()->Commit(), platform::ComponentError);
  EXPECT_TRUE(Has(Dump("TimeTracking"), "<Duration>PT1H15M</Duration>"));
  EXPECT_TRUE(Has(Dump("Charge"), "<Desc>Hourly work</Desc>"));
}

}  // namespace
}  // namespace Pavimo60
