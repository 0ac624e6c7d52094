#pragma once
// What the tests of time tracking, statement charges, inventory adjustments
// and assembly builds share: a generated company with a few records of known
// figures (an inventory part with stock and cost, a priced service and a
// percentage charge), the requests a call sends, and the errors it raises.
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60::testing {

inline std::string FirstDescription(pvErrors& e) { return e.Count() ? e.Item(std::size_t(1))->Description() : "?"; }

// A generated company large enough to hold time entries, charges and
// inventory adjustments of its own, connected.
class TimeChargesTest : public GeneratedCompanyTest {
 protected:
  int Scale() const override { return 40; }
  void SetUp() override {
    GeneratedCompanyTest::SetUp();
    Import("ItemInventoryQueryRs",
           "<ItemInventoryRet><ListID>W1</ListID><EditSequence>1</EditSequence><Name>Widget</Name>"
           "<FullName>Widget</FullName><IsActive>true</IsActive><SalesDesc>Widget</SalesDesc>"
           "<SalesPrice>4.00</SalesPrice><QuantityOnHand>10</QuantityOnHand><AverageCost>2.50</AverageCost>"
           "</ItemInventoryRet>");
    Import("ItemServiceQueryRs",
           "<ItemServiceRet><ListID>H1</ListID><EditSequence>1</EditSequence><Name>Hourly</Name>"
           "<FullName>Hourly</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Hourly work</Desc>"
           "<Price>12.50</Price></SalesOrPurchase></ItemServiceRet>");
    Import("ItemOtherChargeQueryRs",
           "<ItemOtherChargeRet><ListID>P1</ListID><EditSequence>1</EditSequence><Name>Surcharge</Name>"
           "<FullName>Surcharge</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Surcharge</Desc>"
           "<PricePercent>10.0</PricePercent></SalesOrPurchase></ItemOtherChargeRet>");
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel</FullName>"
           "<IsActive>true</IsActive></CustomerRet>");
    Import("EmployeeQueryRs",
           "<EmployeeRet><ListID>E1</ListID><EditSequence>1</EditSequence><Name>Ed Worker</Name>"
           "<IsActive>true</IsActive><FirstName>Ed</FirstName><LastName>Worker</LastName></EmployeeRet>");
  }
  std::string Dump(const std::string& type) { return QbSim::Dump(path_, type); }
};

// A name let that the record refuses with the number `error`.
template <class T>
struct RefusedLet {
  void (T::*let)(const std::string&);
  const char* name;
  ErrNum error;
};
template <class T>
void ExpectRefused(T& target, std::initializer_list<RefusedLet<std::type_identity_t<T>>> lets) {
  for (const auto& r : lets) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Raised([&] { (target.*r.let)(r.name); }), r.error);
  }
}

}  // namespace Pavimo60::testing
