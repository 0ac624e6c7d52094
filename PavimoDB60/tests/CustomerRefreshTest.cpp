// The customer table through the customer collection: a load by the
// loader's named arguments writes every customer (card number masked, custom
// fields kept), and a refresh of invoices whose customer is a changed job
// fetches the job and then its parent through their collections, one entity
// query telling customers from vendors.
#include <gtest/gtest.h>

#include <map>

#include "PavimoDB60/tests/LoadTestSupport.h"
#include "Pavimo60/names/Customer.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"

namespace PavimoDB60 {
namespace {

using namespace testing;

// Table numbers as PopulateTable and RefreshTable take them; the rows they write are read back
// below from the tables customer and invoice.
constexpr std::int32_t kCustomer = 14, kInvoice = 36;

// Each test starts from the same small company: customer Abbot with the job Kitchen, vendor Acme,
// and one invoice naming the job. The tests count rows and requests against exactly these records.
class CustomerTable : public LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    // UseCompany only stores the path, so it has to come before OtherUser and OpenDatabase, which
    // both read company_.
    UseCompany(MakeCompany("co.qbw", "US", {"2.0", "6.0", "13.0"}));
    OtherUser user(company_);
    // One message, answered in order, so each request may lean on those before it: the Region
    // field exists before Abbot is given a value for it, Abbot before its job, and the job before
    // the invoice.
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

// Loads one database through the collection and a second through PopulateTable, then holds the two
// against each other row by row.
TEST_F(CustomerTable, LoadsThroughTheCollectionByName) {
  // Opening the database also connects this thread's QuickBooks session, so it comes before the
  // collection is asked for anything.
  auto db = OpenDatabase();
  auto customers = Pavimo60::Customers::Create();
  customers->SetIncludeDataExtensions(true);
  std::string path = db->DatabaseLocation();
  // No positional arguments are given, so the path can only be found by its name, smdbpath.
  auto n = std::static_pointer_cast<platform::Dispatchable>(customers)
               ->Invoke("GetAll", platform::DispatchArgs({}, {{"smdbpath", platform::Variant(path)}}));
  EXPECT_EQ(n.ToLong(), 0) << "written, not held";
  EXPECT_EQ(Rows(db, "customer"), 2);
  // Of the sixteen digits sent in SetUp, twelve become x and the last four, 1111, stay.
  EXPECT_EQ(Rows(db, "customer", "FullName = 'Abbot' AND CreditCardNumber = 'xxxxxxxxxxxx1111' AND "
                                 "CustomField1 = 'North'"),
            1);
  EXPECT_EQ(Rows(db, "customer", "FullName = 'Abbot:Kitchen' AND ParentRef_FullName = 'Abbot'"), 1);
  // And through the table load, which finds the same collection.
  auto again = OpenDatabase("again.mdb");
  ASSERT_FALSE(again->PopulateTable(kCustomer));
  // RowTexts sorts its lines, so the order in which the two loads wrote their rows plays no part.
  EXPECT_EQ(RowTexts(again, "customer"), RowTexts(db, "customer"));
}

// Both tables are loaded first, so the customer rows checked at the end are ones an invoice
// refresh has rewritten.
TEST_F(CustomerTable, ARefreshOfInvoicesRewritesTheirJobAndItsParent) {
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kCustomer));
  ASSERT_FALSE(db->PopulateTable(kInvoice));
  // Dates the edits later than the load, so that they count as changes since then.
  platform::Clock::Advance(std::chrono::minutes(10));
  {
    OtherUser user(company_);
    auto seq = [&](const std::string& name) {
      return user.Values("<CustomerQueryRq><FullName>" + name + "</FullName></CustomerQueryRq>", "EditSequence").at(0);
    };
    auto id = [&](const std::string& name) {
      return user.Values("<CustomerQueryRq><FullName>" + name + "</FullName></CustomerQueryRq>", "ListID").at(0);
    };
    // SetUp made a single invoice, so the first record of an unfiltered query is that one.
    auto inv = user.Values("<InvoiceQueryRq/>", "TxnID").at(0);
    auto invSeq = user.Values("<InvoiceQueryRq/>", "EditSequence").at(0);
    // QuickBooks takes a modification only with the record's current edit sequence, so ids and
    // sequences are queried while this text is built, before any of it is sent. The invoice is
    // edited as well, to make it one of the changed records the refresh picks up.
    user.Send("<CustomerModRq><CustomerMod><ListID>" + id("Abbot:Kitchen") + "</ListID><EditSequence>" +
              seq("Abbot:Kitchen") + "</EditSequence><Phone>555-0102</Phone></CustomerMod></CustomerModRq>"
              "<CustomerModRq><CustomerMod><ListID>" + id("Abbot") + "</ListID><EditSequence>" + seq("Abbot") +
              "</EditSequence><Phone>555-0101</Phone></CustomerMod></CustomerModRq>"
              "<InvoiceModRq><InvoiceMod><TxnID>" + inv + "</TxnID><EditSequence>" + invSeq +
              "</EditSequence><Memo>changed</Memo></InvoiceMod></InvoiceModRq>");
  }
  platform::Clock::Advance(std::chrono::minutes(10));
  // Leaves only the refresh's own requests to count. The other user's never reach the recorder,
  // having a processor of their own.
  recorder_->requests.clear();
  db->BeginDynamicRefresh();
  EXPECT_EQ(db->RefreshTable(kInvoice), 0);
  db->CommitDynamicRefresh();
  EXPECT_EQ(Sent("EntityQueryRq").size(), 1u);
  auto fetched = Sent("CustomerQueryRq");
  // Stops the test here on any other count, since the next line indexes the second request.
  ASSERT_EQ(fetched.size(), 2u);
  EXPECT_NE(fetched[1].find("<FullName>Abbot</FullName>"), std::string::npos) << fetched[1];
  EXPECT_TRUE(Sent("VendorQueryRq").empty());
  EXPECT_EQ(Rows(db, "customer", "FullName = 'Abbot:Kitchen' AND Phone = '555-0102'"), 1);
  EXPECT_EQ(Rows(db, "customer", "FullName = 'Abbot' AND Phone = '555-0101' AND CustomField1 = 'North'"), 1);
}

// A rename carried to a job whose name its two columns both hold cut (a
// database whose columns are narrower than the names): the job's full name
// cannot be rebuilt from them, so the refresh reads the job again and every
// row naming it and its sub-job takes QuickBooks' names, cut to their columns.
TEST_F(CustomerTable, AJobWhoseNameTheColumnsCutIsReadAgainWhenItsParentIsRenamed) {
  auto db = OpenDatabase("narrow.mdb");
  {
    auto c = Open(db);
    auto rs = platform::ado::Recordset::Create();
    // Descending type puts the table's statement ahead of those of its indexes, which makes it the
    // front of the list. SQLite's automatic indexes have no sql and come back with the table.
    rs->Open("SELECT type, sql FROM sqlite_master WHERE lower(tbl_name) = 'customer' AND sql IS NOT NULL ORDER BY type DESC",
             c);
    std::vector<std::string> create;
    for (; !rs->Eof(); rs->MoveNext()) create.push_back(rs->Fields().Item(1L).Value().ToString());
    // SQLite can refuse to drop a table while a read is still open.
    rs->Close();
    ASSERT_FALSE(create.empty());
    std::string& table = create.front();
    for (auto [from, to] : {std::pair<std::string, std::string>{"[Name] VARCHAR(42)", "[Name] VARCHAR(12)"},
                            {"[FullName] VARCHAR(210)", "[FullName] VARCHAR(24)"}}) {
      // A declaration that is not found ends the test, which would otherwise run on wide columns
      // and cut nothing.
      auto at = table.find(from);
      ASSERT_NE(at, std::string::npos) << table;
      table.replace(at, from.size(), to);
    }
    // Dropping the table takes its indexes along, so every collected statement can run again. The
    // database is new, so no rows are lost.
    c->Execute("DROP TABLE customer");
    for (const auto& sql : create) c->Execute(sql);
  }
  OtherUser user(company_);
  // The job's own name has 21 characters and its full name 14 + 1 + 21 = 36, too long for columns
  // of 12 and 24.
  user.Send("<CustomerAddRq><CustomerAdd><Name>Abbot Holdings</Name></CustomerAdd></CustomerAddRq>"
            "<CustomerAddRq><CustomerAdd><Name>KitchenetteRenovation</Name><ParentRef><FullName>Abbot Holdings"
            "</FullName></ParentRef></CustomerAdd></CustomerAddRq>"
            "<CustomerAddRq><CustomerAdd><Name>Tiles</Name><ParentRef><FullName>Abbot Holdings:KitchenetteRenovation"
            "</FullName></ParentRef></CustomerAdd></CustomerAddRq>"
            "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Abbot Holdings:KitchenetteRenovation:Tiles</FullName>"
            "</CustomerRef><RefNumber>2</RefNumber></InvoiceAdd></InvoiceAddRq>");
  platform::Clock::Advance(std::chrono::minutes(10));
  ASSERT_FALSE(db->PopulateTable(kCustomer));
  ASSERT_FALSE(db->PopulateTable(kInvoice));
  // Confirms both cuts. The sub-job's full name is cut to the same 24 characters, so Name is
  // needed to pick out the job.
  ASSERT_EQ(Rows(db, "customer", "Name = 'KitchenetteR' AND FullName = 'Abbot Holdings:Kitchenet'"), 1);

  platform::Clock::Advance(std::chrono::minutes(10));
  std::string id = user.Values("<CustomerQueryRq><FullName>Abbot Holdings</FullName></CustomerQueryRq>", "ListID").at(0);
  std::string seq =
      user.Values("<CustomerQueryRq><FullName>Abbot Holdings</FullName></CustomerQueryRq>", "EditSequence").at(0);
  // Only the parent is edited. Its name shrinks from 14 characters to 2, so the job's full name
  // becomes 2 + 1 + 21 = 24 and just fits its column.
  user.Send("<CustomerModRq><CustomerMod><ListID>" + id + "</ListID><EditSequence>" + seq +
            "</EditSequence><Name>Ab</Name></CustomerMod></CustomerModRq>");
  platform::Clock::Advance(std::chrono::minutes(10));
  // A reading again that fails fails the table: nothing of the refresh stays.
  const auto held = RowTexts(db, "customer");
  const auto heldHistory = History(db, "customer");
  QbSim::Fault fault;
  fault.atRequest = 5;  // the changed records, the deleted ones, the names given another type, the balances,
                        // then the job
  fault.kind = QbSim::Fault::Kind::Transport;
  QbSim::SetFaultPlan(company_, {fault});
  recorder_->requests.clear();
  EXPECT_NE(ErrorOf([&] { db->RefreshTable(kCustomer); }).Number, 0);
  QbSim::ClearFaultPlan(company_);
  // Of the five requests three are customer queries: the changed records, the balances and the
  // job. The recorder holds the last one too, although it failed.
  ASSERT_EQ(Sent("CustomerQueryRq").size(), 3u);
  EXPECT_NE(Sent("CustomerQueryRq")[2].find("<ListID>"), std::string::npos) << Sent("CustomerQueryRq")[2];
  EXPECT_EQ(RowTexts(db, "customer"), held);
  EXPECT_EQ(History(db, "customer"), heldHistory);

  recorder_->requests.clear();
  // The failed attempt left the history time alone, so the same rename is found again.
  ASSERT_EQ(db->RefreshTable(kCustomer), 0);
  EXPECT_EQ(Sent("CustomerQueryRq").size(), 3u) << "the changed records, the balances, then the job read again";
  EXPECT_NE(History(db, "customer"), heldHistory) << "the refresh that read the job again keeps its time";

  // Every customer as QuickBooks names it, cut to the column; the invoice's
  // reference (a wide column) whole.
  std::map<std::string, long> stored;
  // Five customers give four cut names: the job and its sub-job both become
  // Ab:KitchenetteRenovation, which is therefore expected twice.
  for (const auto& full : user.Values("<CustomerQueryRq/>", "FullName")) ++stored[platform::Utf8Left(full, 24)];
  ASSERT_EQ(stored.size(), 4u);
  for (const auto& [name, count] : stored)
    EXPECT_EQ(Rows(db, "customer", "FullName = '" + name + "'"), count) << name;
  EXPECT_EQ(Rows(db, "customer", "FullName = 'Ab:KitchenetteRenovation' AND Name = 'KitchenetteR'"), 1);
  EXPECT_EQ(Rows(db, "customer", "ParentRef_FullName = 'Ab:KitchenetteRenovation'"), 1);
  // The invoice table is not refreshed here: the customer refresh itself carries the new name, all
  // 30 characters, into the invoice row.
  EXPECT_EQ(Rows(db, "invoice", "CustomerRef_FullName = 'Ab:KitchenetteRenovation:Tiles'"), 1);
}

}  // namespace
}  // namespace PavimoDB60
