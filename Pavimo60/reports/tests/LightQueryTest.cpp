// Field-selective list and transaction queries against the simulated
// QuickBooks: the columns each field code gives, the decoding rule, old
// sessions, empty and refused answers.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/reports/ListEntries.h"
#include "Pavimo60/reports/TxnEntries.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::DispatchArgs;
using platform::Variant;

std::string CustomDef(const std::string& name, const char* assigned) {
  return "<DataExtDefRet><ListID>DEF-" + name + "</ListID><OwnerID>0</OwnerID><DataExtName>" + name +
         "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>" + assigned +
         "</AssignToObject></DataExtDefRet>";
}
std::string CustomValue(const std::string& name, const std::string& value) {
  return "<DataExtRet><OwnerID>0</OwnerID><DataExtName>" + name +
         "</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>" + value + "</DataExtValue></DataExtRet>";
}

// Each test starts with four items, two custom field definitions and two customers in the
// simulated company. Vendors are left out, which makes them the empty list the tests ask for. The
// tests call Connect themselves, so one of them can change the host first.
class LightQuery : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The four kinds of item each meet another column rule: Bolt has a price and a description of
    // its own, State Tax has no FullName and only an ItemDesc, Fee has a percentage inside
    // SalesOrPurchase, and Labour has only a description there.
    Import("ItemQueryRs",
           "<ItemInventoryRet><ListID>I-1</ListID><Name>Bolt</Name><FullName>Hardware:Bolt</FullName>"
           "<IsActive>true</IsActive><SalesDesc>Steel bolt</SalesDesc><SalesPrice>1.25</SalesPrice>"
           "</ItemInventoryRet>"
           "<ItemSalesTaxRet><ListID>I-2</ListID><Name>State Tax</Name><IsActive>true</IsActive>"
           "<ItemDesc>Tax</ItemDesc></ItemSalesTaxRet>"
           "<ItemOtherChargeRet><ListID>I-3</ListID><Name>Fee</Name><FullName>Fee</FullName>"
           "<IsActive>true</IsActive><SalesOrPurchase><Desc>Handling</Desc><PricePercent>10.0</PricePercent>"
           "</SalesOrPurchase></ItemOtherChargeRet>"
           "<ItemServiceRet><ListID>I-4</ListID><Name>Labour</Name><FullName>Labour</FullName>"
           "<IsActive>true</IsActive><SalesOrPurchase><Desc>Hours</Desc></SalesOrPurchase></ItemServiceRet>");
    // The second definition is "region" while the customer's value below is stored under "Region".
    // The two differ in case alone, which is what leaves the second custom column empty in the
    // exact-name case.
    Import("DataExtDefQueryRs", CustomDef("Color", "Customer") + CustomDef("region", "Customer"));
    // C-2's name is escaped twice: decoded once, "A &amp;lt; B" reads "A &lt; B", and a second
    // decoding would wrongly give "A < B". It is also inactive and has neither a customer type nor
    // custom values, so it shows empty cells and the status filter.
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>C-1</ListID><Name>Smith &amp; Sons</Name><FullName>Smith &amp; Sons</FullName>"
           "<IsActive>true</IsActive><CustomerTypeRef><ListID>T-1</ListID><FullName>Retail</FullName>"
           "</CustomerTypeRef>" +
               CustomValue("Color", "Red") + CustomValue("Region", "North") +
               "</CustomerRet>"
               "<CustomerRet><ListID>C-2</ListID><Name>A &amp;lt; B</Name><FullName>A &amp;lt; B</FullName>"
               "<IsActive>false</IsActive></CustomerRet>");
  }
  // The table is held by column, so a row is the r-th cell of every column. Using at makes a
  // column shorter than the others throw instead of reading past its end.
  static std::vector<std::string> Row(const FieldValueTable& v, std::size_t r) {
    std::vector<std::string> row;
    for (const auto& col : v) row.push_back(col.at(r));
    return row;
  }
  using Rows = std::vector<std::vector<std::string>>;
  // Rows are taken in the order the entries hold them, without sorting, so the expected tables
  // check the order as well.
  static Rows AllRows(const ListEntries& e) {
    Rows rows;
    for (std::int32_t r = 0; r < e.Count(); ++r) rows.push_back(Row(e.Values(), r));
    return rows;
  }
};

TEST_F(LightQuery, ColumnsOfEachFieldCode) {
  Connect();
  // Expected rows are in full-name order, not import order: Fee was imported third and comes
  // first, and Bolt sorts as "Hardware:Bolt". Each inner list has one cell per requested field, in
  // the order of the fields, so a repeated code still takes up a column.
  struct Case {
    const char* what;
    std::int32_t list;
    std::vector<std::int32_t> fields;
    std::int32_t status;
    Rows rows;
  } cases[] = {
      {"item name and type; a sales-tax item without FullName gives its Name", voListItems,
       {voFldFullName, voFldItemType},
       qbStatusAny,
       {{"Fee", "OtherCharge"}, {"Hardware:Bolt", "Inventory"}, {"Labour", "Service"}, {"State Tax", "SalesTax"}}},
      {"sales price and description rules", voListItems,
       {voFldItemPrice, voFldItemSalesDesc},
       qbStatusAny,
       {{"10.0%", "Handling"}, {"1.25", "Steel bolt"}, {"%", "Hours"}, {"", "Tax"}}},
      {"a reference gives its full name; a second column of one code stays empty; decoded once", voListCustomers,
       {voFldFullName, voFldCustType, voFldFullName},
       qbStatusAny,
       {{"A &lt; B", "", ""}, {"Smith & Sons", "Retail", ""}}},
      {"custom fields by exact name", voListCustomers,
       {voFldListId, voFldCustom1, voFldCustom2},
       qbStatusActive,
       {{"C-1", "Red", ""}}},
  };
  // A new object for each case keeps fields and rows of one case out of the next.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = ListEntries::Create();
    e->SetListType(c.list);
    e->SetFields(c.fields);
    EXPECT_EQ(e->GetByActiveStatus(c.status), 0);
    EXPECT_EQ(e->StatusCode(), 0);
    EXPECT_EQ(AllRows(*e), c.rows);
  }

  // An empty answer after a full one: (n, 0), Count 0, no status kept.
  auto e = ListEntries::Create();
  e->SetListType(voListCustomers);
  e->SetFields({voFldFullName, voFldListId});
  e->GetByActiveStatus(qbStatusAny);
  EXPECT_EQ(e->Count(), 2);
  // Only the list changes here. The two fields set before stay in force, and the vendor answer has
  // to replace the two customers already held.
  e->SetListType(voListVendors);
  e->GetByActiveStatus(qbStatusAny);
  EXPECT_EQ(e->Count(), 0);
  EXPECT_EQ(e->StatusCode(), 0);
  // Even with no rows there is one empty column per field. The ASSERT stops the test before the
  // next line would index a missing column.
  ASSERT_EQ(e->Values().size(), 2u);
  EXPECT_TRUE(e->Values()[0].empty());

  // A refused query keeps its status instead of reading as an empty list.
  e->SetListType(voListCustomers);
  // The status applies to one request only. The same query repeated below must succeed, put the
  // status back to 0 and bring both customers back, which shows that a refusal does not stick to
  // the object.
  StatusAtNextRequest(3260, "No permission");
  e->GetByActiveStatus(qbStatusAny);
  EXPECT_EQ(e->Count(), 0);
  EXPECT_EQ(e->StatusCode(), 3260);
  EXPECT_EQ(e->StatusMessage(), "No permission");
  e->GetByActiveStatus(qbStatusAny);
  EXPECT_EQ(e->StatusCode(), 0);
  EXPECT_EQ(e->Count(), 2);

  // Without a list type the query raises before there is anything to read. FAIL leaves the test at
  // once, so a missing error is reported as such and never reaches the checks in the handler.
  try {
    ListEntries::Create()->GetByActiveStatus(qbStatusAny);
    FAIL() << "no error";
  } catch (const platform::ComponentError& x) {
    EXPECT_EQ(x.Number, err::kListTypeNotSet);
    EXPECT_EQ(x.Source, "ListEntries");
  }
}

TEST_F(LightQuery, BelowQbxml4WholeRecordsAreReadAndCustomColumnsStayEmpty) {
  auto host = QbSim::GetHost(path_);
  // The versions are replaced before Connect, so the session is opened against a QuickBooks that
  // offers nothing above 3.0.
  host.supportedVersions = {"2.0", "3.0"};
  QbSim::SetHost(path_, host);
  Connect();
  auto trace = platform::testing::TestDir() / "old.log";
  qb_->SetDebugLogPath(trace.string());
  auto e = ListEntries::Create();
  e->SetListType(voListCustomers);
  e->SetFields({voFldFullName, voFldCustom1, voFldCustType});
  e->GetByActiveStatus(qbStatusActive);
  qb_->SetDebugLogPath("");
  // C-1 does have the custom value "Red", yet its column is expected empty, while the type
  // reference is still read as "Retail". The inactive C-2 is missing because of the status asked
  // for.
  EXPECT_EQ(AllRows(*e), (Rows{{"Smith & Sons", "", "Retail"}}));
  std::ifstream f(trace);
  std::string log((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The trace shows how the request was made: without IncludeRetElement the answer holds whole
  // records and the fields are picked on this side. The status filter is still sent to QuickBooks.
  EXPECT_EQ(log.find("IncludeRetElement"), std::string::npos);
  EXPECT_NE(log.find("<CustomerQueryRq requestID = \"1\"><ActiveStatus>ActiveOnly</ActiveStatus>"), std::string::npos);
}

// Goes through Invoke alone, as a caller without the C++ type does: a property is set by passing
// one argument, and the field codes travel as a variant array.
TEST_F(LightQuery, RegisteredByNameWithTheMembersTheLoaderCalls) {
  Connect();
  auto& factory = platform::ClassFactory::Instance();
  auto e = factory.CreateAs<platform::Dispatchable>("Pavimo60.ListEntries");
  ASSERT_TRUE(e);
  e->Invoke("ListType", DispatchArgs({Variant(voListItems)}));
  e->Invoke("Fields", DispatchArgs({Variant(platform::VariantArray{Variant(voFldListId)})}));
  e->Invoke("GetByActiveStatus", DispatchArgs({Variant(qbStatusAny), Variant(0)}));
  // The result is an array of columns, each an array of cell texts. One field was asked for, so
  // the outer array has one member and the four item IDs are inside it.
  auto v = e->Invoke("FieldValueStrings", DispatchArgs());
  ASSERT_EQ(v.ToArray().size(), 1u);
  std::vector<std::string> ids;
  for (auto& id : v.ToArray()[0].ToArray()) ids.push_back(id.ToString());
  EXPECT_EQ(ids, (std::vector<std::string>{"I-3", "I-1", "I-4", "I-2"}));
  EXPECT_EQ(e->Invoke("Count", DispatchArgs()).ToLong(), 4);
  EXPECT_EQ(e->Invoke("StatusCode", DispatchArgs()).ToLong(), 0);
  EXPECT_TRUE(factory.CreateAs<platform::Dispatchable>("Pavimo60.TxnEntries"));
}

// The walk reads each record of any list once with the customer reader,
// then gives nothing; called by name, it ends in Null.
TEST_F(LightQuery, TheWalkReadsEachRecordOnceAsACustomer) {
  Connect();
  // The item case expects the plain Name, "Bolt" and not "Hardware:Bolt", though the records still
  // come in full-name order. A maximum of 0 sets no limit; 1 stops after the first record.
  struct Case {
    const char* what;
    std::int32_t list;
    std::int32_t maxReturned;
    std::vector<std::string> names;  // name and ListID of each record
  } cases[] = {
      {"customers, the inactive one too", voListCustomers, 0, {"A &lt; B C-2", "Smith & Sons C-1"}},
      {"items by the same reader", voListItems, 0, {"Fee I-3", "Bolt I-1", "Labour I-4", "State Tax I-2"}},
      {"one record", voListCustomers, 1, {"A &lt; B C-2"}},
      {"an empty list", voListVendors, 0, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = ListEntries::Create();
    e->SetListType(c.list);
    std::vector<std::string> names;
    for (auto r = e->GetFirst(c.maxReturned); r; r = e->GetNext()) {
      // Holds for the item list too: whatever the list, the walk gives Customer objects, and
      // callers may rely on that.
      EXPECT_TRUE(std::dynamic_pointer_cast<Customer>(r));
      names.push_back(r->Name() + " " + r->ListID());
    }
    EXPECT_EQ(names, c.names);
    // Count is checked after the walk and equals the number of records handed out. Asking once
    // more past the end gives nothing again instead of starting over.
    EXPECT_EQ(e->Count(), std::int32_t(c.names.size()));
    EXPECT_FALSE(e->GetNext());
  }

  auto e = platform::ClassFactory::Instance().CreateAs<platform::Dispatchable>("Pavimo60.ListEntries");
  e->Invoke("ListType", DispatchArgs({Variant(voListCustomers)}));
  std::vector<std::string> names;
  // By name the end is a Null variant, not an empty pointer, so the loop has to test IsNull before
  // it unpacks the object. GetFirst is also called without its maximum here and still gives both
  // customers.
  for (auto r = e->Invoke("GetFirst", DispatchArgs()); !r.IsNull(); r = e->Invoke("GetNext", DispatchArgs()))
    names.push_back(std::dynamic_pointer_cast<Customer>(r.ToObject())->FullName());
  EXPECT_EQ(names, (std::vector<std::string>{"A &lt; B", "Smith & Sons"}));
}

// A generated company's transactions.
class TxnQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is fixed before the company is generated, so whatever reads platform::Clock gets
    // the same moment on every run.
    platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
    path_ = (platform::testing::TestDir() / "txn.qbw").string();
    QbSim::GenerateOptions o;
    o.scale = 120;
    QbSim::Generate(path_, {}, o);
    qb_ = QBConnection::Create();
    qb_->Connect("", "App", qbEnumFileOpenMode::DontCare, path_);
  }
  void TearDown() override { qb_->CloseConnection(); }
  // Gets the expected IDs by another way than the class under test: it sends a raw query without
  // filters and takes the TxnID of each record in the answer. For "Bill" that is BillQueryRq and
  // BillRet.
  std::vector<std::string> Ids(const std::string& tag) {
    auto b = xmlBldr::Create();
    b->NewClear();
    b->InsertRawXML("<" + tag + "QueryRq></" + tag + "QueryRq>");
    auto doc = b->NewSendRequest();
    std::vector<std::string> ids;
    for (auto t : platform::xml::Descendants(doc->document_element(), (tag + "Ret").c_str()))
      ids.push_back(platform::xml::ChildText(t, "TxnID"));
    return ids;
  }
  std::string path_;
  std::shared_ptr<QBConnection> qb_;
};

TEST_F(TxnQuery, ListsTheTxnIdsOfEachStoredType) {
  struct Case {
    std::int32_t type;
    const char* tag;
  } cases[] = {{qbTxnBill, "Bill"}, {qbTxnInvoice, "Invoice"}, {qbTxnPurchaseOrder, "PurchaseOrder"},
               {qbTxnTimeTracking, "TimeTracking"}};
  // One object serves all types, so each GetAll has to replace the IDs of the type before it.
  auto e = TxnEntries::Create();
  for (auto& c : cases) {
    SCOPED_TRACE(c.tag);
    e->SetTxnType(c.type);
    e->GetAll();
    auto expected = Ids(c.tag);
    EXPECT_EQ(e->Count(), std::int32_t(expected.size()));
    // Unlike ListEntries, a listing without records may have no column at all, so the first column
    // is read only when there is one.
    EXPECT_EQ(e->Values().empty() ? std::vector<std::string>{} : e->Values()[0], expected);
  }
  // Guards the loop above: with two empty lists its comparisons would pass without showing
  // anything.
  EXPECT_GT(Ids("Invoice").size(), 5u);
  try {
    // The setter itself refuses the type, before any request. The check after the handler shows
    // that the last type of the loop is still set.
    e->SetTxnType(qbTxnSalesOrder);
    FAIL() << "no error";
  } catch (const platform::ComponentError& x) {
    EXPECT_EQ(x.Number, err::kLibraryFeatureMissing);
    EXPECT_EQ(x.Source, "TxnEntries");
  }
  EXPECT_EQ(e->TxnType(), qbTxnTimeTracking);

  // A refused listing keeps its status; Count 0 and no values.
  e->SetTxnType(qbTxnInvoice);
  // Makes the listing that follows come back refused, with the status and message given here.
  QbSim::SetFaultPlan(path_, {{1, QbSim::Fault::Kind::Status, 3260, "No permission", 0}});
  e->GetAll();
  EXPECT_EQ(e->Count(), 0);
  EXPECT_TRUE(e->Values().empty());
  EXPECT_EQ(e->StatusCode(), 3260);
  try {
    TxnEntries::Create()->GetAll();
    FAIL() << "no error";
  } catch (const platform::ComponentError& x) {
    EXPECT_EQ(x.Number, err::kTxnTypeNotSet);
  }
}

TEST_F(LightQuery, TextScanOfAnswersWithoutTheQueryTagOrWithSelfClosedRecords) {
  Connect();
  auto e = ListEntries::Create();
  e->SetListType(voListItems);
  e->SetFields({voFldListId, voFldItemType});
  // The self-closed ItemGroupRet must not count as a record, and the self-closed Empty inside the
  // service item must not end that record early. The item type comes from the tag: ItemServiceRet
  // gives "Service".
  e->ParseQueryRs("<QBXML><QBXMLMsgsRs><ItemQueryRs statusCode=\"0\"><ItemGroupRet/>"
                  "<ItemServiceRet><ListID>A</ListID><Empty/><Name>x</Name></ItemServiceRet>"
                  "</ItemQueryRs></QBXMLMsgsRs></QBXML>");
  ASSERT_EQ(e->Count(), 1);
  EXPECT_EQ(e->Values()[0][0], "A");
  EXPECT_EQ(e->Values()[1][0], "Service");
  // An answer without ItemQueryRs is no error. It replaces the one row held from the call before,
  // so Count goes from 1 to 0.
  e->ParseQueryRs("<QBXML><QBXMLMsgsRs></QBXMLMsgsRs></QBXML>");
  EXPECT_EQ(e->Count(), 0);
}

}  // namespace
}  // namespace Pavimo60
