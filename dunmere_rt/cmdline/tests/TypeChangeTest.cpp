// Items and terms whose type changes in QuickBooks, through the built
// program on the Access kind: after each round of changes a populate or a
// refresh leaves the database as the company file is, row for row and value
// for value (no row left in a record's old type's table or its detail
// tables, the index naming the new one, the custom-field and sales rows
// whole, the rows naming a record renamed in the same save following it).
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TypeChangeScenario.h"
#include "qbsim/QbSim.h"

namespace dunmere_rt::testing {
namespace {

class TypeChangeTest : public ScenarioTest<AccessProgramTest, TypeChangeScenario> {};

TEST_F(TypeChangeTest, APopulateOrARefreshAfterRecordsChangedTypeLeavesTheCompanyFilesRows) { scenario_.Check(*this); }

TEST_F(TypeChangeTest, ARefreshOfOnlyTheOldTypesTablesTakesTheRecordsOut) {
  scenario_.CheckRefreshOfTheOldTypesTables(*this);
}

// A record given another type and deleted before the next refresh wrote it
// under its new type: QuickBooks logs the deletion under the new type, and
// the refresh sweeps it from its old type's table too.
TEST_F(TypeChangeTest, ARecordDeletedUnderItsNewTypeBeforeARefreshLeavesItsOldTypesTable) {
  SendToCompany(company_, "<OtherNameAddRq><OtherNameAdd><Name>Short Lived</Name></OtherNameAdd></OtherNameAddRq>"
                          "<ItemServiceAddRq><ItemServiceAdd><Name>Short Service</Name><SalesOrPurchase><Price>5.00"
                          "</Price><AccountRef><FullName>Sales:Services</FullName></AccountRef></SalesOrPurchase>"
                          "</ItemServiceAdd></ItemServiceAddRq>");
  ProcResult r = RunProgram(Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company_));
  std::string other, service;
  for (auto rs : platform::xml::ChildElements(d.document_element().first_child()))
    for (auto rec : platform::xml::ChildElements(rs)) {
      if (platform::xml::ChildText(rec, "Name") == "Short Lived") other = platform::xml::ChildText(rec, "ListID");
      if (platform::xml::ChildText(rec, "Name") == "Short Service") service = platform::xml::ChildText(rec, "ListID");
    }
  ASSERT_FALSE(other.empty() || service.empty());
  QbSim::ChangeType(company_, other, "Vendor");
  QbSim::ChangeType(company_, service, "ItemNonInventory");
  SendToCompany(company_, "<ListDelRq><ListDelType>Vendor</ListDelType><ListID>" + other + "</ListID></ListDelRq>"
                          "<ListDelRq><ListDelType>ItemNonInventory</ListDelType><ListID>" + service +
                          "</ListID></ListDelRq>");
  r = RunProgram(Args("/REFRESHDATABASE"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(scenario_.Differences(*Open()), "");
}

}  // namespace
}  // namespace dunmere_rt::testing
