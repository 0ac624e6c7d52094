// Validate on the estimate, the sales order and the credit memo, one table
// of cases over the three types: a customer is required, which trailing
// lines are kept (an estimate or an order keeps a line with an item or a
// description, a credit memo only one with an item), a line with an amount
// and no item fails and stays, links do not excuse a document without lines,
// and a Clean document is not checked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/orders/SalesOrder.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {
namespace {

using platform::Currency;

enum TypeIndex { kEstimate, kSalesOrder, kCreditMemo, kTypes };

// A line as the case adds it: a description, an item, an amount, or none (blank).
struct CaseLine {
  const char* description = "";
  bool item = false;
  int amount = 0;
};
constexpr CaseLine kBlank{};
constexpr CaseLine Note(const char* d) { return {d}; }
constexpr CaseLine kItem{"", true};

struct Outcome {
  std::vector<std::pair<ErrNum, std::string>> errors;  // number and field
  std::size_t linesLeft;
};

struct ValidateCase {
  const char* name;
  enum { New, LoadedDirtyWithoutLines, LoadedCleanWithoutLinesOrCustomer } start;
  bool customer;  // a New document names Abel
  std::vector<CaseLine> lines;
  Outcome outcome[kTypes];  // by type
};

const Outcome kNothingWrong{{}, 0};
const Outcome kAmountWithoutItem{{{err::kValidateFailed, "1"}}, 1};

const ValidateCase kCases[] = {
    {"nothing", ValidateCase::New, false, {},
     {{{{err::kInvalidCustomer, "Customer"}, {err::kNoLines, "0"}}, 0},
      {{{err::kInvalidCustomer, "Customer"}, {err::kNoLines, "0"}}, 0},
      {{{err::kInvalidCustomer, "Customer"}, {err::kNoLines, "0"}}, 0}}},
    {"trailing empty lines go", ValidateCase::New, true, {Note("a note"), kBlank, kBlank},
     {{{}, 1}, {{}, 1}, {{{err::kNoLines, "3"}}, 0}}},
    {"filled, blank, filled, blank, blank", ValidateCase::New, true,
     {Note("first"), kBlank, Note("third"), kBlank, kBlank},
     {{{}, 3}, {{}, 3}, {{{err::kNoLines, "5"}}, 0}}},
    {"blank lines only", ValidateCase::New, true, {kBlank, kBlank},
     {{{{err::kNoLines, "2"}}, 0}, {{{err::kNoLines, "2"}}, 0}, {{{err::kNoLines, "2"}}, 0}}},
    {"descriptions alone", ValidateCase::New, true, {Note("a note"), Note("another")},
     {{{}, 2}, {{}, 2}, {{{err::kNoLines, "2"}}, 0}}},
    {"an item keeps its line and those before it", ValidateCase::New, true,
     {Note("a note"), kItem, Note("trailing")},
     {{{}, 3}, {{}, 3}, {{}, 2}}},
    {"an amount without an item fails and stays", ValidateCase::New, true, {{"", false, 5}},
     {kAmountWithoutItem, kAmountWithoutItem, kAmountWithoutItem}},
    {"links do not stand for lines", ValidateCase::LoadedDirtyWithoutLines, true, {},
     {{{{err::kNoLines, "0"}}, 0}, {{{err::kNoLines, "0"}}, 0}, {{{err::kNoLines, "0"}}, 0}}},
    {"a Clean document is not checked", ValidateCase::LoadedCleanWithoutLinesOrCustomer, true, {},
     {kNothingWrong, kNothingWrong, kNothingWrong}},
};

constexpr const char* kLink =
    "<LinkedTxn><TxnID>P9</TxnID><TxnType>ReceivePayment</TxnType><TxnDate>2023-11-05</TxnDate>"
    "<Amount>-50.00</Amount></LinkedTxn>";

// The case's document of type Doc.
template <class Doc>
std::shared_ptr<SalesDocument> Make(const char* type, const ValidateCase& c) {
  if (c.start != ValidateCase::New) {
    auto d = testing::Loaded<Doc>(testing::LoadedSaleRet(type, kLink).c_str());
    EXPECT_EQ(d->LinkedTxns().Count(), 1u);
    if (c.start == ValidateCase::LoadedDirtyWithoutLines) d->SetObjectState(voObjectStateDirty);
    else d->CustomerRef().SetFullName("");
    d->ItemLines().Clear();
    return d;
  }
  auto d = Doc::Create();
  if (c.customer) d->CustomerRef().SetFullName("Abel");
  for (const CaseLine& l : c.lines) {
    auto line = d->ItemLines().Add("", 0, l.description);
    if (l.item) line->ItemRef().SetFullName("Parts");
    if (l.amount) line->SetAmount(Currency::FromInt(l.amount));
  }
  return d;
}

struct TypeCase {
  const char* type;
  TypeIndex index;
  std::shared_ptr<SalesDocument> (*make)(const char* type, const ValidateCase& c);
};

const TypeCase kTypeCases[] = {
    {"Estimate", kEstimate, &Make<Estimate>},
    {"SalesOrder", kSalesOrder, &Make<SalesOrder>},
    {"CreditMemo", kCreditMemo, &Make<CreditMemo>},
};

class SalesDocumentValidateTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(SalesDocumentValidateTest, CustomerAndLines) {
  EnsureLibraryStarted();
  testing::Use({Currency::FromInt(6)});
  const TypeCase& t = GetParam();
  for (const ValidateCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome& want = c.outcome[t.index];
    auto d = t.make(t.type, c);
    EXPECT_EQ(d->Validate(), want.errors.empty());
    auto errors = d->Errors();
    ASSERT_EQ(std::size_t(errors->Count()), want.errors.size());
    for (std::size_t i = 0; i < want.errors.size(); ++i) {
      EXPECT_EQ(errors->Item(i + 1)->Number(), want.errors[i].first);
      EXPECT_EQ(errors->Item(i + 1)->Field(), want.errors[i].second);
    }
    EXPECT_EQ(d->ItemLines().Count(), want.linesLeft);
  }
  testing::Use({});
}

INSTANTIATE_TEST_SUITE_P(Types, SalesDocumentValidateTest, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& i) { return std::string(i.param.type); });

}  // namespace
}  // namespace Pavimo60
