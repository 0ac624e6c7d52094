// The filtered queries of the names, price levels and currencies write
// ActiveStatus "All" only where the collection asks for inactive records
// too; without it QuickBooks answers active records only. One table of
// cases, each query sent by name as the loader sends it, against the
// simulated QuickBooks on a generated company.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using platform::DispatchArgs;
using platform::Variant;

using FilteredStatusTest = testing::GeneratedCompanyTest;

TEST_F(FilteredStatusTest, EachFilteredQueryWritesTheStatusItsCollectionAsksFor) {
  struct Case {
    CollectionSlot collection;
    bool nameFiltersAll;  // GetByNameRange and GetByNameMatch
    bool dateSpanAll;     // GetByDateSpan
  };
  const Case cases[] = {
      {CollectionSlot::Vendors, false, true},
      {CollectionSlot::Employees, false, true},
      // A refresh by modified date must see a record made inactive.
      {CollectionSlot::OtherNames, false, true},
      {CollectionSlot::Entities, false, false},
      {CollectionSlot::PriceLevels, false, false},
      {CollectionSlot::CurrencyTypes, false, false},
  };
  const platform::OleDate from = platform::OleDate::FromParts(2000, 1, 1), to = platform::OleDate::FromParts(2100, 1, 1);
  const struct {
    const char* member;
    DispatchArgs args;
    bool dateSpan;
  } queries[] = {
      {"GetByNameRange", DispatchArgs({}, {{"FromName", Variant("A")}, {"ToName", Variant("Z")}}), false},
      {"GetByNameMatch", DispatchArgs({}, {{"MatchString", Variant("a")}, {"MatchType", Variant(2)}}), false},
      {"GetByDateSpan", DispatchArgs({}, {{"FromDate", Variant(from)}, {"ToDate", Variant(to)}}), true},
  };
  for (const auto& c : cases) {
    auto object = qb_->Company()->Collection(c.collection);
    auto* list = dynamic_cast<ListCollection*>(object.get());
    ASSERT_NE(list, nullptr);
    for (const auto& q : queries) {
      SCOPED_TRACE(std::string(Company::PropertyName(c.collection)) + "." + q.member);
      platform::CallByName(Variant(object), q.member, q.args);
      EXPECT_EQ(list->Errors()->Count(), 0);
      const std::string& sent = list->Builder().RequestText();
      const bool all = q.dateSpan ? c.dateSpanAll : c.nameFiltersAll;
      if (all) EXPECT_NE(sent.find("<ActiveStatus>All</ActiveStatus>"), std::string::npos) << sent;
      else EXPECT_EQ(sent.find("ActiveStatus"), std::string::npos) << sent;
    }
  }
}

}  // namespace
}  // namespace Pavimo60
