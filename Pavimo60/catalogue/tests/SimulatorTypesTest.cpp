// The simulated QuickBooks reads its record types from QuickBooks' own
// response layouts (the templates), as QuickBooks knows its own: it stands
// below this library and is the other side every load is compared with, so it
// is not made from the catalogue. This holds the two together: every table the
// library asks for by a query of its own is a record type the simulator
// stores, of the same kind, so a type added to the catalogue without its
// templates fails here, and a template of a type the catalogue lacks as well.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "qbsim/CompanyFile.h"

namespace Pavimo60 {
namespace {

TEST(SimulatorTypes, EveryQueriedTableIsARecordTypeOfTheSimulatorOfItsKind) {
  // Queries QuickBooks answers from other records (views of several types, of
  // the company record, or of payments not yet deposited), not record types
  // of their own.
  const std::set<std::string> kViews = {"Item", "Entity", "Terms", "Company", "Transaction",
                                        "ReceivePaymentToDeposit"};
  int checked = 0;
  for (const auto& r : RecordTypes()) {
    const std::string table(r.RequestTable());
    if (table.empty() || kViews.count(table)) continue;
    SCOPED_TRACE(table);
    const QbSim::TypeInfo* t = QbSim::FindType(table);
    ASSERT_NE(t, nullptr) << r.name << " has no records in the simulated QuickBooks";
    EXPECT_EQ(t->txn, r.kind == RecordKind::Txn) << r.name;
    ++checked;
  }
  EXPECT_GT(checked, 0);
  // And the simulator stores no type that no table of the catalogue asks for,
  // except the tax codes of the editions outside the US, which the library
  // reads through its collection alone.
  for (const auto& t : QbSim::AllTypes()) {
    if (std::string_view(t.name) == "TaxCode") continue;
    SCOPED_TRACE(t.name);
    bool asked = false;
    for (const auto& r : RecordTypes()) asked = asked || r.RequestTable() == t.name;
    EXPECT_TRUE(asked);
  }
}

}  // namespace
}  // namespace Pavimo60
