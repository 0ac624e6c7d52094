// Payment methods and customer messages: the flat pattern with their own
// limits, and the customer message's name, which can be written only while
// the message is New.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/CustomerMessage.h"
#include "Pavimo60/namelists/PaymentMethod.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Variant;

class PaymentMethodsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Import("PaymentMethodQueryRs",
           "<PaymentMethodRet><ListID>P1</ListID><TimeCreated>2024-01-05T10:00:00</TimeCreated>"
           "<TimeModified>2024-01-05T10:00:00</TimeModified><EditSequence>1</EditSequence>"
           "<Name>Cash</Name><IsActive>true</IsActive><PaymentMethodType>Cash</PaymentMethodType>"
           "</PaymentMethodRet>"
           "<PaymentMethodRet><ListID>P2</ListID><EditSequence>1</EditSequence><Name>Check</Name>"
           "<IsActive>false</IsActive></PaymentMethodRet>");
    Import("CustomerMsgQueryRs",
           "<CustomerMsgRet><ListID>M1</ListID><EditSequence>1</EditSequence>"
           "<Name>Thank you for your business.</Name><IsActive>true</IsActive></CustomerMsgRet>");
    Connect();
  }
};

ErrNum ValidationError(ListObject& o) {
  o.Validate();
  return o.Errors()->Count() == 1 ? o.Errors()->Item(std::size_t(1))->Number() : 0;
}

TEST_F(PaymentMethodsTest, PaymentMethodsReadAddAndCommit) {
  auto list = PaymentMethods::Create();
  ASSERT_EQ(list->GetAll(), 2);
  auto cash = list->PaymentMethodAt(Variant("cash"));
  EXPECT_EQ(cash->Name(), "Cash");  // the payment type is passed over
  EXPECT_TRUE(cash->IsActive());
  EXPECT_FALSE(list->PaymentMethodAt(Variant("Check"))->IsActive());
  // A name asked in another letter case keeps QuickBooks' spelling.
  EXPECT_EQ(PaymentMethods::Create()->GetByFullName("CHECK")->Name(), "Check");

  auto master = company_->PaymentMethods();
  auto card = master->Add("Card");
  EXPECT_EQ(ValidationError(*master->Add(std::string(31, 'p'))), 0);
  auto longName = master->Add(std::string(32, 'p'));
  EXPECT_EQ(ValidationError(*longName), err::kNameTooLong);
  master->Remove(Variant(std::string(32, 'p')));
  EXPECT_EQ(master->Commit(), 0);
  EXPECT_EQ(card->ObjectState(), voObjectStateClean);
  EXPECT_EQ(PaymentMethods::Create()->GetAll(), 4);
  EXPECT_THROW(card->SetName("Credit card"), ComponentError);  // insert-only

  auto mine = PaymentMethods::Create();
  mine->GetByFullName("Nothing");  // leaves a no-match status in Errors
  auto before = mine->Errors()->Count();
  try {
    mine->Add("Mine");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kMasterOnly);
    EXPECT_EQ(e.Source, "PaymentMethod");
  }
  EXPECT_EQ(mine->Errors()->Count(), before);
}

TEST_F(PaymentMethodsTest, CustomerMessagesKeepTheirNameOnceInQuickBooks) {
  auto master = company_->CustomerMessages();
  ASSERT_EQ(master->GetAll(), 1);
  auto held = master->CustomerMessageAt(Variant(1));
  // A message QuickBooks holds takes a new name and stays Clean under the key
  // it was added with: a commit sends nothing for it.
  held->SetName("Thanks again");
  EXPECT_EQ(held->ObjectState(), voObjectStateClean);
  EXPECT_TRUE(master->ItemExists(Variant("Thank you for your business.")));
  EXPECT_EQ(Sent([&] { EXPECT_EQ(master->Commit(), 0); }).find("CustomerMsgModRq"), std::string::npos);

  // A New one can be renamed freely until it is committed.
  auto fresh = master->Add("Draft");
  fresh->SetName(std::string(101, 'm'));
  EXPECT_EQ(ValidationError(*fresh), 0);
  fresh->SetName(std::string(102, 'm'));
  EXPECT_EQ(ValidationError(*fresh), err::kMessageLength);
  EXPECT_EQ(fresh->Errors()->Item(std::size_t(1))->Field(), "Name");
  fresh->SetName("");
  EXPECT_EQ(ValidationError(*fresh), err::kNameNull);
  auto b = xmlBldr::Create();
  b->InsertAddRq(*fresh, 1);
  EXPECT_EQ(b->GetXML().ToString(),
            "<CustomerMsgAddRq requestID = \"1\"><CustomerMsgAdd><IsActive>1</IsActive>"
            "</CustomerMsgAdd></CustomerMsgAddRq>");
  fresh->SetName("See you soon");
  EXPECT_EQ(master->Commit(), 0);
  EXPECT_EQ(fresh->ObjectState(), voObjectStateClean);

  // GetByFullName gives the member the name asked for (and keys it so).
  auto asked = CustomerMessages::Create();
  auto found = asked->GetByFullName("SEE YOU SOON");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Name(), "SEE YOU SOON");
  EXPECT_EQ(found->ObjectState(), voObjectStateClean);
  EXPECT_EQ(asked->Member(Variant(1))->CollectionKey(), "SEE YOU SOON");

  // Add clears the collection's errors before it refuses a non-master.
  auto mine = CustomerMessages::Create();
  mine->GetByFullName("Nothing");
  ASSERT_GT(mine->Errors()->Count(), 0);
  try {
    mine->Add("Mine");
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kMasterOnly);
    EXPECT_EQ(e.Source, "CustomerMsg");
  }
  EXPECT_EQ(mine->Errors()->Count(), 0);

  EXPECT_EQ(master->Delete("M1"), 0);
  EXPECT_EQ(CustomerMessages::Create()->GetAll(), 1);
}

}  // namespace
}  // namespace Pavimo60
