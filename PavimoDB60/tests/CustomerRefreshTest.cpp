// The customer table through the customer collection: a load by the
// loader's named arguments writes every customer (card number masked, custom
// fields kept), and a refresh of invoices whose customer is a changed job
// fetches the job and then its parent through their collections, one entity
// query telling customers from vendors.
#include <gtest/gtest.h>

#include "PavimoDB60/tests/LoadTestSupport.h"
#include "Pavimo60/names/Customer.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"

namespace PavimoDB60 {
namespace {

using namespace testing;

constexpr std::int32_t kCustomer = 14, kInvoice = 36;

class CustomerTable : public LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    auto path = (platform::testing::TestDir() / "co.qbw").string();
    QbSim::HostInfo host;
    host.supportedVersions = {"2.0", "6.0", "13.0"};
    QbSim::CreateCompany(path, host, "Job Co");
    UseCompany(path);
    OtherUser user(company_);
    user.Send("<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
              "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject></DataExtDefAdd>"
              "</DataExtDefAddRq>"
              "<CustomerAddRq><CustomerAdd><Name>Abbot</Name><Phone>555-0001</Phone><CreditCardInfo>"
              "<CreditCardNumber>4111111111111111</CreditCardNumber></CreditCardInfo></CustomerAdd></CustomerAddRq>"
              "<CustomerAddRq><CustomerAdd><Name>Kitchen</Name><ParentRef><FullName>Abbot</FullName></ParentRef>"
              "</CustomerAdd></CustomerAddRq>"
              "<DataExtModRq><DataExtMod><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
              "<ListDataExtType>Customer</ListDataExtType><ListObjRef><FullName>Abbot</FullName></ListObjRef>"
              "<DataExtValue>North</DataExtValue></DataExtMod></DataExtModRq>"
              "<VendorAddRq><VendorAdd><Name>Acme</Name></VendorAdd></VendorAddRq>"
              "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Abbot:Kitchen</FullName></CustomerRef>"
              "<RefNumber>1</RefNumber></InvoiceAdd></InvoiceAddRq>");
  }
};

TEST_F(CustomerTable, LoadsThroughTheCollectionByName) {
  auto db = OpenDatabase();
  auto customers = Pavimo60::Customers::Create();
  customers->SetIncludeDataExtensions(true);
  std::string path = db->DatabaseLocation();
  auto n = std::static_pointer_cast<platform::Dispatchable>(customers)
               ->Invoke("GetAll", platform::DispatchArgs({}, {{"smdbpath", platform::Variant(path)}}));
  EXPECT_EQ(n.ToLong(), 0) << "written, not held";
  EXPECT_EQ(Rows(db, "customer"), 2);
  EXPECT_EQ(Rows(db, "customer", "FullName = 'Abbot' AND CreditCardNumber = 'xxxxxxxxxxxx1111' AND "
                                 "CustomField1 = 'North'"),
            1);
  EXPECT_EQ(Rows(db, "customer", "FullName = 'Abbot:Kitchen' AND ParentRef_FullName = 'Abbot'"), 1);
  // And through the table load, which finds the same collection.
  auto again = OpenDatabase("again.mdb");
  ASSERT_FALSE(again->PopulateTable(kCustomer));
  EXPECT_EQ(RowTexts(again, "customer"), RowTexts(db, "customer"));
}

TEST_F(CustomerTable, ARefreshOfInvoicesRewritesTheirJobAndItsParent) {
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kCustomer));
  ASSERT_FALSE(db->PopulateTable(kInvoice));
  platform::Clock::Advance(std::chrono::minutes(10));
  {
    OtherUser user(company_);
    auto seq = [&](const std::string& name) {
      return user.Values("<CustomerQueryRq><FullName>" + name + "</FullName></CustomerQueryRq>", "EditSequence").at(0);
    };
    auto id = [&](const std::string& name) {
      return user.Values("<CustomerQueryRq><FullName>" + name + "</FullName></CustomerQueryRq>", "ListID").at(0);
    };
    auto inv = user.Values("<InvoiceQueryRq/>", "TxnID").at(0);
    auto invSeq = user.Values("<InvoiceQueryRq/>", "EditSequence").at(0);
    user.Send("<CustomerModRq><CustomerMod><ListID>" + id("Abbot:Kitchen") + "</ListID><EditSequence>" +
              seq("Abbot:Kitchen") + "</EditSequence><Phone>555-0102</Phone></CustomerMod></CustomerModRq>"
              "<CustomerModRq><CustomerMod><ListID>" + id("Abbot") + "</ListID><EditSequence>" + seq("Abbot") +
              "</EditSequence><Phone>555-0101</Phone></CustomerMod></CustomerModRq>"
              "<InvoiceModRq><InvoiceMod><TxnID>" + inv + "</TxnID><EditSequence>" + invSeq +
              "</EditSequence><Memo>changed</Memo></InvoiceMod></InvoiceModRq>");
  }
  platform::Clock::Advance(std::chrono::minutes(10));
  recorder_->requests.clear();
  db->BeginDynamicRefresh();
  EXPECT_EQ(db->RefreshTable(kInvoice), 0);
  db->CommitDynamicRefresh();
  EXPECT_EQ(Sent("EntityQueryRq").size(), 1u);
  auto fetched = Sent("CustomerQueryRq");
  ASSERT_EQ(fetched.size(), 2u);
  EXPECT_NE(fetched[1].find("<FullName>Abbot</FullName>"), std::string::npos) << fetched[1];
  EXPECT_TRUE(Sent("VendorQueryRq").empty());
  EXPECT_EQ(Rows(db, "customer", "FullName = 'Abbot:Kitchen' AND Phone = '555-0102'"), 1);
  EXPECT_EQ(Rows(db, "customer", "FullName = 'Abbot' AND Phone = '555-0101' AND CustomField1 = 'North'"), 1);
}

}  // namespace
}  // namespace PavimoDB60
