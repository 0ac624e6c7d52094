// Inventory adjustments: the lines as value or quantity adjustments from the
// item's snapshot, the lets of a new and a loaded adjustment, Validate, the
// refused Mod, and the collection against a generated company (new
// adjustments committed beside loaded ones read without lines).
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/adjustments_builds_time_and_charges/InventoryAdjustment.h"
#include "Pavimo60/adjustments_builds_time_and_charges/tests/TimeChargesTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using namespace testing;

constexpr const char* kLoaded =
    "<InventoryAdjustmentRet><TxnID>IA-1</TxnID><EditSequence>4</EditSequence><TxnNumber>8</TxnNumber>"
    "<AccountRef><FullName>Cost of Goods Sold</FullName></AccountRef><TxnDate>2023-11-01</TxnDate>"
    "<RefNumber>A1</RefNumber><Memo>as read</Memo><InventoryAdjustmentLineRet><TxnLineID>L1</TxnLineID>"
    "<ItemRef><ListID>W1</ListID><FullName>Widget</FullName></ItemRef><QuantityDifference>3</QuantityDifference>"
    "<ValueDifference>9.00</ValueDifference></InventoryAdjustmentLineRet></InventoryAdjustmentRet>";

class InventoryAdjustmentTest : public TimeChargesTest {};

// Widget: 10 on hand at an average cost of 2.50. A value difference other
// than what the cost gives for the quantity sends the new quantity and
// value; otherwise the quantity difference alone.
TEST_F(InventoryAdjustmentTest, LinesAsValueOrQuantityAdjustments) {
  struct Case {
    float quantity;
    std::int64_t valueRaw;
    const char* adjustment;
  };
  const Case cases[] = {
      {5, 200000,
       "<ValueAdjustment><NewQuantity>0000015.00000</NewQuantity><NewValue>45.00</NewValue></ValueAdjustment>"},
      {5, 0, "<QuantityAdjustment><QuantityDifference>0000005.00000</QuantityDifference></QuantityAdjustment>"},
      {5, 125000, "<QuantityAdjustment><QuantityDifference>0000005.00000</QuantityDifference></QuantityAdjustment>"},
      {-2, -50000, "<QuantityAdjustment><QuantityDifference>-0000002.00000</QuantityDifference></QuantityAdjustment>"},
  };
  for (const auto& c : cases) {
    auto a = InventoryAdjustment::Create();
    a->SetAccount("Cost of Goods Sold");
    auto line = a->Lines().Add("Widget", c.quantity, Currency::FromRaw(c.valueRaw));
    EXPECT_EQ(line->QuantityOnHand(), 10.0f);
    EXPECT_EQ(line->ValueOnHand(), Currency::FromInt(25));
    std::string body = Body(*a);
    EXPECT_TRUE(Has(body, "<InventoryAdjustmentLineAdd><ItemRef><FullName>Widget</FullName></ItemRef>" +
                              std::string(c.adjustment) + "</InventoryAdjustmentLineAdd>"))
        << body;
  }
  // A line read from QuickBooks has no snapshot: its targets are the differences.
  auto loaded = Loaded<InventoryAdjustment>(kLoaded);
  std::string body = Body(*loaded);
  EXPECT_TRUE(Has(body, "<ItemRef><ListID>W1</ListID></ItemRef><ValueAdjustment><NewQuantity>0000003.00000"
                        "</NewQuantity><NewValue>9.00</NewValue></ValueAdjustment>"))
      << body;
}

// The header: an account is required, an empty customer changes nothing, an
// empty class clears; a loaded adjustment takes a memo without a mark and
// refuses the rest; lines refuse an item QuickBooks has not or that is no
// stock item; the Mod is refused.
TEST_F(InventoryAdjustmentTest, TheLetsOfANewAndALoadedAdjustment) {
  auto a = InventoryAdjustment::Create();
  EXPECT_EQ(Raised([&] { a->SetAccount(""); }), err::kInvalidTxnAccount);
  a->SetAccount("Cost of Goods Sold");
  a->SetCustomer("Abel");
  a->SetCustomer("");
  EXPECT_EQ(a->Customer(), "Abel");
  EXPECT_EQ(Raised([&] { a->SetCustomer("Nobody Known"); }), err::kInvalidCustomer);
  a->SetClass("Office");
  EXPECT_EQ(Raised([&] { a->SetClass("No Such Class"); }), err::kClassMissing);
  a->SetClass("");
  EXPECT_EQ(a->Class(), "");
  for (const char* item : {"Consulting", "No Such Item", ""}) {
    SCOPED_TRACE(item);
    EXPECT_NE(Raised([&] { a->Lines().Add(item, 1); }), 0);
  }
  EXPECT_EQ(Raised([&] { a->Lines().Add("Consulting", 1); }), err::kUnsupportedItemType);
  EXPECT_EQ(Raised([&] { a->Lines().Add("No Such Item", 1); }), err::kInvalidItem);
  EXPECT_EQ(a->Lines().Count(), 0u);
  a->Lines().Add("Kit", 1);  // an assembly is stock too
  std::string body = Body(*a);
  EXPECT_FALSE(Has(body, "RefNumber")) << body;
  EXPECT_TRUE(Has(body, "<Memo></Memo><InventoryAdjustmentLineAdd>")) << body;

  auto loaded = Loaded<InventoryAdjustment>(kLoaded);
  EXPECT_EQ(loaded->CollectionKey(), "IA-1");
  EXPECT_EQ(loaded->Lines().ObjectState(), voObjectStateClean);
  loaded->SetMemo("changed");
  EXPECT_EQ(loaded->ObjectState(), voObjectStateClean);
  EXPECT_EQ(Raised([&] { loaded->SetRefNumber("A2"); }), err::kFieldCannotBeModified);
  EXPECT_EQ(Raised([&] { loaded->SetAccount("Cost of Goods Sold"); }), err::kFieldCannotBeModified);
  EXPECT_EQ(Raised([&] { loaded->Lines().Add("Widget", 1); }), err::kFieldCannotBeModified);
  EXPECT_EQ(Raised([&] { loaded->Lines().Item(Variant(1))->SetItem("Widget"); }), err::kFieldCannotBeModified);
  EXPECT_EQ(Raised([&] { Body(*loaded, true); }), err::kInternal);
}

// A New adjustment needs a line; a loaded one read without lines passes.
TEST_F(InventoryAdjustmentTest, Validate) {
  auto a = InventoryAdjustment::Create();
  a->SetAccount("Cost of Goods Sold");
  EXPECT_FALSE(a->Validate());
  EXPECT_FALSE(a->Validate());
  ASSERT_EQ(a->Errors()->Count(), 1);
  EXPECT_EQ(FirstError(*a->Errors()), err::kNoLines);
  EXPECT_EQ(FirstField(*a->Errors()), "Lines");
  a->Lines().Add("Widget", 1);
  EXPECT_TRUE(a->Validate());
  auto bare = Loaded<InventoryAdjustment>("<InventoryAdjustmentRet><TxnID>IA-2</TxnID></InventoryAdjustmentRet>");
  EXPECT_TRUE(bare->Validate());
}

// New adjustments go beside loaded ones read without their lines: one add
// request each, numbered by position; nothing for the loaded ones.
TEST_F(InventoryAdjustmentTest, NewOnesCommitBesideLoadedOnesReadWithoutLines) {
  auto adjustments = company_->InventoryAdjustments();
  ASSERT_TRUE(adjustments);
  EXPECT_EQ(PavimoGlobals::InventoryAdjustments().get(), adjustments.get());
  std::string log = Sent([&] { EXPECT_GT(adjustments->GetAll(false, 5), 0); });
  EXPECT_TRUE(Has(log, "<InventoryAdjustmentQueryRq><MaxReturned>5</MaxReturned></InventoryAdjustmentQueryRq>"))
      << log;
  const auto loaded = adjustments->Count();
  for (const auto& m : *adjustments) ASSERT_EQ(static_cast<InventoryAdjustment&>(*m).Lines().Count(), 0u);
  auto first = adjustments->Add("Cost of Goods Sold", "", "Abel", "count", "ADJ-1");
  first->Lines().Add("Widget", 5, Currency::FromInt(20));
  auto second = adjustments->Add("Cost of Goods Sold");
  second->Lines().Add("Widget", -1);
  EXPECT_EQ(Raised([&] { adjustments->Add(""); }), err::kInvalidTxnAccount);
  EXPECT_EQ(adjustments->Count(), loaded + 2);
  log = Sent([&] { EXPECT_EQ(adjustments->Commit(), 0); });
  EXPECT_EQ(Occurrences(log, "<InventoryAdjustmentAddRq requestID"), 2u) << log;
  EXPECT_TRUE(Has(log, "<InventoryAdjustmentAddRq requestID = \"" + std::to_string(loaded + 1) + "\">")) << log;
  EXPECT_TRUE(Has(log, "<InventoryAdjustmentAddRq requestID = \"" + std::to_string(loaded + 2) + "\">")) << log;
  EXPECT_FALSE(Has(log, "InventoryAdjustmentModRq")) << log;
  EXPECT_EQ(first->ObjectState(), voObjectStateClean);
  EXPECT_EQ(first->CollectionKey(), first->TxnId());
  EXPECT_TRUE(Has(Dump("InventoryAdjustment"), "<RefNumber>ADJ-1</RefNumber>"));
  EXPECT_EQ(Raised([] { InventoryAdjustments::Create()->Add("Cost of Goods Sold"); }), err::kMasterOnly);
}

}  // namespace
}  // namespace Pavimo60
