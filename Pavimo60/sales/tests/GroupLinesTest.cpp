// Group lines: a group line's amount is the sum of its members' (each Cost x
// Quantity), kept after a change of the group's Quantity or of a member, on a
// line made from a group item and on one read from QuickBooks; the header's
// total follows at once, on a sale and on a purchase.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/ItemReceipt.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {
namespace {

using platform::Currency;
using platform::Variant;

// The group "Kit": one "Parts" at 25.00 and ten "Bolt" at 5.00, 75.00 in all.
constexpr const char* kKitMembers =
    "<TxnLineID>M1</TxnLineID><ItemRef><FullName>Parts</FullName></ItemRef><Quantity>1</Quantity>"
    "<{rate}>25.00</{rate}><Amount>25.00</Amount></{line}><{line}><TxnLineID>M2</TxnLineID><ItemRef><FullName>Bolt"
    "</FullName></ItemRef><Quantity>10</Quantity><{rate}>5.00</{rate}><Amount>50.00</Amount>";

// A document's Ret holding the group line Kit, with the element names of its side.
std::string KitRet(const std::string& group, const std::string& line, const std::string& rate) {
  std::string members = kKitMembers;
  for (auto [from, to] : {std::pair<std::string, std::string>{"{rate}", rate}, {"{line}", line}})
    for (auto p = members.find(from); p != std::string::npos; p = members.find(from, p + to.size()))
      members.replace(p, from.size(), to);
  return "<" + group + "><TxnLineID>G1</TxnLineID><ItemGroupRef><FullName>Kit</FullName></ItemGroupRef>"
         "<Desc>Kit</Desc><Quantity>1</Quantity><IsPrintItemsInGroup>false</IsPrintItemsInGroup>"
         "<TotalAmount>75.00</TotalAmount><" + line + ">" + members + "</" + line + "></" + group + ">";
}

class GroupLinesTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    testing::ImportTaxableSaleLists([this](const std::string& rs, const std::string& records) { Import(rs, records); });
    testing::ImportKitLists([this](const std::string& rs, const std::string& records) { Import(rs, records); });
    // One document of each side for each change: D1 to D4, B1 to B4.
    for (int i = 1; i <= 4; ++i) {
      const std::string n = std::to_string(i);
      Import("InvoiceQueryRs",
             "<InvoiceRet><TxnID>D" + n + "</TxnID><EditSequence>1</EditSequence><CustomerRef><ListID>C1</ListID>"
             "<FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-02</TxnDate><Subtotal>75.00</Subtotal>" +
                 KitRet("InvoiceLineGroupRet", "InvoiceLineRet", "Rate") + "</InvoiceRet>");
      Import("BillQueryRs",
             "<BillRet><TxnID>B" + n + "</TxnID><EditSequence>1</EditSequence><VendorRef><ListID>V1</ListID>"
             "<FullName>Bolt Supply</FullName></VendorRef><TxnDate>2023-11-02</TxnDate><AmountDue>75.00</AmountDue>" +
                 KitRet("ItemGroupLineRet", "ItemLineRet", "Cost") + "</BillRet>");
    }
    Connect();
  }

  // A document with the group line Kit as its only line, and its total (none
  // on an item receipt, which keeps no total).
  struct Doc {
    std::shared_ptr<TxnRecord> header;
    std::shared_ptr<txnItemLine> group;
    std::function<Currency()> total;
  };
  Doc NewInvoice() {
    auto invoice = company_->Invoices()->Add("Abel");
    return {invoice, invoice->ItemLines().Add("Kit"), [invoice] { return invoice->Subtotal(); }};
  }
  Doc LoadedInvoice(int n) {
    auto invoice = std::static_pointer_cast<Invoice>(company_->Invoices()->GetByTxnID("D" + std::to_string(n)));
    return {invoice, invoice->ItemLines().Item(1), [invoice] { return invoice->Subtotal(); }};
  }
  Doc NewBill() {
    auto bill = company_->Bills()->Add("Bolt Supply");
    return {bill, bill->ItemLines().Add("Kit"), [bill] { return bill->AmountDue(); }};
  }
  Doc LoadedBill(int n) {
    auto bill = std::static_pointer_cast<Bill>(company_->Bills()->GetByTxnID("B" + std::to_string(n)));
    return {bill, bill->ItemLines().Item(1), [bill] { return bill->AmountDue(); }};
  }
  Doc NewItemReceipt() {
    auto receipt = company_->ItemReceipts()->Add("Bolt Supply");
    return {receipt, receipt->ItemLines().Add("Kit"), nullptr};
  }
};

TEST_F(GroupLinesTest, TheGroupAmountAndTheHeaderFollowEveryChange) {
  const auto member = [](const Doc& d, std::size_t i) { return d.group->Members().Item(i); };
  struct Change {
    const char* name;
    std::function<void(const Doc&)> apply;
    double parts, bolts;  // the members' amounts after it; the group's is their sum
  };
  const Change changes[] = {
      {"the group's quantity", [](const Doc& d) { d.group->SetQuantity(2); }, 50, 100},
      {"a member's rate", [&](const Doc& d) { member(d, 2)->SetCost(6); }, 25, 60},
      {"a member's quantity", [&](const Doc& d) { member(d, 1)->SetQuantity(3); }, 75, 50},
      {"a member's amount", [&](const Doc& d) { member(d, 2)->SetAmount(Currency::FromInt(40)); }, 25, 40},
  };
  const std::pair<const char*, std::function<Doc(int)>> docs[] = {
      {"new invoice", [this](int) { return NewInvoice(); }},
      {"loaded invoice", [this](int n) { return LoadedInvoice(n); }},
      {"new bill", [this](int) { return NewBill(); }},
      {"loaded bill", [this](int n) { return LoadedBill(n); }},
      {"new item receipt", [this](int) { return NewItemReceipt(); }}};
  for (const auto& [docName, make] : docs) {
    int n = 0;
    for (const auto& c : changes) {
      SCOPED_TRACE(std::string(docName) + ", " + c.name);
      Doc d = make(++n);
      ASSERT_TRUE(d.group && d.group->IsGroup());
      ASSERT_EQ(d.group->Members().Count(), 2u);
      EXPECT_EQ(d.group->Amount().ToDouble(), 75);
      c.apply(d);
      // The line is read before anything asks the collection for its total.
      EXPECT_EQ(d.group->Amount().ToDouble(), c.parts + c.bolts);
      if (d.total) {
        EXPECT_EQ(d.total().ToDouble(), c.parts + c.bolts);
      }
      EXPECT_EQ(member(d, 1)->Amount().ToDouble(), c.parts);
      EXPECT_EQ(member(d, 2)->Amount().ToDouble(), c.bolts);
    }
  }
}

// A member kept after its document is gone changes without reaching it.
TEST_F(GroupLinesTest, AMemberOutlivesItsGroup) {
  Doc d = NewInvoice();
  auto kept = d.group->Members().Item(2);
  d = {};
  kept->SetCost(6);
  EXPECT_EQ(kept->Cost(), 6.0f);
}

}  // namespace
}  // namespace Pavimo60
