// Sales-tax codes and, on a UK company, tax codes against the simulated
// QuickBooks.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

using namespace testing;

class SalesTaxCodesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // S2 has no description, and the two codes differ in whether they are taxable.
    Import("SalesTaxCodeQueryRs",
           "<SalesTaxCodeRet><ListID>S1</ListID><EditSequence>1</EditSequence><Name>Tax</Name>"
           "<IsActive>true</IsActive><IsTaxable>true</IsTaxable><Desc>Taxable sales</Desc></SalesTaxCodeRet>"
           "<SalesTaxCodeRet><ListID>S2</ListID><EditSequence>1</EditSequence><Name>Non</Name>"
           "<IsActive>true</IsActive><IsTaxable>false</IsTaxable></SalesTaxCodeRet>");
    Connect();
    master_ = SessionState::Current().Company->SalesTaxCodes();
  }
  std::shared_ptr<SalesTaxCodes> master_;
};

TEST_F(SalesTaxCodesTest, ReadAddValidateAndCommit) {
  // A separate list for reading; the adds and the commit below go through the company's own list.
  auto list = SalesTaxCodes::Create();
  ASSERT_EQ(list->GetAll(), 2);
  EXPECT_TRUE(list->SalesTaxCodeAt(Variant("Tax"))->IsTaxable());
  EXPECT_EQ(list->SalesTaxCodeAt(Variant("Tax"))->Description(), "Taxable sales");

  auto plain = master_->Add("Exm");
  auto b = xmlBldr::Create();
  b->InsertAddRq(*plain, 1);
  // An add writes every field, even an empty description, and its flags as 1 and 0, where a wage
  // item writes true.
  EXPECT_EQ(b->GetXML().ToString(),
            "<SalesTaxCodeAddRq requestID = \"1\"><SalesTaxCodeAdd><Name>Exm</Name><IsActive>1</IsActive>"
            "<IsTaxable>0</IsTaxable><Desc></Desc></SalesTaxCodeAdd></SalesTaxCodeAddRq>");

  // The cases sit on either side of both limits. A name of 3 characters with a description of 31
  // passes; 4 and 32 break both rules, and the name error comes first.
  struct Case {
    std::string name, desc;
    std::vector<ErrNum> errors;
  } cases[] = {
      {"Abc", std::string(31, 'd'), {}},
      {"Abcd", std::string(32, 'd'), {err::kTaxCodeNameLength, err::kTaxCodeDescLength}},
  };
  for (const auto& c : cases) {
    auto code = master_->Add(c.name, c.desc);
    EXPECT_EQ(code->Validate(), c.errors.empty());
    // Asserted rather than expected, because the loop below reads that many errors by position.
    ASSERT_EQ(code->Errors()->Count(), std::int32_t(c.errors.size()));
    // The error list counts from 1, hence the shift by one.
    for (std::size_t i = 0; i < c.errors.size(); ++i)
      EXPECT_EQ(code->Errors()->Item(i + 1)->Number(), c.errors[i]);
    // Each trial code is taken out again, so that the commit at the end meets only Exm and is not
    // stopped by the code that is too long.
    master_->Remove(Variant(c.name));
  }
  // Made on its own and never added to the list, so it cannot disturb the commit. A missing name
  // gives one error only, with no length error beside it.
  auto unnamed = SalesTaxCode::Create();
  unnamed->Validate();
  ASSERT_EQ(unnamed->Errors()->Count(), 1);
  EXPECT_EQ(FirstError(*unnamed->Errors()), err::kNameNull);

  EXPECT_EQ(master_->Commit(), 0);
  EXPECT_EQ(plain->ObjectState(), voObjectStateClean);
  // Tax, Non and the newly committed Exm, read back by a fresh list.
  EXPECT_EQ(SalesTaxCodes::Create()->GetAll(), 3);
}

class TaxCodesTest : public testing::SessionTest {
 protected:
  // Each test calls this first, in place of connecting in SetUp, because the country has to be set
  // before Connect. The codes are imported for any country, so a refusal on a US company does not
  // come from missing data.
  void ConnectAs(const std::string& country) {
    auto host = QbSim::GetHost(path_);
    host.country = country;
    // The session learns its edition from the versions QuickBooks lists.
    host.supportedVersions = QbSim::DefaultVersions(country);
    QbSim::SetHost(path_, host);
    // The rates come in different forms: with a percent sign, empty, and as a plain decimal.
    Import("TaxCodeQueryRs",
           "<TaxCodeRet><ListID>X1</ListID><EditSequence>1</EditSequence><Name>S</Name>"
           "<IsActive>true</IsActive><Desc>Standard</Desc><Tax1Rate>20%</Tax1Rate><Tax2Rate></Tax2Rate>"
           "<IsTax1Exempt>false</IsTax1Exempt><IsECVatCode>true</IsECVatCode></TaxCodeRet>"
           "<TaxCodeRet><ListID>X2</ListID><EditSequence>1</EditSequence><Name>Zero</Name>"
           "<IsActive>true</IsActive><Tax1Rate>0.0</Tax1Rate><IsTax1Exempt>true</IsTax1Exempt></TaxCodeRet>");
    Connect();
  }
};

TEST_F(TaxCodesTest, AUKCompanyReadsItsTaxCodes) {
  ConnectAs("UK");
  auto company = SessionState::Current().Company;
  auto codes = company->TaxCodes();
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(codes->ListType(), voListTaxCodes);
  ASSERT_EQ(codes->GetActive(10), 2);  // MaxReturned is not QuickBooks' to take here
  // The query goes out with no elements at all: neither the limit of 10 nor an active status is in
  // it.
  EXPECT_NE(codes->Builder().RequestText().find("<TaxCodeQueryRq requestID = \"1\"></TaxCodeQueryRq>"),
            std::string::npos)
      << codes->Builder().RequestText();
  auto standard = codes->TaxCodeAt(Variant("S"));
  // The percent sign is dropped, so "20%" reads as 20, and the empty second rate reads as zero.
  EXPECT_EQ(standard->Tax1Rate(), Currency::FromInt(20));
  EXPECT_EQ(standard->Tax2Rate(), Currency{});
  EXPECT_FALSE(standard->IsECVatCode());
  auto zero = codes->TaxCodeAt(Variant("Zero"));
  EXPECT_TRUE(zero->Tax1Exempt());
  EXPECT_TRUE(zero->Validate());  // read from QuickBooks: valid whatever its name

  // References to tax codes resolve, also by ListID alone.
  codes->Clear();
  // The list was emptied just above, so the reference cannot be answered from a member already
  // held. Only the list type and the ListID are set, and the name Zero has to come from the record
  // found.
  auto ref = pvListObjectRef::Create();
  ref->SetListType(voListTaxCodes);
  ref->SetListID("X2");
  auto found = modQBObjLib::ResolveListRef(*ref);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Name(), "Zero");
  // Reads the codes in again after the clear, before the whole company is validated.
  codes->GetAll(0);
  EXPECT_TRUE(company->ValidateAll());
}

TEST_F(TaxCodesTest, AUSCompanyHasNone) {
  ConnectAs("US");
  try {
    // The refusal comes from asking for the list, before any query is made on it.
    SessionState::Current().Company->TaxCodes();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kNonUSOnly);
  }
}

}  // namespace
}  // namespace Pavimo60
