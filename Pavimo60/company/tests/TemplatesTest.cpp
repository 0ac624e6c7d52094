// Form templates against the simulated QuickBooks: the whole list read at
// once, lookups answered from it, the form type, and the Company's check over
// its lists with templates among them.
#include <gtest/gtest.h>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Template.h"
#include "Pavimo60/namelists/ShipMethod.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/Lists.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

using platform::Variant;

// Each test starts from the same three templates, T1 to T3, of which only the first two have a
// form type that AppliesTo maps to a transaction type.
class TemplatesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The answer is put in place before Connect, so the session opens on a company that already
    // has the templates.
    Import("TemplateQueryRs",
           "<TemplateRet><ListID>T1</ListID><Name>Product Invoice</Name><IsActive>true</IsActive>"
           "<TemplateType>Invoice</TemplateType></TemplateRet>"
           "<TemplateRet><ListID>T2</ListID><Name>Old Estimate</Name><IsActive>true</IsActive>"
           "<TemplateType>Estimate</TemplateType></TemplateRet>"
           "<TemplateRet><ListID>T3</ListID><Name>Packing Slip</Name><IsActive>true</IsActive>"
           "<TemplateType>PackingSlip</TemplateType></TemplateRet>");
    Connect();
  }
};

TEST_F(TemplatesTest, TheWholeListIsReadOnceAndLookupsAnswerFromIt) {
  auto list = Templates::Create();
  // Nothing has loaded the list yet, so this lookup does. It asks for one name, in another case
  // than the stored one, and the count of 3 below shows that all the templates came with it.
  auto invoice = list->GetByFullName("product invoice");
  ASSERT_NE(invoice, nullptr);
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Builder().RequestText().find("ActiveStatus"), std::string::npos);
  // With a failure armed for the next request, the lookups that follow pass only if they send
  // none; that includes T9, whose absence is told from the loaded list.
  FailNextRequest();
  EXPECT_EQ(list->GetByFullName("Old Estimate")->ListID(), "T2");  // nothing sent
  EXPECT_EQ(list->GetByListID("T9"), nullptr);
  EXPECT_EQ(list->GetByListID("T3")->Name(), "Packing Slip");
  // The unused failure has to be lifted here, or it would hit the request GetActive sends below.
  QbSim::ClearFaultPlan(path_);

  EXPECT_EQ(list->TemplateAt(Variant("Product Invoice"))->AppliesTo(), qbTxnInvoice);
  EXPECT_EQ(list->TemplateAt(Variant("Old Estimate"))->AppliesTo(), qbTxnEstimate);
  EXPECT_EQ(list->TemplateAt(Variant("Packing Slip"))->AppliesTo(), 0);  // a form type unknown here
  // GetActive is GetAll: the request carries no status of its own.
  EXPECT_EQ(list->GetActive(), 3);
  // No member was changed, so the commit returns 0.
  EXPECT_EQ(list->Commit(), 0);
}

TEST_F(TemplatesTest, CompanyHoldsThemUnflaggedAndValidatesThemWithTheOtherLists) {
  auto templates = company_->Templates();
  ASSERT_NE(templates, nullptr);
  EXPECT_FALSE(templates->IsMaster());
  EXPECT_EQ(templates->ListType(), voListTemplates);
  // The lists are keyed by the singular name, and the pointers must be equal: one shared object,
  // not a second list with the same content.
  EXPECT_EQ(std::dynamic_pointer_cast<Templates>(company_->Lists()->Item(Variant("Template"))),
            templates);
  templates->GetAll();
  EXPECT_TRUE(company_->ValidateAll());
  // The empty name is the one thing that turns the check from true to false; the single error, on
  // ShipMethod, shows that the three loaded templates add none.
  company_->ShipMethods()->Add("");
  EXPECT_FALSE(company_->ValidateAll());
  ASSERT_EQ(company_->Errors()->Count(), 1);
  EXPECT_EQ(company_->Errors()->Item(std::size_t(1))->Field(), "ShipMethod");
}

TEST_F(TemplatesTest, DeleteLoadsTheListToFindTheTemplate) {
  auto list = Templates::Create();
  // The list is still empty when Delete is given the ListID.
  EXPECT_EQ(list->Delete("T2"), 0);
  EXPECT_FALSE(list->ItemExists(Variant("Old Estimate")));
  // A new list reads QuickBooks again: 2 of the 3 are left, so the deletion went beyond the first
  // list's own members.
  EXPECT_EQ(Templates::Create()->GetAll(), 2);
}

}  // namespace
}  // namespace Pavimo60
