// What each sales document does otherwise than the family, one case per
// type: whether resolved terms bring the due date, whether a line's warning
// is passed on as the document's Warning, whether a link stands for lines
// when a new document is validated, and, for the two with a receivables
// account, that Add lets the account before the customer.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/orders/SalesOrder.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/SalesReceipt.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

using platform::OleDate;
using platform::Variant;

struct TraitCase {
  const char* type;
  std::shared_ptr<SalesDocument> (*add)(Company& c);  // a new document of the company's collection
  void (*setTerms)(SalesDocument& d, const std::string& name);  // none: the type has no terms
  bool termsSetDueDate;
  bool passesWarnings;
  bool linkStandsForLines;
};

template <class Doc>
void Terms(SalesDocument& d, const std::string& name) {
  static_cast<Doc&>(d).SetTerms(name);
}

const TraitCase kCases[] = {
    {"Estimate", [](Company& c) -> std::shared_ptr<SalesDocument> { return c.Estimates()->Add(); }, &Terms<Estimate>,
     true, true, false},
    {"SalesOrder", [](Company& c) -> std::shared_ptr<SalesDocument> { return c.SalesOrders()->Add(); },
     &Terms<SalesOrder>, true, true, false},
    {"CreditMemo", [](Company& c) -> std::shared_ptr<SalesDocument> { return c.CreditMemos()->Add(); },
     &Terms<CreditMemo>, false, false, false},
    {"Invoice", [](Company& c) -> std::shared_ptr<SalesDocument> { return c.Invoices()->Add(); }, &Terms<Invoice>,
     true, true, true},
    {"SalesReceipt", [](Company& c) -> std::shared_ptr<SalesDocument> { return c.SalesReceipts()->Add(); }, nullptr,
     false, false, false},
};

class SalesDocumentTraitsTest : public testing::SessionTest, public ::testing::WithParamInterface<TraitCase> {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    testing::ImportTaxableSaleLists([this](const std::string& rs, const std::string& records) { Import(rs, records); });
    Import("ItemServiceQueryRs", testing::kHaulingItem);
    Import("AccountQueryRs", testing::kFreightAccount);
    Import("StandardTermsQueryRs",
           "<StandardTermsRet><ListID>T1</ListID><EditSequence>1</EditSequence><Name>Net 30</Name>"
           "<IsActive>true</IsActive><StdDueDays>30</StdDueDays></StandardTermsRet>");
    Connect();
    doc_ = GetParam().add(*SessionState::Current().Company);
  }
  OleDate DueDate() const {
    for (const auto& f : doc_->Schema().fields)
      if (std::string_view(f.name) == "DueDate") return f.get(*doc_).ToDate();
    ADD_FAILURE() << "no DueDate";
    return {};
  }
  std::shared_ptr<SalesDocument> doc_;
};

// The types with terms (the sales receipt has none).
class SalesDocumentTermsTest : public SalesDocumentTraitsTest {};

TEST_P(SalesDocumentTermsTest, ResolvedTermsBringTheDueDateWhereTheTypeSaysSo) {
  const TraitCase& c = GetParam();
  doc_->SetTxnDate(OleDate::FromParts(2023, 11, 1));
  const OleDate before = DueDate();
  c.setTerms(*doc_, "Net 30");
  EXPECT_EQ(DueDate().Value(), c.termsSetDueDate ? OleDate::FromParts(2023, 12, 1).Value() : before.Value());
}

TEST_P(SalesDocumentTraitsTest, ALinesWarningIsPassedOnWhereTheTypeSaysSo) {
  std::size_t warnings = 0;
  auto connection = doc_->Warning.Connect([&](std::int32_t code, const std::string&) {
    EXPECT_EQ(code, 1);
    ++warnings;
  });
  doc_->ItemLines().Add("Parts", 1);
  EXPECT_EQ(warnings, 0u);
  doc_->ItemLines().Add("Hauling", 1);
  EXPECT_EQ(warnings, GetParam().passesWarnings ? 1u : 0u);
}

TEST_P(SalesDocumentTraitsTest, ALinkStandsForLinesWhereTheTypeSaysSo) {
  doc_->SetCustomer("Abel");
  doc_->LinkedTxns().Add("SO-1");
  doc_->Validate();
  bool noLines = false;
  auto errors = doc_->Errors();
  for (std::int32_t i = 1; i <= errors->Count(); ++i)
    if (errors->Item(std::size_t(i))->Number() == err::kNoLines) noLines = true;
  EXPECT_EQ(noLines, !GetParam().linkStandsForLines);
}

std::string TypeName(const ::testing::TestParamInfo<TraitCase>& i) { return i.param.type; }
INSTANTIATE_TEST_SUITE_P(Types, SalesDocumentTraitsTest, ::testing::ValuesIn(kCases), TypeName);
INSTANTIATE_TEST_SUITE_P(Types, SalesDocumentTermsTest, ::testing::ValuesIn(std::begin(kCases), std::end(kCases) - 1),
                         TypeName);

// An Add naming an unknown receivables account and an unknown customer
// refuses the account: it is let before the customer.
class ReceivableAddTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    Connect();
  }
};

TEST_F(ReceivableAddTest, TheAccountIsLetBeforeTheCustomer) {
  auto company = SessionState::Current().Company;
  const struct {
    const char* type;
    std::function<void()> add;
  } cases[] = {
      {"CreditMemo", [&] { company->CreditMemos()->Add("Nobody", "", {}, "Nowhere"); }},
      {"Invoice", [&] { company->Invoices()->Add("Nobody", "", {}, "Nowhere"); }},
  };
  for (const auto& c : cases) {
    try {
      c.add();
      ADD_FAILURE() << c.type << ": not refused";
    } catch (const platform::ComponentError& e) {
      EXPECT_EQ(e.Number, err::kInvalidTxnAccount) << c.type;
    }
  }
}

}  // namespace
}  // namespace Pavimo60
