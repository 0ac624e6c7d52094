// Invoice lines: the arithmetic of quantity, rate and amount, the totals
// by item type, and the grid's cells (which may be edited, what they show,
// and the lets an edit applies).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/tests/InvoicesFixture.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvItem.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;

using testing::Use;
using testing::InvoicesTest;
using testing::kLoadedInvoice;

// Quantity, rate and amount of a line without an item (the arithmetic of
// the lets; totals by item type need the items).
TEST(ItemLineArithmetic, QuantityRateAndAmount) {
  EnsureLibraryStarted();
  struct Case {
    const char* name;
    std::int32_t owner;
    void (*act)(txnItemLine&);
    float cost, quantity;
    Currency amount;
  };
  const Case cases[] = {
      {"amount over a quantity of 3", 36,
       [](txnItemLine& l) {
         l.SetQuantity(3);
         l.SetAmount(Currency::FromInt(100));
       },
       100.0f / 3.0f, 3, Currency::FromInt(100)},
      {"rate 0 keeps the amount", 36,
       [](txnItemLine& l) {
         l.SetQuantity(4);
         l.SetAmount(Currency::FromInt(10));
         l.SetCost(0);
       },
       2.5f, 4, Currency::FromInt(10)},
      {"quantity 0 keeps the amount", 36,
       [](txnItemLine& l) {
         l.SetQuantity(4);
         l.SetCost(5);
         l.SetQuantity(0);
       },
       5, 4, Currency::FromInt(20)},
      {"estimate markup percent", 40,
       [](txnItemLine& l) {
         l.SetCost(10);
         l.SetQuantity(2);
         l.SetMarkupIsPercent(true);
         l.SetMarkup(25);
       },
       10, 2, Currency::FromInt(25)},
      {"estimate markup amount", 40,
       [](txnItemLine& l) {
         l.SetCost(10);
         l.SetQuantity(2);
         l.SetMarkup(5);
       },
       10, 2, Currency::FromInt(25)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    txnItemLines lines(c.owner);
    auto l = lines.Add();
    c.act(*l);
    EXPECT_FLOAT_EQ(l->Cost(), c.cost);
    EXPECT_FLOAT_EQ(l->Quantity(), c.quantity);
    EXPECT_EQ(l->Amount(), c.amount);
  }
  txnItemLines lines(36);
  auto l = lines.Add();
  l->SetQuantity(3);
  l->SetAmount(Currency::FromInt(100));
  EXPECT_TRUE(l->AmountSet());
  EXPECT_FALSE(l->CostIsPercent());
  EXPECT_THROW(l->SetMarkup(1), ComponentError);
  // BeforeIndex 1 puts the new line first; no owner refuses owner rules.
  auto first = lines.Add("", 0, "first", {}, {}, {}, {}, 1);
  EXPECT_EQ(lines.Item(1).get(), first.get());
  EXPECT_FLOAT_EQ(first->Quantity(), 1.0f);
  txnItemLines orphan;
  auto o = orphan.Add();
  try {
    o->SetCostIsPercent(true);
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
  }
}

// The line total by item type: a subtotal takes everything above, a
// percentage discount the line above it, a payment lowers the total; the
// taxable total counts the taxable lines only.
TEST_F(InvoicesTest, LineTotalsByItemType) {
  struct Line {
    const char* item;
    float quantity;
    Currency amount;  // the line's amount after the total
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    Currency total, taxable;
  };
  const Case cases[] = {
      {"subtotal and discount",
       {{"Widget", 1, Currency::FromInt(100)}, {"Labor", 1, Currency::FromInt(50)}, {"Sub", 0, Currency::FromInt(150)},
        {"Ten", 0, Currency::FromInt(-15)}},
       Currency::FromInt(135), Currency::FromInt(85)},
      {"a payment lowers the total",
       {{"Widget", 1, Currency::FromInt(100)}, {"Paid", 0, Currency::FromInt(40)}},
       Currency::FromInt(60), Currency::FromInt(100)},
      {"none", {}, Currency{}, Currency{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto inv = company_->Invoices()->Add();
    for (const auto& l : c.lines) {
      auto line = inv->ItemLines().Add(l.item, l.quantity);
      if (std::string(l.item) == "Paid") line->SetAmount(Currency::FromInt(40));
    }
    EXPECT_EQ(inv->ItemLines().Total(), c.total);
    EXPECT_EQ(inv->ItemLines().TaxableTotal(), c.taxable);
    EXPECT_EQ(inv->Subtotal(), c.total);
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(inv->ItemLines().Item(i + 1)->Amount(), c.lines[i].amount);
  }
  // A subtotal or discount line ends with quantity 1, set.
  auto inv = company_->Invoices()->Add();
  auto sub = inv->ItemLines().Add("Sub");
  EXPECT_FLOAT_EQ(sub->Quantity(), 1.0f);
  EXPECT_TRUE(sub->QuantitySet());
  EXPECT_THROW(sub->SetAmount(Currency::FromInt(1)), ComponentError);
  EXPECT_THROW(inv->ItemLines().Add("Nothing such"), ComponentError);
  EXPECT_EQ(inv->ItemLines().Count(), 1u);
  // An inventory line asking for more than is available tells the header.
  std::vector<std::string> short_;
  auto c = inv->NoQuantity.Connect([&](std::shared_ptr<pvItem> item) { short_.push_back(item ? item->FullName() : "?"); });
  inv->ItemLines().Add("Widget", 6);
  EXPECT_TRUE(short_.empty());
  inv->ItemLines().Add("Widget", 7);
  EXPECT_EQ(short_, std::vector<std::string>{"Widget"});
}


// The grid cells of a line by item type and owner: which may be edited and
// what they show.
TEST_F(InvoicesTest, GridCellsByItemTypeAndOwner) {
  struct Case {
    const char* item;
    std::int32_t owner;
    float quantity;  // given to the line when not 0
    std::int32_t cell;
    bool editable;
    const char* shown;
  };
  const Case cases[] = {
      {"Labor", 36, 0, voFldTxnQuantity, true, ""},  // a quantity never set shows nothing
      {"Labor", 36, 2, voFldTxnQuantity, true, "2"},
      {"Widget", 36, 1234.5f, voFldTxnQuantity, true, "1,234.5"},
      {"Widget", 36, 1234.5f, voFldTxnAmount, true, "123,450.00"},
      {"Widget", 36, 0, voFldTxnTax, true, "Tax"},
      {"Labor", 36, 0, voFldTxnCost, true, "50.00"},
      {"Labor", 36, 0, voFldTxnItem, true, "Labor"},
      {"Labor", 36, 0, voFldTxnDescription, true, "Labour hour"},
      {"Sub", 36, 0, voFldTxnQuantity, false, "1"},
      {"Sub", 36, 0, voFldTxnCost, false, ""},
      {"Sub", 36, 0, voFldTxnAmount, false, "0.00"},
      {"Sub", 36, 0, voFldTxnClass, false, ""},
      {"Sub", 36, 0, voFldTxnServiceDate, false, ""},
      {"Sub", 36, 0, voFldTxnTax, false, ""},
      {"Ten", 36, 0, voFldTxnCost, true, "10.00%"},
      {"Paid", 36, 0, voFldTxnCost, false, ""},
      {"Paid", 36, 0, voFldTxnTax, false, ""},
      {"Labor", 36, 0, voFldTxnMarkup, false, "0.00"},
      {"Labor", 40, 0, voFldTxnMarkup, true, "0.00"},
      {"Sub", 40, 0, voFldTxnMarkup, false, ""},
      {"Labor", 36, 0, voFldTxnCustomer, false, ""},
      {"Labor", 23, 0, voFldTxnCustomer, true, ""},
      {"", 36, 0, voFldTxnAmount, true, ""},  // no item: every cell editable
      {"", 36, 0, voFldTxnCost, true, ""},
      {"", 36, 0, voFldTxnTax, true, ""},
      {"", 36, 3, voFldTxnQuantity, true, "3"},
      {"Labor", 36, 0, 99, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " owner " + std::to_string(c.owner) + " cell " + std::to_string(c.cell));
    txnItemLines lines(c.owner);
    auto l = lines.Add(c.item, c.quantity);
    EXPECT_EQ(l->FieldCanBeUpdated(c.cell), c.editable);
    EXPECT_EQ(l->FieldDisplayString(c.cell), c.shown);
  }
}

// Edited texts applied through the lets: the text shown afterwards, the
// caller's text, and the errors of the lets passing through.
TEST_F(InvoicesTest, GridUpdatesApplyThroughTheLets) {
  struct Case {
    const char* item;
    std::int32_t owner;
    std::int32_t cell;
    std::vector<const char*> inputs;  // applied in turn; the last is checked
    bool changed;
    const char* shown;
    const char* dataAfter;
    platform::ErrNum error;  // of the last input, 0 for none
  };
  const Case cases[] = {
      {"Labor", 36, voFldTxnQuantity, {"2.5"}, true, "2.5", "2.5", 0},
      {"Labor", 36, voFldTxnQuantity, {"2.5", ""}, true, "", "", 0},
      {"Labor", 36, voFldTxnQuantity, {"x"}, true, "", "x", platform::vb::kTypeMismatch},
      {"Labor", 36, voFldTxnCost, {"12.5%"}, true, "12.50%", "12.5", 0},
      {"Labor", 36, voFldTxnCost, {"50.00"}, false, "50.00", "50.00", 0},
      {"Labor", 36, voFldTxnCost, {"%"}, true, "50.00", "%", platform::vb::kTypeMismatch},
      {"Labor", 36, voFldTxnCost, {"ten%"}, true, "50.00", "ten%", platform::vb::kTypeMismatch},
      {"Labor", 36, voFldTxnCost, {"1,250"}, true, "1,250.00", "1,250", 0},
      {"", 36, voFldTxnAmount, {"1234.5"}, true, "1,234.50", "1234.5", 0},
      // The shown text typed back with a new value reads its grouping.
      {"Labor", 36, voFldTxnAmount, {"1,300.00"}, true, "1,300.00", "1,300.00", 0},
      {"Labor", 36, voFldTxnAmount, {"12 dollars"}, true, "12.00", "12 dollars", 0},
      {"Sub", 36, voFldTxnAmount, {"5"}, true, "0.00", "5", err::kAmountReadOnly},
      {"Labor", 36, voFldTxnServiceDate, {"3/14/2024"}, true, "03/14/2024", "3/14/2024", 0},
      {"Labor", 36, voFldTxnServiceDate, {"3/14/2024", ""}, true, "", "", 0},
      {"Labor", 36, voFldTxnServiceDate, {"13/45/2020"}, true, "", "13/45/2020", err::kInvalidDateFormat},
      {"Labor", 36, voFldTxnMarkup, {"5"}, true, "0.00", "5", err::kMarkupEstimatesOnly},
      {"Labor", 40, voFldTxnMarkup, {"25%"}, true, "25.00%", "25%", 0},
      {"Labor", 36, voFldTxnCustomer, {"Abel"}, true, "", "Abel", err::kPropertyNotForTxnType},
      {"Labor", 23, voFldTxnCustomer, {"Baker"}, true, "Baker", "Baker", 0},
      {"Labor", 36, voFldTxnTax, {"Tax"}, true, "Tax", "Tax", 0},
      {"Labor", 36, voFldTxnItem, {"Parts"}, true, "Parts", "Parts", 0},
      {"Labor", 36, voFldTxnDescription, {"Overtime"}, true, "Overtime", "Overtime", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " owner " + std::to_string(c.owner) + " cell " + std::to_string(c.cell) +
                 " " + c.inputs.back());
    txnItemLines lines(c.owner);
    auto l = lines.Add(c.item);
    for (std::size_t i = 0; i + 1 < c.inputs.size(); ++i) {
      std::string data = c.inputs[i];
      l->FieldUpdate(c.cell, data);
    }
    std::string data = c.inputs.back();
    try {
      EXPECT_EQ(l->FieldUpdate(c.cell, data), c.changed);
      EXPECT_EQ(c.error, 0);
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, c.error) << e.Description;
    }
    EXPECT_EQ(l->FieldDisplayString(c.cell), c.shown);
    EXPECT_EQ(data, c.dataAfter);
  }
  // Cost "12.5%" makes a percentage of Cost 12.5; an empty quantity is 1, unset.
  txnItemLines lines(36);
  auto l = lines.Add("Labor");
  std::string data = "12.5%";
  l->FieldUpdate(voFldTxnCost, data);
  EXPECT_TRUE(l->CostIsPercent());
  EXPECT_FLOAT_EQ(l->Cost(), 12.5f);
  data = "";
  l->FieldUpdate(voFldTxnQuantity, data);
  EXPECT_FLOAT_EQ(l->Quantity(), 1.0f);
  EXPECT_FALSE(l->QuantitySet());
}

// Below qbXML 2.1 a loaded line is read-only in every cell; a New line of
// the same invoice keeps its editable cells.
TEST_F(InvoicesTest, GridCellsOfALoadedLineOnAnOldSession) {
  pugi::xml_document d;
  d.load_string(kLoadedInvoice);
  auto inv = Invoice::Create();
  inv->LoadFromDom(d.document_element());
  auto added = inv->ItemLines().Add("Labor");
  const Currency version = SessionState::Current().SessionQBXMLVersionNumber;
  Use({Currency::FromInt(2)});
  auto loaded = inv->ItemLines().Item(1);
  for (std::int32_t cell = voFldTxnItem; cell <= voFldTxnCustomer; ++cell) {
    SCOPED_TRACE(cell);
    EXPECT_FALSE(loaded->FieldCanBeUpdated(cell));
    EXPECT_EQ(added->FieldCanBeUpdated(cell), cell != voFldTxnMarkup && cell != voFldTxnCustomer);
  }
  Use({version});
}

}  // namespace
}  // namespace Pavimo60
