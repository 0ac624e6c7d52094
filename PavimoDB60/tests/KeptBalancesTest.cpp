// The balances QuickBooks keeps on its customers: a refresh of the customer
// table reads every customer's balances in iterator blocks after the changed
// records and brings the rows that differ level; a block whose answer fails
// fails the table's refresh, leaving its rows and history as they were.
#include <gtest/gtest.h>

#include "PavimoDB60/tests/LoadTestSupport.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace PavimoDB60 {
namespace {

using namespace testing;

constexpr std::int32_t kCustomer = 14;
// More customers than one block of the balance reading holds.
constexpr int kCustomers = Pavimo60::kKeptValueBlockRecords + 5;

class KeptBalances : public LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    UseCompany(MakeCompany("co.qbw", "US", {"2.0", "6.0", "13.0"}));
    std::string adds =
        "<AccountAddRq><AccountAdd><Name>Sales</Name><AccountType>Income</AccountType></AccountAdd></AccountAddRq>"
        "<ItemServiceAddRq><ItemServiceAdd><Name>Work</Name><SalesOrPurchase><AccountRef><FullName>Sales</FullName>"
        "</AccountRef></SalesOrPurchase></ItemServiceAdd></ItemServiceAddRq>";
    for (int i = 1; i <= kCustomers; ++i)
      adds += "<CustomerAddRq><CustomerAdd><Name>" + Name(i) + "</Name></CustomerAdd></CustomerAddRq>";
    OtherUser(company_).Send(adds);
  }
  static std::string Name(int i) { return "Customer " + platform::IntToText(i); }
  void Invoice(int customer, const char* amount) {
    OtherUser(company_).Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>" + Name(customer) +
                             "</FullName></CustomerRef><InvoiceLineAdd><ItemRef><FullName>Work</FullName></ItemRef>"
                             "<Amount>" + amount + "</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>");
  }
  static std::string Balance(const std::shared_ptr<PvDatabase>& db, int customer) {
    auto c = Open(db);
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT Balance, TotalBalance FROM customer WHERE FullName = ?", c, platform::ado::adOpenForwardOnly,
             platform::ado::adLockReadOnly, -1, {platform::Variant(Name(customer))});
    if (rs->Eof()) return "(no row)";
    return rs->Fields().Item(0L).Value().ToCurrency().ToFixed(2) + "/" +
           rs->Fields().Item(1L).Value().ToCurrency().ToFixed(2);
  }
};

TEST_F(KeptBalances, ARefreshReadsThemInBlocksAndFailsWholeWhenABlockFails) {
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kCustomer));
  ASSERT_EQ(Rows(db, "customer"), kCustomers);
  platform::Clock::Advance(std::chrono::minutes(10));
  Invoice(1, "12.50");
  Invoice(kCustomers, "80.00");  // in the second block
  platform::Clock::Advance(std::chrono::minutes(10));

  const auto held = RowTexts(db, "customer");
  const auto heldHistory = History(db, "customer");
  QbSim::Fault fault;
  fault.atRequest = 5;  // the changed records, the deleted ones, the names given another type, then the
                        // balances' first and second block
  fault.kind = QbSim::Fault::Kind::Status;
  fault.statusCode = 3170;
  QbSim::SetFaultPlan(company_, {fault});
  recorder_->requests.clear();
  EXPECT_NE(ErrorOf([&] { db->RefreshTable(kCustomer); }).Number, 0);
  QbSim::ClearFaultPlan(company_);
  EXPECT_TRUE(RowTexts(db, "customer") == held) << "the first block's balance stays unwritten";
  EXPECT_EQ(History(db, "customer"), heldHistory);

  recorder_->requests.clear();
  ASSERT_EQ(db->RefreshTable(kCustomer), 0);
  const auto sent = Sent("CustomerQueryRq");
  ASSERT_EQ(sent.size(), 3u) << "the changed records, then the balances in two blocks";
  EXPECT_NE(sent[1].find("<IncludeRetElement>TotalBalance</IncludeRetElement>"), std::string::npos) << sent[1];
  EXPECT_NE(sent[1].find("<ActiveStatus>All</ActiveStatus>"), std::string::npos) << sent[1];
  EXPECT_NE(sent[2].find("iterator=\"Continue\""), std::string::npos) << sent[2];
  EXPECT_EQ(Balance(db, 1), "12.50/12.50");
  EXPECT_EQ(Balance(db, kCustomers), "80.00/80.00");
  EXPECT_EQ(Balance(db, 2), "0.00/0.00");
  EXPECT_NE(History(db, "customer"), heldHistory);
}

// An average cost QuickBooks moves past its fourth decimal alone, the
// quantity on hand as it was: the column keeps the price as QuickBooks wrote
// it, and the refresh brings that text, which amounts compared to the
// ten-thousandth would hold equal.
class KeptQuantities : public LoadTest {};

TEST_F(KeptQuantities, AnAverageCostMovedPastTheFourthDecimalIsBroughtToo) {
  constexpr std::int32_t kItemInventory = 4;
  UseCompany(MakeCompany("stock.qbw", "US", {"2.0", "6.0", "13.0"}));
  OtherUser(company_).Send(
      "<AccountAddRq><AccountAdd><Name>Sales</Name><AccountType>Income</AccountType></AccountAdd></AccountAddRq>"
      "<AccountAddRq><AccountAdd><Name>COGS</Name><AccountType>CostOfGoodsSold</AccountType></AccountAdd></AccountAddRq>"
      "<AccountAddRq><AccountAdd><Name>Stock</Name><AccountType>OtherCurrentAsset</AccountType></AccountAdd>"
      "</AccountAddRq><VendorAddRq><VendorAdd><Name>Mill</Name></VendorAdd></VendorAddRq>"
      "<ItemInventoryAddRq><ItemInventoryAdd><Name>Bolt</Name><IncomeAccountRef><FullName>Sales</FullName>"
      "</IncomeAccountRef><COGSAccountRef><FullName>COGS</FullName></COGSAccountRef><AssetAccountRef><FullName>Stock"
      "</FullName></AssetAccountRef><QuantityOnHand>999</QuantityOnHand><TotalValue>4995.00</TotalValue>"
      "</ItemInventoryAdd></ItemInventoryAddRq>"
      "<BillAddRq><BillAdd><VendorRef><FullName>Mill</FullName></VendorRef><ItemLineAdd><ItemRef><FullName>Bolt"
      "</FullName></ItemRef><Quantity>1</Quantity><Cost>5.00</Cost></ItemLineAdd></BillAdd></BillAddRq>");
  auto figures = [&](const std::shared_ptr<PvDatabase>& db) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT QuantityOnHand, AverageCost FROM iteminventory", Open(db), platform::ado::adOpenForwardOnly,
             platform::ado::adLockReadOnly);
    return rs->Eof() ? std::string("(no row)")
                     : rs->Fields().Item(0L).Value().ToString() + " " + rs->Fields().Item(1L).Value().ToString();
  };
  platform::Clock::Advance(std::chrono::minutes(10));
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kItemInventory));
  ASSERT_EQ(figures(db), "1000 5.00");
  platform::Clock::Advance(std::chrono::minutes(10));
  // The bill's cost a cent higher: a thousand units are worth a cent more.
  auto bill = OtherUser(company_).Send("<BillQueryRq><IncludeLineItems>true</IncludeLineItems></BillQueryRq>");
  auto ret = bill.document_element().first_child().first_child().first_child();
  OtherUser(company_).Send("<BillModRq><BillMod><TxnID>" + platform::xml::ChildText(ret, "TxnID") +
                           "</TxnID><EditSequence>" + platform::xml::ChildText(ret, "EditSequence") +
                           "</EditSequence><ItemLineMod><TxnLineID>" +
                           platform::xml::ChildText(ret.child("ItemLineRet"), "TxnLineID") +
                           "</TxnLineID><Cost>5.01</Cost></ItemLineMod></BillMod></BillModRq>");
  platform::Clock::Advance(std::chrono::minutes(10));
  recorder_->requests.clear();
  ASSERT_EQ(db->RefreshTable(kItemInventory), 0);
  EXPECT_EQ(Sent("ItemInventoryQueryRq").size(), 2u) << "the item is not modified: its figures come by their own reading";
  EXPECT_EQ(figures(db), "1000 5.00001");
}

}  // namespace
}  // namespace PavimoDB60
